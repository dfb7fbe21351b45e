"""Signals and the terminal: the real program in tmux ended by SIGHUP, SIGTERM and
SIGKILL at the opening screen, in a locate screen, in the item form with unsaved typing
and during a listing; resized below 80 x 25 and back; suspended with Ctrl-Z and resumed
with fg.

SIGHUP and SIGTERM close the files cleanly (the next start needs no key rebuild: --check
finds nothing to mend), lose nothing saved and give the terminal back. SIGKILL loses
nothing saved; the next start may rebuild the keys and runs as ever."""

import os
import signal
import time
import unittest

from hardening_steps import (add_item, assert_terminal_given_back, data_directory,
                             files_are_clean, leave_through_the_end, products, to_item_list,
                             to_main_menu, to_opening_screen)
from tmux_harness import TmuxSession, TmuxError, e2e_args, e2e_main

ITEMS = 300  # enough for a listing that is still printing when the signal comes
SAVED = "Saved Before The Signal"
UNSAVED = "Typed But Never Saved"


def at_opening_screen(t, work):
    to_opening_screen(t)
    return []


def in_a_locate_screen(t, work):
    to_main_menu(t)
    to_item_list(t)
    add_item(t, SAVED)
    return [SAVED]


def in_the_item_form_with_unsaved_typing(t, work):
    saved = in_a_locate_screen(t, work)
    t.send_keys("IC")
    t.wait_for("Record will be Added")
    t.send_text(UNSAVED)
    t.wait_for(UNSAVED)
    return saved


def during_a_listing(t, work):
    saved = in_a_locate_screen(t, work)
    t.send_keys("C-Escape")
    t.wait_for("MAIN MENU")
    t.send_keys("6", "Enter")
    t.wait_for("Menu of Reports")
    t.send_keys("Enter")  # 1) Sort By Item Number
    t.wait_for("A Report Is About To be Printed")
    t.send_keys("Enter")
    printed = os.path.join(work, "printed.txt")
    t.wait_until(lambda: os.path.exists(printed) and os.path.getsize(printed) > 0, timeout=15,
                 what="the listing to start printing")
    return saved


PLACES = [at_opening_screen, in_a_locate_screen, in_the_item_form_with_unsaved_typing,
          during_a_listing]


def slow_printer(work):
    """A print command that takes the listing a line at a time, slowly, so that it is
    still printing when the signal comes."""
    out = os.path.join(work, "printed.txt")
    return ("|while IFS= read -r line; do sleep 0.002; printf '%s\\n' \"$line\"; done > "
            + out)


