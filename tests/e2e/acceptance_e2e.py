"""Acceptance: the start and main loop of the program, and its typical request, adding
an item, walked through on a real terminal as a user would.

  1. ZenTory starts in a directory that holds an inventory but no site file: the
     notice says so, the default site record is made, both files open, and the
     opening screen shows its running clock.
  2. A key leads to the main menu, which counts the items.
  3. Item 1 shows the inventory by item number; Ins opens the form for the next item
     number, "Record will be Added"; the fields are filled in and Ctrl-Enter saves;
     the list shows the new item under the bar (on the last page, as the highest item
     number has no four items after it to fill a page from it).
  4. Leaving the menu walks the closing pages to the last menu; Exit, and Enter in the
     prompt, begins a new working cycle at the opening screen (no notice this time).
  5. Leaving again, Exit and Esc end the program with exit code 0; the files are
     sound and hold the new item with what was typed."""

import csv
import io
import re
import time
import unittest

from hardening_steps import data_directory, files_are_clean, tool
from tmux_harness import TmuxSession, e2e_args, e2e_main


def to_the_last_menu(t):
    """From the main menu's Esc through the closing pages to the order menu."""
    deadline = time.monotonic() + 30
    pages = []
    while "At Last!" not in t.text():
        if time.monotonic() > deadline:
            raise AssertionError("the order menu did not come:\n" + t.text())
        rows = t.wait_for("Orivel Data Systems")
        title = rows[5].strip("║ ")  # the page's heading
        if not pages or pages[-1] != title:
            pages.append(title)
            t.send_keys("Enter")
        time.sleep(0.2)
    return pages


class Acceptance(unittest.TestCase):
    def test_start_main_loop_and_adding_an_item(self):
        work = data_directory(3, prefix="zt-acceptance-")
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            # 1. Start: no site file yet.
            t.wait_for("NO SETUP INFORMATION FOUND", timeout=20)
            t.send_keys("Enter")
            rows = t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            self.assertIn("Inventory Tracking and Location Module", "\n".join(rows))
            clock = rows[23][6:14]
            t.wait_until(lambda: t.screen()[23][6:14] != clock, timeout=5,
                         what="the clock to run")

            # 2. The main menu counts the items.
            t.send_keys("a")
            rows = t.wait_for("MAIN MENU")
            self.assertRegex("\n".join(rows), r"\b3 Items")

            # 3. The typical request: adding an item.
            t.send_keys("1", "Enter")
            rows = t.wait_for("Locate By Item Number")
            self.assertIn("1 Product: Product 0001", rows[5])
            t.send_keys("IC")
            rows = t.wait_for("Record will be Added")
            self.assertIn("Item Number:    4", rows[1])
            t.send_text("Spreadsheet")
            t.send_keys("Enter")
            t.send_text("SN-77")          # Serial No
            t.send_keys("Enter")
            t.send_text("Lotus Works")    # Publisher
            t.send_keys("Enter")
            t.send_text("3.1")            # Version
            t.send_keys("Enter")
            t.send_text("2125551234")     # Pub. Phone
            t.wait_for("(212)555-1234")
            t.send_keys("C-Enter")
            rows = t.wait_for("Product: Spreadsheet")
            self.assertIn("1 Product: Product 0001", rows[5])
            self.assertIn("4 Product: Spreadsheet", rows[14])
            self.assertIn("Publisher: Lotus Works", rows[15])
            coloured = t.screen(colours=True)
            self.assertNotEqual(coloured[14].replace("4 Product: Spreadsheet", ""),
                                coloured[5].replace("1 Product: Product 0001", ""),
                                "the bar is on the new item")
            t.send_keys("C-Escape")
            rows = t.wait_for("MAIN MENU")
            self.assertRegex("\n".join(rows), r"\b4 Items")

            # 4. Leaving: the closing pages, Exit, and a new working cycle.
            t.send_keys("Escape")
            pages = to_the_last_menu(t)
            self.assertEqual(len(pages), 4, pages)
            t.send_keys("e", "Enter")
            t.wait_for("TERMINATED BY USER")
            t.send_keys("Enter")
            rows = t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
            t.send_keys("a")
            rows = t.wait_for("MAIN MENU")
            self.assertRegex("\n".join(rows), r"\b4 Items")

            # 5. And out.
            t.send_keys("Escape")
            to_the_last_menu(t)
            t.send_keys("e", "Enter")
            t.wait_for("TERMINATED BY USER")
            t.send_keys("Escape")
            self.assertEqual(t.wait_exit().status, 0)
            self.assertNotIn("NO SETUP INFORMATION FOUND", t.text())

        self.assertTrue(files_are_clean(work))
        rows = list(csv.DictReader(io.StringIO(tool(work, "--export", "-").stdout)))
        added = [r for r in rows if r["Item Number"] == "4"]
        self.assertEqual(len(added), 1, rows)
        self.assertEqual(added[0]["Product Name"], "Spreadsheet")
        self.assertEqual(added[0]["Serial Number"], "SN-77")
        self.assertEqual(added[0]["Publisher"], "Lotus Works")
        self.assertEqual(added[0]["Version"], "3.1")
        self.assertTrue(re.fullmatch(r"\(?212\)?\D?555\D?1234|2125551234",
                                     added[0]["Publisher Phone"]), added[0]["Publisher Phone"])


if __name__ == "__main__":
    e2e_main()
