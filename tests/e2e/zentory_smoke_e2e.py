"""The zentory binary starts in a real terminal and ends cleanly."""

import tempfile
import unittest

from tmux_harness import TmuxSession, e2e_args, e2e_main


class ZenToryBinary(unittest.TestCase):
    def test_version_prints_and_exits_zero(self):
        with TmuxSession([e2e_args.zentory, "--version"], cwd=tempfile.mkdtemp(), probe=True) as t:
            result = t.wait_exit()
            self.assertEqual(result.status, 0)
            self.assertRegex(t.text(), r"(?i)zentory \d+\.\d+")


if __name__ == "__main__":
    e2e_main()
