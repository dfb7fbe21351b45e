"""Licence terms typed on the item form: the real program in tmux, F2 on the form opens
the Licence Terms window, the four values are typed and kept, a second visit typed and
forgotten with Esc, and the form saved. The form comes back as it was under the window;
the next start shows the terms kept in the window again, and --export shows them. A
program killed right after a save keeps the item and its terms together."""

import csv
import io
import signal
import time
import unittest

from hardening_steps import data_directory, start_adding, to_item_list, to_main_menu, tool
from tmux_harness import TmuxSession, e2e_args, e2e_main

PRODUCT = "Termed Editor"
TERM_COLUMNS = ["Expires", "Term Months", "Renewal Cost", "Seats In Use"]


def form_rows(t):
    """The form's rows the window covers (8 to 17), as text."""
    return t.screen()[7:17]


class LicenceTerms(unittest.TestCase):
    def test_terms_typed_in_the_window_are_saved_with_the_item(self):
        work = data_directory(2, prefix="zt-licence-terms-")
        t = TmuxSession([e2e_args.zentory], cwd=work)
        self.addCleanup(t.close)
        t.start()
        to_main_menu(t)
        start_adding(t, PRODUCT)
        beneath = form_rows(t)

        t.send_keys("F2")
        t.wait_for("Licence Terms")
        t.send_text("063027")
        t.send_keys("Enter")
        t.send_text("12")
        t.send_keys("Enter")
        t.send_text("149.50")
        t.send_keys("Enter")
        t.send_text("4")
        t.send_keys("Enter")  # on the last value: kept, the window closes
        t.wait_until(lambda: "Licence Terms" not in t.text() and form_rows(t) == beneath,
                     what="the form as it was beneath the window")

        # A second visit shows what was kept; what it types is forgotten with Esc.
        t.send_keys("F2")
        t.wait_for(" 6/30/27")
        screen = t.text()
        self.assertIn(" 12", screen)
        self.assertIn("149.50", screen)
        t.send_keys("Down")
        t.send_keys("C-Home")
        t.send_text("36")
        t.send_keys("Escape")
        t.wait_until(lambda: "Licence Terms" not in t.text() and form_rows(t) == beneath,
                     what="the form as it was beneath the window")

        t.send_keys("C-Enter")
        t.wait_for(f"Product: {PRODUCT}")
        # Killed at once, with nothing closed: the save's one commit holds both.
        t.send_signal(signal.SIGKILL)
        t.close()

        deadline = time.monotonic() + 20
        while "another ZenTory" in (done := tool(work, "--export", "-", check=False)).stderr:
            self.assertLess(time.monotonic(), deadline, done.stderr)
            time.sleep(0.1)
        self.assertEqual(done.returncode, 0, done.stderr)

        # The next start: the item's form shows the kept terms in its window.
        again = TmuxSession([e2e_args.zentory], cwd=work)
        self.addCleanup(again.close)
        again.start()
        to_main_menu(again)
        to_item_list(again)
        again.send_text("3")  # the new item's number: the list moves to it
        again.wait_for(f"Product: {PRODUCT}")
        again.send_keys("Enter")
        again.wait_for("Record will be Changed")
        again.wait_for(PRODUCT)
        again.send_keys("F2")
        again.wait_for("Licence Terms")
        screen = again.wait_for(" 6/30/27")
        self.assertTrue(any("149.50" in row for row in screen), screen)
        self.assertTrue(any("Seats In Use....." in row and "  4" in row for row in screen),
                        screen)
        again.close()

        reader = csv.DictReader(io.StringIO(done.stdout))
        rows = [r for r in reader if r["Product Name"] == PRODUCT]
        self.assertEqual(len(rows), 1, done.stdout)
        self.assertTrue(all(c in (reader.fieldnames or []) for c in TERM_COLUMNS),
                        reader.fieldnames)
        row = rows[0]
        self.assertEqual(row["Expires"], "2027-06-30")
        self.assertEqual(int(row["Term Months"]), 12)
        self.assertEqual(float(row["Renewal Cost"]), 149.5)
        self.assertEqual(int(row["Seats In Use"]), 4)


if __name__ == "__main__":
    e2e_main()
