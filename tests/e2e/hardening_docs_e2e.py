"""The manual page says what the program does: every option and mode that
zentory --help lists, every fallback key, the printer variable and the exit codes;
and it formats without a warning."""

import os
import re
import shutil
import subprocess
import unittest

from tmux_harness import e2e_args, e2e_main

HERE = os.path.dirname(os.path.abspath(__file__))
MAN_PAGE = os.path.join(HERE, "..", "..", "docs", "zentory.1")


def man_text():
    with open(MAN_PAGE) as f:
        # roff escapes a minus as \-; the page reads as its plain text.
        return f.read().replace("\\-", "-")


class ManualPage(unittest.TestCase):
    def test_every_option_of_the_help_text_is_described(self):
        usage = subprocess.run([e2e_args.zentory, "--help"], capture_output=True, text=True,
                               check=True).stdout
        options = sorted(set(re.findall(r"--[a-z][a-z-]*", usage)))
        self.assertIn("--version", options)
        page = man_text()
        for option in options:
            self.assertRegex(page, rf"\.(B|BI|BR|TP)[^\n]*{re.escape(option)}\b",
                             f"{option} is not described")

    def test_the_keys_the_printer_and_the_exit_codes_are_there(self):
        page = man_text()
        for fallback in ("Ctrl-W", "Ctrl-J", "Ctrl-Q", "Ctrl-U", "Ctrl-D", "Ctrl-H"):
            self.assertIn(fallback, page)
        for key in ("Ctrl-Enter", "Ctrl-Esc", "F1", "F9", "Ctrl-C", "Ctrl-Z"):
            self.assertIn(key, page)
        self.assertIn("ZENTORY_PRINTER", page)
        for name in ("ZENTORY.DAT", "ZENTORY.MEM", "ZENTORY.LOG", "SITEINFO.DAT", "ZENTORY.HLP"):
            self.assertIn(name, page)
        exit_status = page[page.index(".SH EXIT STATUS"):]
        for code in ("0", "1", "2", "255"):
            self.assertRegex(exit_status, rf"\.B {code}\n")

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_it_formats_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", MAN_PAGE],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")


if __name__ == "__main__":
    e2e_main()
