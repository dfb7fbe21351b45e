"""F1 finds the help file the three ways ZenTory is started: ./run.sh in an empty
directory, the built program from another directory, and the installed program. None
of the directories holds a ZENTORY.HLP of its own, and PATH leads to none."""

import os
import subprocess
import tempfile
import unittest

from tmux_harness import TmuxSession, e2e_args, e2e_main

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOT_FOUND = "Help is not available"
ENV = {"PATH": "/usr/bin:/bin"}


def build_dir():
    """The build tree of the program under test: <build>/bin/zentory."""
    return os.path.dirname(os.path.dirname(e2e_args.zentory))


class HelpFound(unittest.TestCase):
    def first_start_with_help(self, argv, env=None):
        """In an empty directory: F1 on the first-start notice and on the main menu."""
        with tempfile.TemporaryDirectory(prefix="zt-help-") as work:
            with TmuxSession(argv, cwd=work, env={**ENV, **(env or {})}) as t:
                t.wait_for("NO SETUP INFORMATION FOUND", timeout=120)
                t.send_keys("F1")
                rows = t.wait_for("Help - No setup information found")
                self.assertIn("SITEINFO.DAT", "\n".join(rows))
                t.send_keys("Escape")
                t.wait_gone("Help - ")
                t.send_keys("Enter")
                t.wait_for("PRESS ANY KEY TO CONTINUE")
                t.send_keys("a")
                t.wait_for("MAIN MENU")
                t.send_keys("F1")
                rows = t.wait_for("Help - Main menu")
                text = "\n".join(rows)
                self.assertIn("The main menu is where every part of ZenTory starts", text)
                self.assertNotIn(NOT_FOUND, text)
            self.assertFalse(os.path.exists(os.path.join(work, "ZENTORY.HLP")))

    def test_run_sh_in_an_empty_directory(self):
        self.first_start_with_help([os.path.join(SOURCE, "run.sh")],
                                   env={"ZENTORY_BUILD_DIR": build_dir()})

    def test_built_program_from_another_directory(self):
        self.first_start_with_help([e2e_args.zentory])

    def test_installed_program(self):
        with tempfile.TemporaryDirectory(prefix="zt-prefix-") as prefix:
            subprocess.run(["cmake", "--install", build_dir(), "--prefix", prefix],
                           check=True, capture_output=True)
            program = os.path.join(prefix, "bin", "zentory")
            self.assertTrue(os.path.exists(os.path.join(prefix, "share", "zentory", "ZENTORY.HLP")))
            self.first_start_with_help([program])


if __name__ == "__main__":
    e2e_main()
