"""A whole life of the program on a real terminal: the first start, the site's address
set up, an order form printed, Exit and continue into a new working cycle, then out
again through the closing pages, Exit and quit with exit code 0."""

import os
import tempfile
import unittest

from tmux_harness import TmuxSession, e2e_args, e2e_main

CLOSING_PROMPT = "Press [ENTER] For More Information"
ORDERING_PROMPT = "Press [Enter] For The Last of the Propaganda"
ORDER_MENU = "At Last!"


def read_cp437(path):
    with open(path, "rb") as f:
        return f.read().decode("cp437")


class Closing(unittest.TestCase):
    def retype(self, t, text):
        """Clears the field under the cursor and types `text` into it, then Enter."""
        t.send_keys("C-Home")
        if text:
            t.send_text(text)
        t.send_keys("Enter")

    def walk_the_closing_pages(self, t, key):
        """From the first closing page into the order menu, pressing `key` on each."""
        for prompt in (CLOSING_PROMPT, "For the License Terms", "How to Order", ORDERING_PROMPT):
            t.wait_for(prompt, timeout=10)
            t.send_keys(key)
        t.wait_for(ORDER_MENU, timeout=10)

    def test_setup_order_form_exit_continue_and_quit(self):
        with tempfile.TemporaryDirectory(prefix="zt-closing-") as work:
            self.run_the_whole_life(work)

    def run_the_whole_life(self, work):
        printer = os.path.join(work, "printer.out")
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True,
                         env={"ZENTORY_PRINTER": printer}) as t:
            t.wait_for("* * * NO SETUP INFORMATION FOUND * * *", timeout=20)
            t.send_keys("Enter")
            t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            t.send_keys("a")
            t.wait_for("MAIN MENU", timeout=10)

            # F9: the introduction, then the site form over the default record.
            t.send_keys("F9")
            t.wait_for("Introduction to ZenTory Setup", timeout=10)
            t.send_keys("Enter")
            t.wait_for("ZenTory Initialization and Setup", timeout=10)
            self.assertIn("PLEASE RUN SETUP PROGRAM FROM", t.text())
            self.retype(t, "  Harbour Light Software")
            self.retype(t, "14 Quay Street")
            self.retype(t, "")
            self.retype(t, "Port Townsend")
            self.retype(t, "wa")
            self.retype(t, "98368")  # leaving the ZIP writes the record
            t.wait_gone("ZenTory Initialization and Setup", timeout=10)
            rows = t.wait_for("MAIN MENU", timeout=10)
            self.assertNotIn("Introduction to ZenTory Setup", "\n".join(rows))

            # Leave the menu: the closing pages, the order menu, an order form printed.
            t.send_keys("Escape")
            self.walk_the_closing_pages(t, "Enter")
            t.send_keys("Enter")  # Print An Order Form
            t.wait_for("A T T E N T I O N", timeout=10)
            t.send_keys("Enter")
            t.wait_gone("A T T E N T I O N", timeout=10)
            t.wait_for(ORDER_MENU, timeout=10)
            printed = read_cp437(printer)
            self.assertIn("\n\rFrom: Harbour Light Software", printed)
            self.assertIn("\n\r      14 Quay Street", printed)
            self.assertIn("\n\r      Port Townsend, WA   98368-0000", printed)
            self.assertTrue(printed.endswith("\r" + "\n" * 30 + "\r"))

            # Exit, then continue: a new working cycle from the opening screen.
            t.send_keys("e", "Enter")
            t.wait_for("'TERMINATED BY USER'", timeout=10)
            t.send_keys("Enter")
            t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            self.assertNotIn("NO SETUP INFORMATION FOUND", t.text())
            self.assertNotIn("Program Stop", t.text())
            t.send_keys("a")
            t.wait_for("MAIN MENU", timeout=10)

            # Out again, Esc all the way (it works as Enter on the closing pages), Exit,
            # and quit.
            t.send_keys("Escape")
            self.walk_the_closing_pages(t, "Escape")
            t.send_keys("e", "Enter")
            t.wait_for("'TERMINATED BY USER'", timeout=10)
            t.send_keys("Escape")
            self.assertEqual(t.wait_exit(timeout=10).status, 0)

        # The site record as written by the form.
        site = read_cp437(os.path.join(work, "SITEINFO.DAT"))
        self.assertIn("Harbour Light Software", site)
        self.assertIn("WA98368-0000", site)


if __name__ == "__main__":
    e2e_main()
