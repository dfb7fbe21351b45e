"""The command-line modes as the shell runs them: a standard output that cannot be
written (a full device, a reader gone away) is said and gives exit status 2, never a
silent success or a silent death by signal; and outside text the program quotes (an
argument, TERM) reaches the terminal with its control characters by number."""

import os
import pty
import subprocess
import unittest

from hardening_steps import COLUMNS, data_directory
from tmux_harness import e2e_args, e2e_main

MODES = [["--check"], ["--repair"], ["--export", "-"], ["--list", "1"], ["--find", "Product"],
         ["--import", "new.csv"], ["--import", "new.csv", "--dry-run"]]
TITLE = "\x1b]2;PWNED\x07"


def prepared():
    work = data_directory(5, prefix="zt-output-")
    with open(os.path.join(work, "new.csv"), "w", newline="") as f:
        f.write(",".join(COLUMNS[1:7]) + "\r\n0,P,,,1,Added\r\n")
    return work


class UnwritableOutput(unittest.TestCase):
    def check_said(self, result):
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"zentory: cannot write to standard output", result.stderr)

    def test_a_full_device_is_said(self):
        work = prepared()
        for args in MODES:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                self.check_said(subprocess.run([e2e_args.zentory, *args], cwd=work, stdout=full,
                                               stderr=subprocess.PIPE, timeout=60))

    def test_a_reader_gone_away_is_said_not_a_signal(self):
        work = prepared()
        for args in MODES:
            with self.subTest(args=args):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    result = subprocess.run([e2e_args.zentory, *args], cwd=work,
                                            stdout=write_end, stderr=subprocess.PIPE, timeout=60)
                finally:
                    os.close(write_end)
                self.check_said(result)


class QuotedOutsideText(unittest.TestCase):
    def test_an_unknown_argument_is_shown_by_number(self):
        result = subprocess.run([e2e_args.zentory, TITLE], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"unknown argument '<U+001B>]2;PWNED<U+0007>'", result.stderr)
        self.assertNotIn(b"\x1b", result.stderr + result.stdout)
        self.assertNotIn(b"\x07", result.stderr + result.stdout)

    def test_an_unknown_terminal_type_is_shown_by_number(self):
        leader, follower = pty.openpty()
        try:
            result = subprocess.run([e2e_args.zentory], cwd=data_directory(0, prefix="zt-output-"),
                                    stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                                    env={**os.environ, "TERM": "no-such" + TITLE}, timeout=60)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"terminal type 'no-such<U+001B>]2;PWNED<U+0007>'", result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)


if __name__ == "__main__":
    e2e_main()
