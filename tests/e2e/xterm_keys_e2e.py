"""The key reader in a real xterm under Xvfb: keys typed with xdotool, their codes
written by keyecho to a file. Skipped (exit 77) where Xvfb, xterm or xdotool is
missing or no X server will start."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_harness import e2e_args

K_ESC, K_ENTER, K_BACKSPACE = 256, 257, 258
K_SHIFT_TAB, K_CTRL_ESC, K_CTRL_ENTER, K_CTRL_BACKSPACE = 276, 279, 280, 281
K_F10 = 2058
SKIPPED = 77


def ctrl_letter(letter):
    return 512 + ord(letter)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


class XServer:
    """Xvfb on a display number of its own choosing."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        self.display = f":{number}" if number else None

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class CtrlEscInXterm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XServer()
        if cls.x.display is None:
            cls.x.close()
            raise unittest.SkipTest("no X server would start")

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def xdotool(self, *args):
        env = {**os.environ, "DISPLAY": self.x.display}
        return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                              text=True, timeout=30).stdout

    def test_modified_keys_arrive_as_keys_of_their_own(self):
        work = tempfile.mkdtemp(prefix="zentory-xterm-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        log = os.path.join(work, "keys.log")
        env = {k: v for k, v in os.environ.items()
               if k not in ("TMUX", "KITTY_WINDOW_ID", "VTE_VERSION", "TERM_PROGRAM",
                            "KONSOLE_VERSION")}
        env.update(DISPLAY=self.x.display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   KEYECHO_LOG_FILE=log)
        xterm = subprocess.Popen(
            ["xterm", "-geometry", "80x25", "-title", "zentory-keys", "-e", e2e_args.keyecho],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: xterm.poll() is None and xterm.kill())

        def codes():
            if not os.path.exists(log):
                return []
            with open(log) as f:
                return [line.strip() for line in f if line.strip()]

        self.assertTrue(wait_until(lambda: "ready" in codes(), 20), "keyecho did not start")
        window = self.xdotool("search", "--sync", "--name", "zentory-keys").split()[0]
        self.xdotool("windowfocus", "--sync", window)
        # Each key with a pause after it, so a lone Esc is a key and not the start of more.
        keys = [("ctrl+Escape", K_CTRL_ESC), ("Escape", K_ESC), ("ctrl+a", ctrl_letter("A")),
                ("alt+a", None), ("A", ord("A")), ("shift+Tab", K_SHIFT_TAB),
                ("Return", K_ENTER), ("ctrl+Return", K_CTRL_ENTER), ("BackSpace", K_BACKSPACE),
                ("ctrl+BackSpace", K_CTRL_BACKSPACE), ("F10", K_F10)]
        for name, _ in keys:
            self.xdotool("key", name)
            time.sleep(0.15)
        xterm.wait(timeout=20)
        want = [str(code) for _, code in keys if code is not None]
        self.assertEqual(codes()[1:], want)


def main():
    missing = [p for p in ("Xvfb", "xterm", "xdotool") if shutil.which(p) is None]
    args = sys.argv[1:]
    if "--keyecho" in args:
        e2e_args.keyecho = os.path.abspath(args[args.index("--keyecho") + 1])
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIPPED)
    result = unittest.main(argv=[sys.argv[0]], exit=False, verbosity=2).result
    if result.wasSuccessful() and result.skipped:
        sys.exit(SKIPPED)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
