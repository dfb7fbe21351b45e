"""A working session on a real terminal: three items added through the form, one found
by the locator and changed, another deleted; after a restart the changes are there."""

import re
import tempfile
import unittest

from hardening_steps import leave_through_the_end
from tmux_harness import TmuxSession, e2e_args, e2e_main


def bar_on(t, product):
    """True when the list's bar is on `product`'s entry: of the three products' lines,
    its colours are the ones unlike the other two."""
    plain, coloured = t.screen(), t.screen(colours=True)
    colours = {}
    for row, line in zip(plain, coloured):
        for name in ("Word Processor", "Spreadsheet", "Database"):
            if f"Product: {name}" in line.replace("\x1b", "") or f"Product: {name}" in row:
                colours[name] = re.findall(r"\x1b\[[0-9;]*m", line)
    if len(colours) != 3:
        return False
    others = [c for name, c in colours.items() if name != product]
    return others[0] == others[1] != colours[product]


def to_main_menu(t, first_run):
    if first_run:
        t.wait_for("NO SETUP INFORMATION FOUND", timeout=20)
        t.send_keys("Enter")
    t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
    t.send_keys("a")
    return t.wait_for("MAIN MENU", timeout=10)


def add_item(t, product, item_number):
    """The form is open in add mode: types the product name and saves with Ctrl-Enter."""
    rows = t.wait_for("Record will be Added")
    self_check = "\n".join(rows)
    assert f"Item Number:    {item_number}" in self_check, self_check
    t.send_text(product)
    t.send_keys("C-Enter")
    return t.wait_for(f"Product: {product}")


class WorkingSession(unittest.TestCase):
    def test_add_find_change_delete_and_find_them_kept_after_a_restart(self):
        work = tempfile.mkdtemp(prefix="zt-locate-")
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            rows = to_main_menu(t, first_run=True)
            self.assertRegex("\n".join(rows), r"\s0 Items")

            # Item 1 of the menu on an empty inventory opens the form at once.
            t.send_keys("Enter")
            add_item(t, "Word Processor", 1)
            t.wait_for("Locate By Item Number")
            t.send_keys("IC")
            add_item(t, "Spreadsheet", 2)
            t.send_keys("IC")
            rows = add_item(t, "Database", 3)
            text = "\n".join(rows)
            for product in ("Word Processor", "Spreadsheet", "Database"):
                self.assertIn(f"Product: {product}", text)

            # The locator: "2", then half a second, and the bar is on item 2.
            t.send_text("2")
            t.wait_until(lambda: t.screen()[2][52:56] == "2   ", what="the locator to show 2")
            t.wait_until(lambda: bar_on(t, "Spreadsheet"), what="the bar on item 2")
            t.send_keys("Enter")
            rows = t.wait_for("Record will be Changed")
            text = "\n".join(rows)
            self.assertIn("Item Number:    2", text)
            self.assertIn("Spreadsheet", text)
            # Version is the fourth field: type it and save.
            t.send_keys("Down", "Down", "Down")
            t.send_text("2.0")
            t.send_keys("C-Enter")
            t.wait_for("Product: Spreadsheet  2.0")

            # The bar is on item 2; Down to item 3, delete it.
            t.send_keys("Down", "DC")
            rows = t.wait_for("Press Enter to Delete")
            self.assertIn("Database", "\n".join(rows))
            t.send_keys("Enter")
            # The list is back (the form's own "Product Name:" line is gone) without the item.
            t.wait_until(
                lambda: "Locate By Item Number" in t.text() and "Product Name:" not in t.text()
                and "Database" not in t.text(),
                what="the list without the deleted item")
            text = t.text()
            self.assertIn("Product: Word Processor", text)
            self.assertIn("Product: Spreadsheet  2.0", text)

            t.send_keys("Escape")
            rows = t.wait_for("MAIN MENU")
            self.assertRegex("\n".join(rows), r"\s2 Items")
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit(timeout=10).status, 0)

        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as t:
            rows = to_main_menu(t, first_run=False)
            self.assertRegex("\n".join(rows), r"\s2 Items")
            t.send_keys("Enter")
            rows = t.wait_for("Locate By Item Number")
            t.wait_for("Product: Spreadsheet  2.0")
            text = t.text()
            self.assertIn("Product: Word Processor", text)
            self.assertNotIn("Database", text)
            t.send_keys("C-Escape")
            t.wait_for("MAIN MENU")
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit(timeout=10).status, 0)


if __name__ == "__main__":
    e2e_main()
