"""Resource limits: a file-size limit (ulimit -f) and an address-space limit (ulimit -v).
A write past the file-size limit is refused like a full disk: the screens show the stop
prompt with the error text and lose nothing saved, the modes give the message and exit 2.
Memory running out in a mode gives a message and exit 2. The files stay sound."""

import os
import resource
import shlex
import struct
import subprocess
import unittest

from hardening_steps import (data_directory, files_are_clean, leave_through_the_end, products,
                             to_item_list, to_main_menu, tool, COLUMNS)
from tmux_harness import TmuxSession, e2e_args, e2e_main


def write_items(path, count):
    import csv
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(COLUMNS)
        for n in range(1, count + 1):
            row = dict.fromkeys(COLUMNS, "")
            row.update({"Product Name": f"Import {n:05d}", "Serial Number": f"SN-{n}",
                        "Delete Flag": 0, "Notes and Comments": f"Notes of row {n}"})
            writer.writerow([row[c] for c in COLUMNS])


def run_limited(work, args, limit, amount):
    """zentory with `args` in `work`, `limit` (a resource) set to `amount` bytes."""
    def set_limit():
        resource.setrlimit(limit, (amount, amount))
    return subprocess.run([e2e_args.zentory, *args], cwd=work, capture_output=True, text=True,
                          timeout=120, preexec_fn=set_limit)


def inventory_check(work):
    """What --check says (the site file is not made by these tests)."""
    return tool(work, "--check", check=False).stdout


def sanitized():
    """The sanitizers reserve far more address space than any small limit allows."""
    with open(e2e_args.zentory, "rb") as f:
        return b"__asan_init" in f.read()


def used_length(path, count_offset, unit):
    """The length of a data or memo file up to its last counted slot or block."""
    with open(path, "rb") as f:
        header = f.read(512)
    count = struct.unpack_from("<I", header, count_offset)[0]
    if unit is None:
        # status and memo reference, the record, and (from version 2) its checksum
        version = struct.unpack_from("<H", header, 8)[0]
        unit = 5 + struct.unpack_from("<H", header, 14)[0] + (4 if version >= 2 else 0)
    return 512 + count * unit, unit


class FileSizeLimit(unittest.TestCase):
    def test_an_import_past_the_limit_ends_with_the_message_and_adds_nothing(self):
        work = data_directory(5, prefix="zt-limits-")
        csv_path = os.path.join(work, "more.csv")
        write_items(csv_path, 3000)
        result = run_limited(work, ["--import", csv_path], resource.RLIMIT_FSIZE, 256 * 1024)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("FILE TOO LARGE", result.stdout + result.stderr)
        os.remove(csv_path)
        self.assertIn("ZENTORY.DAT: 5 records, sound.", inventory_check(work))

    def test_a_save_past_the_limit_shows_the_stop_prompt_and_loses_nothing(self):
        work = data_directory(40, prefix="zt-limits-")
        # Room taken ahead past the counted slots means nothing; cut it off so that the
        # next add must grow the data file, up to a limit just past its last slot.
        data = os.path.join(work, "ZENTORY.DAT")
        memo = os.path.join(work, "ZENTORY.MEM")
        end, slot = used_length(data, 472, None)
        os.truncate(data, end)
        os.truncate(memo, used_length(memo, 464, 256)[0])
        # The history, the largest of them, likewise up to its last entry.
        history = os.path.join(work, "ZENTORY.HST")
        with open(history, "rb") as f:
            history_end = struct.unpack_from("<Q", f.read(512), 464)[0]
        os.truncate(history, history_end)
        # A kibibyte more than the largest: the first save fits (the log grows no more
        # than it needs), a later one does not.
        limit_kib = (max(end, history_end) + 1023) // 1024 + 1
        self.assertGreater(limit_kib * 1024, 8192, "the key files must stay writable")
        command = f"ulimit -f {limit_kib}; exec {shlex.quote(e2e_args.zentory)}"
        with TmuxSession(["bash", "-c", command], cwd=work, probe=True) as t:
            to_main_menu(t)
            to_item_list(t)
            refused = False
            saved = 0
            for n in range(1, 2048 // slot + 3):
                t.send_keys("IC")
                t.wait_for("Record will be Added")
                t.send_text(f"Limit {n}")
                t.send_keys("C-Enter")
                seen = t.wait_until(
                    lambda: ("FILE TOO LARGE" in t.text() and "refused")
                    or (f"Product: Limit {n}" in t.text() and "saved"),
                    timeout=15, what="the save or the stop prompt")
                if seen == "refused":
                    refused = True
                    break
                saved += 1
            self.assertTrue(refused, "no save reached the limit")
            self.assertGreater(saved, 0, "the first save was refused")
            t.send_keys("Enter")
            t.wait_for("Ins to Add an Item")
            t.send_keys("C-Escape")
            t.wait_for("MAIN MENU")
            t.send_keys("Escape")
            leave_through_the_end(t)
            self.assertEqual(t.wait_exit().status, 0)
        self.assertTrue(files_are_clean(work))
        names = products(work)
        self.assertEqual(len(names), 40 + saved)
        self.assertEqual(sum(1 for p in names if p.startswith("Limit ")), saved)


class MemoryLimit(unittest.TestCase):
    def test_an_import_out_of_memory_ends_with_the_message_and_exit_2(self):
        if sanitized():
            self.skipTest("the sanitizers need more address space than the limit")
        work = data_directory(5, prefix="zt-limits-")
        csv_path = os.path.join(work, "more.csv")
        write_items(csv_path, 30000)
        result = run_limited(work, ["--import", csv_path], resource.RLIMIT_AS, 30000 * 1024)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("out of memory", result.stderr)
        os.remove(csv_path)
        self.assertRegex(inventory_check(work), r"ZENTORY.DAT: (5|30005) records, sound.")


if __name__ == "__main__":
    e2e_main()
