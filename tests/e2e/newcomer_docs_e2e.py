"""What a newcomer reads first: the README's first-start commands, where F1 works in
--help and the README, and run.sh saying that the first run builds."""

import os
import re
import subprocess
import tempfile
import unittest

from tmux_harness import TmuxSession, e2e_args, e2e_main

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def read(name):
    with open(os.path.join(ROOT, name)) as f:
        return f.read()


class Newcomer(unittest.TestCase):
    def test_the_first_start_commands_make_a_directory_and_run_the_clones_run_sh(self):
        readme = read("README.md")
        first_start = readme[readme.index("## First start"):]
        block = re.search(r"```\n(.*?)```", first_start, re.S).group(1).splitlines()
        self.assertRegex(block[0], r"^mkdir \S+$")
        self.assertRegex(block[1], r"^cd \S+$")
        self.assertEqual(block[1].split()[1], block[0].split()[1])
        self.assertRegex(block[2], r"^\S+/run\.sh$")  # by its path, not ./run.sh
        self.assertIn("man -l docs/zentory.1", first_start)

    def test_the_setup_step_says_to_clear_the_default_text_typing_goes_over(self):
        readme = read("README.md")
        step = readme[readme.index("1. press F9"):readme.index("2. press 1")]
        manual = read("docs/zentory.1")
        first_start = manual[manual.index(".SH FIRST START"):manual.index(".SH KEYS")]
        for text in (step, first_start):
            self.assertIn("Ctrl-Home", text)
        # Why: the step as a newcomer types it, with and without Ctrl-Home.
        with tempfile.TemporaryDirectory(prefix="zt-newcomer-") as work:
            with TmuxSession([e2e_args.zentory], cwd=work) as t:
                t.wait_for("NO SETUP INFORMATION FOUND", timeout=20)
                t.send_keys("Enter")
                t.wait_for("PRESS ANY KEY TO CONTINUE", timeout=20)
                t.send_keys("a")
                t.wait_for("MAIN MENU", timeout=10)
                t.send_keys("F9")
                t.wait_for("Introduction to ZenTory Setup", timeout=10)
                t.send_keys("Enter")
                t.wait_for("Company: PLEASE RUN SETUP PROGRAM FROM", timeout=10)
                t.send_text("Acme")
                t.wait_for("Company: AcmeSE RUN SETUP PROGRAM FROM", timeout=10)
                t.send_keys("C-Home")
                t.send_text("Acme")
                t.wait_for(re.compile(r"Company: Acme +║"), timeout=10)

    def test_the_key_table_says_what_the_help_says_of_ctrl_backspace(self):
        row = next(line for line in read("README.md").splitlines()
                   if line.startswith("| Ctrl-Backspace"))
        self.assertIn("beeps", row)
        self.assertIn("only\n                   beeps", read("help/ZENTORY.HLP"))

    def test_where_f1_works_is_said_right(self):
        usage = subprocess.run([e2e_args.zentory, "--help"], capture_output=True, text=True,
                               check=True).stdout
        for text in (usage, read("README.md")):
            self.assertNotIn("help on every screen", text)
        self.assertIn("not on the opening screen", usage)
        self.assertIn("Program Stop prompt", usage)

    def test_run_sh_says_the_first_run_builds_and_shows_the_build(self):
        script = read("run.sh")
        self.assertIn('echo "Building ZenTory (first run only)..."', script)
        first = script[script.index("first run only"):script.index("else")]
        self.assertNotIn(">/dev/null\nfi", first.split("cmake --build")[-1])
        self.assertRegex(first, r'cmake --build "\$build" --target zentory -j "\$\(zentory_jobs\)"\n')
        self.assertIn("ZENTORY.PRN", read("README.md"))
        self.assertIn("look there for a listing", read("README.md"))


if __name__ == "__main__":
    e2e_main()
