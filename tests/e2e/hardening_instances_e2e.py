"""A second ZenTory started on the same directory while the first runs: refused when it
opens the files, with the reason on the screen, and it writes nothing; the first goes
on working and ends cleanly."""

import unittest

from hardening_steps import (add_item, contents, data_directory, files_are_clean,
                             leave_through_the_end, products, to_item_list, to_main_menu)
from tmux_harness import TmuxSession, e2e_args, e2e_main


class SecondInstance(unittest.TestCase):
    def test_a_second_zentory_is_refused_at_open_and_writes_nothing(self):
        work = data_directory(10)
        with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as first:
            to_main_menu(first)
            before = contents(work)

            with TmuxSession([e2e_args.zentory], cwd=work, probe=True) as second:
                # The site file is opened first: its stop prompt names it (the prompt
                # keeps the first 46 characters of the message) ...
                second.wait_for("'Problem With SITEINFO.DAT - Error: FILE IS AL", timeout=20)
                second.send_keys("Enter")
                # ... and going on, the manager's report gives the whole reason.
                second.wait_for("FILE IS ALREADY LOCKED", timeout=10)
                second.wait_for("ERROR IN OPEN")
                second.send_keys("Enter")
                leave_through_the_end(second)
                self.assertEqual(second.wait_exit().status, 0)
            self.assertEqual(contents(work), before, "the second ZenTory wrote to the files")

            # The first was never disturbed.
            to_item_list(first)
            add_item(first, "Added By The First")
            first.send_keys("C-Escape")
            first.wait_for("MAIN MENU")
            first.send_keys("Escape")
            leave_through_the_end(first)
            self.assertEqual(first.wait_exit().status, 0)
        self.assertTrue(files_are_clean(work))
        self.assertIn("Added By The First", products(work))


if __name__ == "__main__":
    e2e_main()
