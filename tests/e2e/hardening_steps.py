"""Steps the hardening and acceptance tests share: data made with zentory --import, the
way from start-up to the main menu and into the screens, the way out through the
closing pages, and what the files hold afterwards (zentory --check and --export)."""

import atexit
import csv
import io
import os
import re
import shutil
import subprocess
import tempfile
import time

from tmux_harness import e2e_args

COLUMNS = ["Item Number", "Delete Flag", "Publisher", "Publisher Phone", "Extension",
           "Number of Users", "Product Name", "Serial Number", "Registered To", "Cost",
           "Date Purchased", "Date of Last Upgrade", "Sale or Disposal Date", "Disposition",
           "Version", "Location Where Installed", "Location of Original Disks or Tapes",
           "Location of Documentation", "Notes and Comments"]


def tool(work, *args, check=True):
    """Runs a command-line mode of zentory in `work`; the finished process."""
    result = subprocess.run([e2e_args.zentory, *args], cwd=work, capture_output=True,
                            text=True, timeout=120)
    if check and result.returncode != 0:
        raise AssertionError(f"zentory {' '.join(args)} gave {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def data_directory(items, prefix="zt-hardening-"):
    """A new directory holding an inventory of `items` items (made by --import); it is
    removed when the test program ends."""
    work = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, work, True)
    if items:
        path = os.path.join(work, "items.csv")
        with open(path, "w", newline="") as f:
            writer = csv.writer(f)
            writer.writerow(COLUMNS)
            for n in range(1, items + 1):
                row = dict.fromkeys(COLUMNS, "")
                row.update({"Item Number": n, "Delete Flag": 0, "Number of Users": n % 50,
                            "Publisher": f"Publisher {n % 7}", "Product Name": f"Product {n:04d}",
                            "Serial Number": f"SN-{n}", "Version": "1.0",
                            "Location Where Installed": f"Room {n % 11}",
                            "Location of Original Disks or Tapes": f"Shelf {n % 13}",
                            "Notes and Comments": f"Notes of item {n}"})
                writer.writerow([row[c] for c in COLUMNS])
        tool(work, "--import", path)
        os.remove(path)
    return work


def products(work):
    """The product names on file, read by --export."""
    out = tool(work, "--export", "-").stdout
    return [row["Product Name"] for row in csv.DictReader(io.StringIO(out))]


def files_are_clean(work):
    """True when --check finds nothing to mend (the keys need no rebuild)."""
    return tool(work, "--check", check=False).returncode == 0


def contents(work):
    """Every file's bytes, by name."""
    out = {}
    for name in sorted(os.listdir(work)):
        with open(os.path.join(work, name), "rb") as f:
            out[name] = f.read()
    return out


def to_opening_screen(t):
    """From the start to the opening screen, past the notice a missing site file brings."""
    def seen():
        text = t.text()
        if "NO SETUP INFORMATION FOUND" in text:
            t.send_keys("Enter")
            return None
        return "PRESS ANY KEY TO CONTINUE" in text
    t.wait_until(seen, timeout=30, what="the opening screen")


def to_main_menu(t):
    to_opening_screen(t)
    t.send_keys("a")
    return t.wait_for("MAIN MENU", timeout=15)


def to_item_list(t):
    """From the main menu to the locate screen by item number."""
    t.send_keys("1", "Enter")
    return t.wait_for("Locate By Item Number", timeout=10)


def start_adding(t, product):
    """From the main menu: the item list, Ins, and the product name typed on the new
    item's form (not saved)."""
    to_item_list(t)
    t.send_keys("IC")
    t.wait_for("Record will be Added")
    t.send_text(product)
    return t.wait_for(product)


def add_item(t, product):
    """In a locate screen: Ins, the product name, Ctrl-Enter; waits for it in the list."""
    t.send_keys("IC")
    t.wait_for("Record will be Added")
    t.send_text(product)
    t.send_keys("C-Enter")
    return t.wait_for(f"Product: {product}")


def leave_through_the_end(t, timeout=60):
    """From anywhere on the way out (the main menu's Esc given, or the stop prompt's),
    walks the closing pages and the last menu's Exit, and quits in the prompt that
    follows. Each step acts on a settled screen, never on one half drawn, and waits for
    the screen its key brings."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        rows = t.settled()
        if rows is None:
            continue  # still drawing
        text = "\n".join(rows)
        if re.search(r"ZT-EXIT \d+", text):
            return
        if "MAIN MENU" in text or "Program Stop" in text and "TERMINATED" not in text:
            time.sleep(0.05)  # still on its way out
            continue
        if "TERMINATED BY USER" in text:
            t.send_keys("Escape")
        elif "At Last!" in text:  # the order menu: its Exit item
            t.send_keys("e", "Enter")
        else:  # a closing page
            t.send_keys("Enter")
        # A key the screen did not answer (it came before the screen read keys) is
        # given again once the screen has stood still for a while.
        gone = time.monotonic() + 2
        while time.monotonic() < min(gone, deadline) and t.screen() == rows:
            time.sleep(0.02)
    raise AssertionError("the program did not end:\n" + t.text())


def assert_terminal_given_back(test, t):
    """The shell's terminal is as it was: main screen, cursor shown, keys not extended,
    and typed text echoed (cooked mode) by the probe's cat -v."""
    test.assertEqual(t.flag("alternate_on"), "0")
    test.assertEqual(t.flag("cursor_flag"), "1")
    t.send_keys("C-Enter")
    t.send_text("probe")
    t.send_keys("Enter")
    rows = t.wait_for("probe")
    test.assertNotIn("13;5u", "\n".join(rows))
