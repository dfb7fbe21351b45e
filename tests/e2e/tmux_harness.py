"""Runs a program in tmux at exactly 80 x 25 and drives it like a person would.

    with TmuxSession([binary], cwd=tmp) as t:
        t.wait_for("MAIN MENU")
        t.send_keys("Down", "Enter")        # tmux key names (C-Enter, F1, BTab ...)
        t.send_text("Disk 3")               # literal text, UTF-8
        t.send_bytes(b"\x1b[13;5u")         # raw bytes, e.g. an escape sequence
        lines = t.screen()                  # 25 strings; t.screen(colours=True) with SGR
        assert t.wait_exit().status == 0

Each session has its own tmux server (private socket, no user configuration), the
status line off, extended keys on (so CSI u sequences reach the program) and the pane
kept after the program ends, so its exit status can be read (tmux blanks a dead
pane's screen, though). With probe=True the program runs under a shell that
afterwards prints "ZT-EXIT <status>" and echoes typed keys (cat -v): the screen the
program left stays readable, and typed keys show whether the terminal was given back
sane.

e2e_main() runs a test module's unittest cases with the binaries given on the command
line (--zentory, --keyecho), available as e2e_args.
"""

import argparse
import fcntl
import itertools
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass

_counter = itertools.count()

_CONFIG = """\
set -s extended-keys on
set -s escape-time 0
set -g status off
set -g remain-on-exit on
set -g history-limit 0
set -g default-terminal {term}
"""


@dataclass
class ExitResult:
    status: int | None  # exit status, or None when ended by a signal
    signal: int | None  # the signal that ended it, when one did

    @property
    def shell_status(self):
        """The status as a shell reports it: 128 + signal for a signal."""
        return self.status if self.signal is None else 128 + self.signal


class TmuxError(AssertionError):
    pass


