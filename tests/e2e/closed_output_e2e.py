"""Standard descriptors left closed by the caller (as cron jobs and daemons may leave
them): no file the program opens takes their place, so no listing, report or message
is written into the data files. A mode with nowhere to report fails up front with
exit 2; the screens, with no terminal, do not start. Every file stays as it was."""

import os
import shlex
import shutil
import subprocess
import unittest

from hardening_steps import COLUMNS, contents, data_directory
from tmux_harness import e2e_args, e2e_main

# Each mode and the start of the screens (no arguments).
RUNS = [
    [], ["--check"], ["--repair"], ["--export", "out.csv"], ["--export", "-"],
    ["--export-licences", "out.csv"], ["--list", "1"], ["--list", "wheresto"],
    ["--find", "Product"], ["--import", "new.csv"], ["--import", "new.csv", "--dry-run"],
    ["--import", "-"], ["--help"], ["--no-such-mode"],
]
# Shell redirections: standard output closed; all three closed.
CLOSINGS = {"stdout": ">&-", "all three": "<&- >&- 2>&-"}


def run_closed(work, args, closing):
    command = " ".join(["exec", shlex.quote(e2e_args.zentory), *map(shlex.quote, args), closing])
    return subprocess.run(["bash", "-c", command], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=60,
                          env={**os.environ, "TERM": "xterm"})


class ClosedStandardDescriptors(unittest.TestCase):
    def test_no_mode_nor_the_screens_writes_into_a_file(self):
        template = data_directory(12, prefix="zt-closed-")
        with open(os.path.join(template, "new.csv"), "w", newline="") as f:
            f.write(",".join(COLUMNS[1:7]) + "\r\n0,P,,,1,Added\r\n")
        for closing_name, closing in CLOSINGS.items():
            for args in RUNS:
                with self.subTest(closed=closing_name, args=args):
                    work = template + "-run"
                    shutil.rmtree(work, ignore_errors=True)
                    shutil.copytree(template, work)
                    before = contents(work)
                    result = run_closed(work, args, closing)
                    after = contents(work)
                    changed = sorted(n for n in set(before) | set(after)
                                     if before.get(n) != after.get(n))
                    self.assertEqual(changed, [], f"stderr: {result.stderr!r}")
                    self.assertNotEqual(result.returncode, 0)
                    if args and closing_name == "stdout":
                        self.assertEqual(result.returncode, 2)
                        self.assertIn(b"cannot write to standard output", result.stderr)
                    shutil.rmtree(work, ignore_errors=True)

    def test_a_missing_inventory_is_not_created(self):
        for closing in CLOSINGS.values():
            for args in (["--import", "new.csv"], ["--repair"], []):
                with self.subTest(closing=closing, args=args):
                    work = data_directory(0, prefix="zt-closed-")
                    with open(os.path.join(work, "new.csv"), "w", newline="") as f:
                        f.write("Product Name\r\nAdded\r\n")
                    run_closed(work, args, closing)
                    self.assertEqual(sorted(os.listdir(work)), ["new.csv"])


if __name__ == "__main__":
    e2e_main()
