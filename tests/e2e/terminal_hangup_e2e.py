"""Closing the terminal: the real program, started from an interactive shell on a
pseudo-terminal, at the moment a start-up key rebuild begins; the terminal's master side
is then closed, as a terminal window does when it is closed. The shell passes its SIGHUP
on to the program and the kernel sends another when the shell exits, while the rebuild
or the closing of the files is still going on; the program must end by the signal with
files that --check finds sound."""

import fcntl
import glob
import os
import pty
import select
import shutil
import signal
import struct
import tempfile
import termios
import time
import unittest

from hardening_steps import data_directory, files_are_clean, to_opening_screen
from tmux_harness import TmuxSession, e2e_args, e2e_main

ITEMS = 12000  # a rebuild long enough that the hang-up lands in it
RUNS = 4


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split()[2] != "Z"
    except OSError:
        return False


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


class Hangup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Items on file and a site file, so that a start goes straight to the rebuild.
        cls.base = data_directory(ITEMS)
        with TmuxSession([e2e_args.zentory], cwd=cls.base, probe=True) as t:
            to_opening_screen(t)
            t.send_signal(signal.SIGTERM)
            t.wait_exit(timeout=30)
        assert files_are_clean(cls.base)

    def work_with_keys_to_rebuild(self):
        work = tempfile.mkdtemp(prefix="zt-hangup-")
        self.addCleanup(shutil.rmtree, work, True)
        for name in os.listdir(self.base):
            shutil.copy(os.path.join(self.base, name), work)
        for key_file in glob.glob(os.path.join(work, "ZENTORY.K0*")):
            os.remove(key_file)
        return work

    def hang_up_as_the_rebuild_begins(self, work):
        """Runs the program from `bash -i` and closes the terminal when the rebuild's
        progress line arrives; returns the program's process id."""
        shell, master = pty.fork()
        if shell == 0:
            os.chdir(work)
            os.environ.update(TERM="xterm-256color", PS1="zt> ")
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.write(master, (e2e_args.zentory + "\n").encode())
        seen, program = b"", None
        deadline = time.monotonic() + 30
        while b"REBUILDING KEY FILES" not in seen and time.monotonic() < deadline:
            if select.select([master], [], [], 0.1)[0]:
                seen += os.read(master, 65536)
            program = program or next(iter(children(shell)), None)
        self.assertIn(b"REBUILDING KEY FILES", seen)
        os.close(master)
        os.waitpid(shell, 0)
        return program

    def test_a_hangup_as_the_key_rebuild_begins_leaves_sound_files(self):
        for run in range(RUNS):
            with self.subTest(run=run):
                work = self.work_with_keys_to_rebuild()
                program = self.hang_up_as_the_rebuild_begins(work)
                deadline = time.monotonic() + 30
                while program and alive(program) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse(alive(program), "the program did not end")
                self.assertTrue(files_are_clean(work), "the next start would rebuild keys")


if __name__ == "__main__":
    e2e_main()
