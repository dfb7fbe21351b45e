"""A start that stops at a damaged change log: the stop prompt names the log, and once
the terminal is given back the shell is told to run --repair; nothing is written."""

import os
import re
import signal
import unittest

from hardening_steps import (add_item, contents, data_directory, leave_through_the_end,
                             to_item_list, to_main_menu)
from tmux_harness import TmuxSession, e2e_args, e2e_main

PROMPT = "Cannot Open ZENTORY.DAT - Error: ZENTORY.LOG"
TOLD = ("zentory: ZENTORY.DAT cannot be opened: ZENTORY.LOG is damaged; run zentory "
        "--repair (it keeps every change it can prove)")


class DamagedLog(unittest.TestCase):
    def test_the_stop_prompt_names_the_log_and_the_shell_is_told_to_repair(self):
        work = data_directory(5)
        writer = TmuxSession([e2e_args.zentory], cwd=work)
        self.addCleanup(writer.close)
        writer.start()
        to_main_menu(writer)
        to_item_list(writer)
        add_item(writer, "Saved Then Killed")
        writer.send_signal(signal.SIGKILL)
        writer.wait_until(lambda: writer.flag("pane_dead") == "1", timeout=20,
                          what="the program to die")
        writer.close()
        log = os.path.join(work, "ZENTORY.LOG")
        self.assertGreater(os.path.getsize(log), 64, "the log holds the change")
        with open(log, "r+b") as f:  # a byte of the first record
            f.seek(64 + 20)
            byte = f.read(1)[0]
            f.seek(64 + 20)
            f.write(bytes([byte ^ 0x40]))
        before = contents(work)

        t = TmuxSession([e2e_args.zentory], cwd=work, probe=True)
        self.addCleanup(t.close)
        t.start()
        rows = t.wait_for(PROMPT, timeout=30)
        self.assertNotIn("run zentory --repair", "\n".join(rows), "the prompt's own text")
        t.send_keys("Escape")
        leave_through_the_end(t)
        text = t.wait_for("ZT-EXIT")
        # The line wraps at the pane's edge: the rows, each its whole width, read on.
        self.assertIn(TOLD, re.sub(r"\s+", " ", "".join(row.ljust(80) for row in text)))
        self.assertEqual(contents(work), before)


if __name__ == "__main__":
    e2e_main()
