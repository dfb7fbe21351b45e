"""From an empty directory to the main menu and back out, on a real terminal."""

import os
import re
import tempfile
import unittest

from hardening_steps import leave_through_the_end
from tmux_harness import TmuxSession, e2e_args, e2e_main

# The big clock's glyphs (top, middle, bottom row) as the terminal shows them.
GLYPHS = {
    ("┌─┐", "│ │", "└─┘"): "0", (" ┐ ", " │ ", " ┴ "): "1", ("┌─┐", "┌─┘", "└─┘"): "2",
    ("┌─┐", " ─┤", "└─┘"): "3", ("┐ ┌", "└─┼", "  ┴"): "4", ("┌─ ", "└─┐", "└─┘"): "5",
    ("┌─┐", "├─┐", "└─┘"): "6", ("┌─┐", " ┌┘", " ┴ "): "7", ("┌─┐", "├─┤", "└─┘"): "8",
    ("┌─┐", "└─┤", "  ┴"): "9",
}

INVENTORY_FILES = ["ZENTORY.DAT", "ZENTORY.MEM"] + [f"ZENTORY.K0{n}" for n in range(1, 6)]


def rows_of(t):
    return [row.ljust(80) for row in t.screen()] + [" " * 80] * 25


def big_clock(rows):
    """The six digits of the clock at rows 12-14, columns 29-52, or None."""
    digits = ""
    for cell in (0, 1, 3, 4, 6, 7):
        col = 28 + 3 * cell
        glyph = tuple(rows[r][col:col + 3] for r in (11, 12, 13))
        if glyph not in GLYPHS:
            return None
        digits += GLYPHS[glyph]
    return digits


def open_time(rows):
    return rows[23][6:14]


def clock_matches_time(t):
    """The clock and OPEN_TIME as one consistent picture (retried over a redraw)."""
    rows = rows_of(t)
    shown = open_time(rows)
    if not re.fullmatch(r"[ \d]\d:\d\d:\d\d", shown):
        return None
    return shown if big_clock(rows) == shown.replace(":", "").replace(" ", "0") else None


class StartUp(unittest.TestCase):
    def quit_from_the_opening_screen(self, t):
        t.send_keys("Escape")
        t.wait_for("'Normal Termination By User'", timeout=10)
        t.send_keys("Escape")
        leave_through_the_end(t)
        self.assertEqual(t.wait_exit(timeout=10).status, 0)

    def first_start(self, work):
        """The first start in `work`, through the notice to the opening screen, and out."""
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("NO SETUP INFORMATION FOUND", timeout=20)
            t.send_keys("Enter")
            t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            self.quit_from_the_opening_screen(t)

    def test_empty_directory_to_the_menu_and_out_with_zero(self):
        work = tempfile.mkdtemp(prefix="zt-startup-")
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("* * * NO SETUP INFORMATION FOUND * * *", timeout=20)
            self.assertIn("Press a Key to Continue", t.text())
            t.send_keys("Enter")

            t.wait_for("PRESS ANY KEY TO CONTINUE      ESCAPE for DOS", timeout=20)
            first = t.wait_until(lambda: clock_matches_time(t), 5, "the clock to match the time")
            # The clock runs: a later picture shows a later time, still matching.
            later = t.wait_until(lambda: (lambda s: s if s and s != first else None)(
                clock_matches_time(t)), 5, "the clock to move")
            self.assertNotEqual(first, later)
            self.assertIn("Software Inventory Management System Version 1.00", t.text())

            t.send_keys("a")
            rows = t.wait_for("MAIN MENU", timeout=10)
            self.assertRegex("\n".join(rows), r"\s0 Items")

            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit(timeout=10).status, 0)

        self.assertTrue(os.path.exists(os.path.join(work, "SITEINFO.DAT")))
        for name in INVENTORY_FILES:
            self.assertTrue(os.path.exists(os.path.join(work, name)), name)

    def test_deleted_key_file_is_rebuilt_and_missing_memo_stops(self):
        work = tempfile.mkdtemp(prefix="zt-startup-")
        self.first_start(work)

        os.remove(os.path.join(work, "ZENTORY.K02"))
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            self.assertNotIn("NO SETUP INFORMATION FOUND", t.text())
            self.quit_from_the_opening_screen(t)
        self.assertTrue(os.path.exists(os.path.join(work, "ZENTORY.K02")))

        os.remove(os.path.join(work, "ZENTORY.MEM"))
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("'Cannot Open Memo File for ZENTORY.DATMEMO FIL", timeout=20)
            t.send_keys_and_settle("Enter")  # go on: the open fails again, the same stop
            t.wait_for("'Cannot Open Memo File for ZENTORY.DATMEMO FIL", timeout=5)
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit(timeout=10).status, 0)
        self.assertFalse(os.path.exists(os.path.join(work, "ZENTORY.MEM")))

    def test_lost_data_file_keeps_the_old_notes_and_an_empty_one_stops(self):
        work = tempfile.mkdtemp(prefix="zt-startup-")
        self.first_start(work)
        with open(os.path.join(work, "ZENTORY.MEM"), "rb") as f:
            notes = f.read()

        os.remove(os.path.join(work, "ZENTORY.DAT"))
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("ZENTORY.MEM,.K01-.K05 SET ASIDE: NAMES NOW END IN .1 - PRESS A KEY",
                       timeout=20)
            rows = t.settled()  # asleep over a still screen: waiting for the key
            self.assertIsNotNone(rows)
            self.assertNotIn("PRESS ANY KEY TO CONTINUE", "\n".join(rows))
            t.send_keys("Enter")
            t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            self.quit_from_the_opening_screen(t)
        with open(os.path.join(work, "ZENTORY.MEM.1"), "rb") as f:
            self.assertEqual(f.read(), notes)

        os.truncate(os.path.join(work, "ZENTORY.DAT"), 0)
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            t.wait_for("'Cannot Open ZENTORY.DAT - Error: INVALID DATA", timeout=20)
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit(timeout=10).status, 0)
        self.assertEqual(os.path.getsize(os.path.join(work, "ZENTORY.DAT")), 0)
        self.assertFalse(os.path.exists(os.path.join(work, "ZENTORY.MEM.2")))


if __name__ == "__main__":
    e2e_main()
