"""A listing printed from the real program in a real terminal, which looks at the
keyboard after every block it prints: with no key typed it prints exactly what
zentory --list prints; a Ctrl-Esc waiting when it starts stops it after its first item,
on a filled page (59 lines: the header's 10 and a body of 49), and a key typed before
the Ctrl-Esc is thrown away."""

import os
import re
import signal
import subprocess
import time
import unittest

from hardening_steps import data_directory, to_main_menu
from tmux_harness import TmuxSession, e2e_args, e2e_main

ITEMS = 400
PAGE_LINES = 59
WARNING = "A Report Is About To be Printed"


def listed(work):
    """The listing by item number as zentory --list prints it."""
    return subprocess.run([e2e_args.zentory, "--list", "1"], cwd=work, capture_output=True,
                          check=True, timeout=60).stdout


def undated(listing):
    """The listing with its As-Of dates taken out: the two may be printed on either side
    of midnight."""
    return re.sub(rb"In Inventory As Of .{21}", b"In Inventory As Of", listing)


def size_settled(path, quiet=1.0, timeout=60):
    """The file's size once it has stopped growing for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    last, since = -1, time.monotonic()
    while time.monotonic() < deadline:
        size = os.path.getsize(path) if os.path.exists(path) else -1
        if size != last:
            last, since = size, time.monotonic()
        elif size >= 0 and time.monotonic() - since >= quiet:
            return size
        time.sleep(0.05)
    raise AssertionError(f"{path} kept growing")


class ListingKeys(unittest.TestCase):
    def print_listing(self, work, printer, typed_ahead=()):
        """Starts the program and the listing by item number, with `typed_ahead` (tmux
        key names) typed at once after the Enter that starts it; the session."""
        t = TmuxSession([e2e_args.zentory], cwd=work, probe=True,
                        env={"ZENTORY_PRINTER": printer})
        self.addCleanup(t.close)
        t.start()
        to_main_menu(t)
        t.send_keys("6", "Enter")
        t.wait_for("Menu of Reports")
        t.send_keys("Enter")  # 1) Sort By Item Number
        t.wait_for(WARNING)
        t.send_keys("Enter", *typed_ahead)
        t.wait_gone(WARNING, timeout=60)
        return t

    def end(self, t):
        """Ends the program (SIGTERM closes the files) so that --list may read them."""
        t.send_signal(signal.SIGTERM)
        t.wait_exit(timeout=20)
        t.close()

    def test_with_no_key_typed_the_listing_is_what_list_prints(self):
        work = data_directory(ITEMS, prefix="zt-listing-")
        printed = os.path.join(work, "printed.prn")
        t = self.print_listing(work, printed)
        size_settled(printed)
        self.end(t)
        with open(printed, "rb") as f:
            self.assertEqual(undated(f.read()), undated(listed(work)))

    def test_a_waiting_ctrl_esc_stops_the_listing_after_its_first_item(self):
        work = data_directory(ITEMS, prefix="zt-listing-")
        printed = os.path.join(work, "printed.prn")
        t = self.print_listing(work, printed, typed_ahead=("x", "C-Escape"))
        size_settled(printed)
        self.end(t)
        with open(printed, "rb") as f:
            stopped = f.read()
        self.assertEqual(stopped.count(b"\n"), PAGE_LINES)
        self.assertIn(b"Product 0001", stopped)
        self.assertNotIn(b"Product 0002", stopped)
        full = undated(listed(work))
        second_item = full.index(b"Product 0002")
        self.assertEqual(undated(stopped)[:second_item - 200], full[:second_item - 200])


if __name__ == "__main__":
    e2e_main()