class Signals(unittest.TestCase):
    def session(self, work, probe=True):
        t = TmuxSession([e2e_args.zentory], cwd=work, probe=probe,
                        env={"ZENTORY_PRINTER": slow_printer(work)})
        self.addCleanup(t.close)
        t.start()
        return t

    def check_nothing_saved_lost(self, work, saved):
        on_file = products(work)
        self.assertEqual(len([p for p in on_file if p.startswith("Product ")]), ITEMS)
        for product in saved:
            self.assertIn(product, on_file)
        self.assertNotIn(UNSAVED, on_file)

    def test_sighup_and_sigterm_close_the_files_cleanly_and_give_the_terminal_back(self):
        for sig in (signal.SIGHUP, signal.SIGTERM):
            for place in PLACES:
                with self.subTest(signal=sig.name, place=place.__name__):
                    work = data_directory(ITEMS)
                    t = self.session(work)
                    saved = place(t, work)
                    t.send_signal(sig)
                    self.assertEqual(t.wait_exit(timeout=20).signal, sig)
                    assert_terminal_given_back(self, t)
                    t.close()
                    self.assertTrue(files_are_clean(work), "the next start would rebuild keys")
                    self.check_nothing_saved_lost(work, saved)

    def test_sigkill_loses_nothing_saved_and_the_next_start_runs(self):
        for place in PLACES:
            with self.subTest(place=place.__name__):
                work = data_directory(ITEMS)
                # Nothing can give the terminal back after SIGKILL, so the probe's shell
                # could print its line anywhere: the pane itself tells how it ended.
                t = self.session(work, probe=False)
                saved = place(t, work)
                t.send_signal(signal.SIGKILL)
                t.wait_until(lambda: t.flag("pane_dead") == "1", timeout=20,
                             what="the program to die")
                t.close()
                self.check_nothing_saved_lost(work, saved)

                again = self.session(work)
                rows = to_main_menu(again)
                self.assertIn(f"{ITEMS + len(saved)} Items", "\n".join(rows))
                again.send_keys("Escape")
                leave_through_the_end(again)
                self.assertEqual(again.wait_exit().status, 0)
                again.close()
                self.assertTrue(files_are_clean(work))

    def test_the_next_start_after_sigterm_shows_no_key_rebuild(self):
        work = data_directory(ITEMS)
        t = self.session(work)
        in_a_locate_screen(t, work)
        t.send_signal(signal.SIGTERM)
        self.assertEqual(t.wait_exit(timeout=20).signal, signal.SIGTERM)
        t.close()

        again = self.session(work)
        seen = []

        def opening_reached():
            text = again.text()
            seen.append(text)
            return "PRESS ANY KEY TO CONTINUE" in text
        again.wait_until(opening_reached, timeout=30, what="the opening screen")
        self.assertFalse(any("REBUILDING KEY FILES" in s for s in seen))


class Terminal(unittest.TestCase):
    def test_a_terminal_made_too_small_shows_a_notice_and_the_screen_comes_back_whole(self):
        work = data_directory(20)
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            to_main_menu(t)
            before = t.screen(colours=True)
            t.resize(70, 20)
            t.wait_for("80 x 25")
            t.resize(80, 25)
            t.wait_until(lambda: t.screen(colours=True) == before, timeout=10,
                         what="the menu to come back, colours and all")
            t.send_keys("Down")  # and it still takes keys
            t.wait_until(lambda: t.screen(colours=True) != before, timeout=5,
                         what="the bar to move")
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit().status, 0)
        self.assertTrue(files_are_clean(work))

    def test_ctrl_z_suspends_and_fg_brings_the_screen_back_whole(self):
        work = data_directory(20)
        t = TmuxSession(["bash", "--norc", "--noprofile", "-i"], cwd=work)
        self.addCleanup(t.close)
        t.start()
        t.send_text("PS1='zt> '")  # an interactive shell: job control, as for a person
        t.send_keys("Enter")
        t.wait_for("zt> ")
        t.send_text(e2e_args.zentory)
        t.send_keys("Enter")
        to_main_menu(t)
        to_item_list(t)
        before = t.screen(colours=True)
        t.send_keys("C-z")
        t.wait_for("Stopped")
        self.assertEqual(t.flag("alternate_on"), "0")
        t.send_text("fg")
        t.send_keys("Enter")
        t.wait_until(lambda: t.screen(colours=True) == before, timeout=10,
                     what="the list to come back, colours and all")
        add_item(t, "Added After fg")
        t.send_keys("C-Escape")
        t.wait_for("MAIN MENU")
        t.send_keys("Escape")
        deadline = time.monotonic() + 60
        while "zt> " not in t.screen()[-1] and time.monotonic() < deadline:
            time.sleep(0.3)
            text = t.text()
            if "TERMINATED BY USER" in text:
                t.send_keys("Escape")
            elif "At Last!" in text:
                t.send_keys("e", "Enter")
            elif "Orivel Data Systems" in text:
                t.send_keys("Enter")
        if "zt> " not in t.text():
            raise TmuxError("the program did not end:\n" + t.text())
        self.assertEqual(t.flag("alternate_on"), "0")
        self.assertIn("Added After fg", products(work))
        self.assertTrue(files_are_clean(work))


if __name__ == "__main__":
    e2e_main()