class TmuxSession:
    def __init__(self, argv, *, cwd=None, env=None, term="tmux-256color", width=80,
                 height=25, probe=False):
        self.argv = [str(a) for a in argv]
        self.cwd = cwd or os.getcwd()
        self.env = dict(env or {})
        self.term = term
        self.width = width
        self.height = height
        self.probe = probe
        self.socket = f"zt-e2e-{os.getpid()}-{next(_counter)}"
        self._dir = tempfile.mkdtemp(prefix="zt-tmux-")
        self._config = os.path.join(self._dir, "tmux.conf")
        self.started = False

    # -- lifecycle ---------------------------------------------------------------
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        with open(self._config, "w") as f:
            f.write(_CONFIG.format(term=self.term))
        command = shlex.join(self.argv)
        if self.probe:
            command = f'{command}; echo "ZT-EXIT $?"; exec cat -v'
            command = "sh -c " + shlex.quote(command)
        args = ["new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                "-c", self.cwd]
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", **self.env}
        for key, value in env.items():
            args += ["-e", f"{key}={value}"]
        args.append(command)
        self._tmux(*args)
        self.started = True

    def close(self):
        if self.started:
            self._tmux("kill-server", check=False)
            self.started = False
        shutil.rmtree(self._dir, ignore_errors=True)

    # -- input -------------------------------------------------------------------
    def send_keys(self, *keys):
        """tmux key names: Enter, Escape, C-Enter, C-w, F1, BTab, NPage, IC, DC ..."""
        self._tmux("send-keys", "-t", self._pane(), *keys)

    def send_text(self, text):
        self._tmux("send-keys", "-t", self._pane(), "-l", text)

    def send_bytes(self, data: bytes):
        self._tmux("send-keys", "-t", self._pane(), "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self._tmux("resize-window", "-t", self._pane(), "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def send_signal(self, sig):
        os.kill(self.program_pid(), sig)

    # -- output ------------------------------------------------------------------
    def screen(self, colours=False):
        """The pane's rows as text (with SGR sequences when colours)."""
        args = ["capture-pane", "-p", "-t", self._pane()]
        if colours:
            args.append("-e")
        out = self._tmux(*args).stdout
        lines = out.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        return lines

    def text(self):
        return "\n".join(self.screen())

    def flag(self, name):
        """A tmux format of the pane: alternate_on, cursor_flag, pane_dead ..."""
        return self._tmux("display-message", "-p", "-t", self._pane(), f"#{{{name}}}").stdout.strip()

    def wait_until(self, predicate, timeout=15.0, what="condition"):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise TmuxError(f"timed out waiting for {what}; screen:\n{self.text()}")
            time.sleep(0.02)

    def wait_for(self, text, timeout=15.0):
        """Waits until `text` (a string or compiled regex) shows on a settled screen;
        returns the rows.

        A screen is drawn in more than one write, and a capture may catch tmux between
        them, with `text` already there and the rows around it still those of the screen
        before: the rows are returned only once the program is asleep (waiting, not
        drawing) and two captures in a row agree, so all of them belong to one screen."""
        def hit(rows):
            joined = "\n".join(rows)
            return text.search(joined) if isinstance(text, re.Pattern) else text in joined

        def found():
            if not hit(self.screen()):
                return None
            rows = self.settled()
            return rows if rows is not None and hit(rows) else None
        return self.wait_until(found, timeout, f"{text!r}")

    def settled(self, tries=100):
        """The rows once the program is asleep and two captures agree, or None when
        that does not happen within `tries` looks (a screen that keeps changing)."""
        previous = None
        for _ in range(tries):
            if self._program_asleep():
                rows = self.screen()
                if rows == previous:
                    return rows
                previous = rows
            else:
                previous = None
            time.sleep(0.01)
        return None

    def send_keys_and_settle(self, *keys, timeout=15.0):
        """Sends tmux keys and returns the settled rows once the program has taken them:
        it has woken since they were sent, read every byte typed to it, and sleeps again
        with a screen that stands still. Instead of a pause that may be too short."""
        woken = self._program_wakeups()
        self.send_keys(*keys)

        def taken():
            if self._program_wakeups() == woken or not self._input_read():
                return None
            return self.settled()
        return self.wait_until(taken, timeout, f"the program to take {keys!r}")

    def wait_gone(self, text, timeout=15.0):
        return self.wait_until(lambda: text not in self.text(), timeout, f"{text!r} to go")

    def wait_exit(self, timeout=10.0):
        """Waits for the program to end and returns how it ended."""
        if self.probe:
            rows = self.wait_for(re.compile(r"ZT-EXIT \d+"), timeout)
            status = int(re.search(r"ZT-EXIT (\d+)", "\n".join(rows)).group(1))
            if status > 128:
                return ExitResult(None, status - 128)
            return ExitResult(status, None)
        self.wait_until(lambda: self.flag("pane_dead") == "1", timeout, "the program to end")
        sig = self.flag("pane_dead_signal")
        if sig not in ("", "0"):
            return ExitResult(None, int(sig))
        return ExitResult(int(self.flag("pane_dead_status")), None)

    # -- processes ---------------------------------------------------------------
    def program_pid(self):
        pid = int(self.flag("pane_pid"))
        if not self.probe:
            return pid
        return self.wait_until(lambda: _first_child(pid), 5.0, "the program to start")

    # -- internals ---------------------------------------------------------------
    def _program_asleep(self):
        """Every thread of the program sleeps (blocked waiting), or it has ended."""
        if self.flag("pane_dead") == "1":
            return True
        pid = int(self.flag("pane_pid"))
        if self.probe:
            pid = _first_child(pid)
            if pid is None:  # ended: the shell went on to its own part
                return True
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            return True
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/stat") as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except (OSError, IndexError):
                continue
            if state not in ("S", "Z", "X"):
                return False
        return True

    def _program_wakeups(self):
        """How often the program's threads have gone to sleep and woken so far."""
        try:
            pid = self.program_pid()
            total = 0
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches:"):
                            total += int(line.split()[1])
            return total
        except (OSError, TmuxError, ValueError):
            return -1  # ended

    def _input_read(self):
        """The terminal holds no typed byte the program has not read."""
        try:
            fd = os.open(self.flag("pane_tty"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return True
        try:
            waiting = fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0")
        finally:
            os.close(fd)
        return int.from_bytes(waiting, sys.byteorder) == 0

    def _pane(self):
        return "0"  # the one session's window and pane

    def _tmux(self, *args, check=True):
        cmd = ["tmux", "-L", self.socket, "-f", self._config, *args]
        result = subprocess.run(cmd, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise TmuxError(f"{shlex.join(cmd)} failed: {result.stderr.strip()}")
        return result


def _first_child(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    return int(children[0]) if children else None


e2e_args = argparse.Namespace(zentory=None, keyecho=None)


def e2e_main():
    """Parses --zentory/--keyecho, then runs the calling module's unittest cases."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--zentory")
    parser.add_argument("--keyecho")
    known, rest = parser.parse_known_args()
    e2e_args.zentory = known.zentory and os.path.abspath(known.zentory)
    e2e_args.keyecho = known.keyecho and os.path.abspath(known.keyecho)
    if shutil.which("tmux") is None:
        print("tmux is not installed", file=sys.stderr)
        sys.exit(1)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
