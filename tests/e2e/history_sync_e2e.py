"""A save on the item form costs one sync with the history kept: the real program runs
under strace in tmux, and the fdatasync and fsync calls made from the moment the form
is filled in to the moment the saved item shows in the list are counted, for an add, a
change and a delete. Each change and its history entry are written in that one commit.
--history then shows all three, oldest first."""

import csv
import io
import os
import re
import shutil
import subprocess
import time
import unittest

from hardening_steps import data_directory, start_adding, to_main_menu, tool
from tmux_harness import TmuxSession, e2e_args, e2e_main

PRODUCT = "Synced Once"
SYNC = re.compile(r"^\d+\s+(fdatasync|fsync)\(")


def syncs(trace):
    """The sync calls strace has written to `trace` so far, by name."""
    try:
        with open(trace) as f:
            return [m.group(1) for m in map(SYNC.match, f) if m]
    except FileNotFoundError:
        return []


def strace_works():
    if shutil.which("strace") is None:
        return False
    probe = subprocess.run(["strace", "-f", "-e", "trace=fsync", "-o", os.devnull, "true"],
                           capture_output=True, timeout=30)
    return probe.returncode == 0


class SaveSyncs(unittest.TestCase):
    def test_each_save_on_the_item_form_makes_one_fdatasync_and_shows_in_the_history(self):
        if not strace_works():
            self.skipTest("strace is missing or may not trace here")
        work = data_directory(3, prefix="zt-history-sync-")
        trace = os.path.join(work, "..", os.path.basename(work) + ".strace")
        self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))
        t = TmuxSession(["strace", "-f", "-e", "trace=fdatasync,fsync", "-o", trace,
                         e2e_args.zentory], cwd=work)
        self.addCleanup(t.close)
        t.start()
        to_main_menu(t)
        start_adding(t, PRODUCT)
        before = syncs(trace)
        t.send_keys("C-Enter")
        t.wait_for(f"Product: {PRODUCT}")
        # A sync made after the list shows the item would still belong to the save.
        time.sleep(0.5)
        made = syncs(trace)[len(before):]
        self.assertEqual(made, ["fdatasync"])
        # A change of the same item (its version, the form's fourth field), then its
        # delete: one sync each as well.
        t.send_keys("Enter")
        t.wait_for("Record will be Changed")
        t.send_keys("Down", "Down", "Down")
        t.send_text("2.0")
        before = syncs(trace)
        t.send_keys("C-Enter")
        t.wait_for(f"Product: {PRODUCT}  2.0")
        time.sleep(0.5)
        self.assertEqual(syncs(trace)[len(before):], ["fdatasync"])
        t.send_keys("DC")
        t.wait_for("Press Enter to Delete")
        before = syncs(trace)
        t.send_keys("Enter")
        t.wait_until(lambda: "Locate By Item Number" in t.text() and PRODUCT not in t.text(),
                     what="the list without the deleted item")
        time.sleep(0.5)
        self.assertEqual(syncs(trace)[len(before):], ["fdatasync"])
        t.close()  # the hang-up closes the files; a mode runs once they are free
        deadline = time.monotonic() + 20
        while "another ZenTory" in (done := tool(work, "--history", check=False)).stderr:
            self.assertLess(time.monotonic(), deadline, done.stderr)
            time.sleep(0.1)
        self.assertEqual(done.returncode, 0, done.stderr)
        history = done.stdout
        rows = list(csv.DictReader(io.StringIO(history)))
        seen = [{k: r[k] for k in ("Field", "Action", "Old Value", "New Value")} for r in rows]
        made_here = [
            {"Field": "Product Name", "Action": "add", "Old Value": "", "New Value": PRODUCT},
            {"Field": "Version", "Action": "change", "Old Value": "", "New Value": "2.0"},
            {"Field": "Product Name", "Action": "delete", "Old Value": PRODUCT, "New Value": ""},
        ]
        for row in made_here:
            self.assertIn(row, seen)
        # Oldest first: the add, the change, the delete.
        self.assertEqual([seen.index(row) for row in made_here],
                         sorted(seen.index(row) for row in made_here))
        # The delete holds the whole item, the version it was changed to included.
        self.assertIn({"Field": "Version", "Action": "delete", "Old Value": "2.0",
                       "New Value": ""}, seen)


if __name__ == "__main__":
    e2e_main()
