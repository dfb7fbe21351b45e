#!/usr/bin/env python3
"""Regroups src/ into rooms by concern and gives each layer a namespace of its own.

Run at the top of a clean checkout (nothing staged or changed):

    python3 scripts/restructure/apply.py          # moves, rewrites, then `git status`
    git add -A && git commit -m "..."             # the result, as one commit of its own

What it does, in order:
  1. Moves the declaration types of the keyed file (KeyKind ... FileOptions) out of
     platform/files/keyed_file.h into platform/files/core/declaration.h; the lower
     headers of the file manager include that instead of the facade.
  2. git mv's every file named in MOVES below (the rooms of the file manager, of tools
     and of the screen engine) and the folders of FOLDER_MOVES (platform/run becomes
     platform/runtime, in src/ and tests/).
  3. Rewrites every #include "..." of src/, tests/ and bench/ by the move map, and every
     path the CMake files, docs and scripts name.
  4. Gives command_line the namespace zentory::command_line, inventory_screens
     zentory::inventory_screens, screen_engine zentory::screen_engine (from tools and
     screens, which they shared), and takes the records' forward declaration out of
     zentory::files.
  5. Points the layer libraries of src/CMakeLists.txt at the rooms, and installs the new
     docs/architecture.md and scripts/check_layers.py kept beside this script.
  6. Formats the C++ files it changed (clang-format, when there is one).

It stops, changing nothing, when
  - the tree is already restructured (src/platform/files/core exists): it is one-shot;
  - a file directly in a folder being split is not in MOVES or STAYS: a file added since
    the table was written. Add a line for each to MOVES (which room it belongs in) or to
    STAYS, and run again;
  - docs/architecture.md or scripts/check_layers.py differ from the versions the templates
    were made from (BASE_SHA256): carry the change into scripts/restructure/architecture.md
    or check_layers.py, put the new file's sha256 in BASE_SHA256, and run again.
Afterwards build, run ctest (the layer check included) and commit.

On a later main (after other branches were merged), in this order:
    git checkout -b restructure main
    git cherry-pick <this script's commit>      # if main lacks scripts/restructure
    python3 scripts/restructure/apply.py
      - stops on "not in the table": add each file to its room in ROOMS (or to STAYS),
        choosing by what it includes and who includes it (a room includes only the rooms
        the layer table says it builds on); rerun;
      - stops on a changed docs/architecture.md or scripts/check_layers.py: carry the
        change into the template here, update BASE_SHA256; rerun (from a clean tree:
        `git checkout -- . && git clean -fd src tests` undoes a run that stopped later);
    cmake --build build && ctest            # layers.includes checks the new rooms
    git add -A && git commit
    git cherry-pick <the test-support commits that follow the result on wt-restructure>
      (they touch the tests' CMake files and tests/support; a test folder added meanwhile
      links zentory_<layer>_fresh for the layers it tests, and a layer given new
      process-wide state gets a reset in tests/support/<layer>/)
A new file that includes a header by its old path is rewritten with the rest; a new
user of command_line's, inventory_screens' or the screen engine's names is qualified by
the same rules; what the rules miss, the compiler names.
"""
import difflib
import hashlib
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

# Where each file of a folder being split goes (paths under src/).
ROOMS = {
    "platform/files": {
        # core: the ground every room stands on: outcomes, the file system, bytes, names,
        # and the declaration of a keyed file.
        "core": ["bytes.h", "change_set.h", "fault.h", "file_names.cpp", "file_names.h",
                 "file_system.h", "posix_file_system.cpp", "read_ahead_file.cpp",
                 "read_ahead_file.h", "replace_file.cpp", "replace_file.h", "status.cpp",
                 "status.h"],
        # log: the redo log and the writes waiting for it.
        "log": ["redo_log.cpp", "redo_log.h", "pending_writes.cpp", "pending_writes.h"],
        # storage: the data file of fixed records and the memo file, and their repair.
        "storage": ["data_file.cpp", "data_file.h", "memo_file.cpp", "memo_file.h",
                    "repair.cpp"],
        # btree: the key files: pages and their cache, nodes, the tree, key values, the
        # sorted build.
        "btree": ["btree.cpp", "btree.h", "node_format.h", "page_cache.cpp", "page_cache.h",
                  "tree_writer.cpp", "tree_writer.h", "entry_sorter.cpp", "entry_sorter.h",
                  "key_value.cpp", "key_value.h", "key_file.cpp", "key_file.h",
                  "read_caches.h"],
        # inspect: reading a keyed file's parts without opening it: the check, the
        # salvage of slots, the setting aside of earlier files.
        "inspect": ["check_passes.cpp", "check_passes.h", "file_check.cpp", "file_check.h",
                    "slot_salvage.cpp", "slot_salvage.h", "set_aside.cpp", "set_aside.h"],
        # facade: KeyedFile, the one class the layers above use, and its Impl.
        "facade": ["keyed_file.cpp", "keyed_file.h", "keyed_file_build.cpp",
                   "keyed_file_change.cpp", "keyed_file_check.cpp", "keyed_file_impl.h",
                   "keyed_file_read.cpp"],
    },
    "tools": {
        # check: --check and --repair, and the file manager's findings put in words.
        "check": ["check_modes.cpp", "check_modes.h", "check_output.cpp", "check_output.h",
                  "file_check.cpp", "file_check.h"],
        # exchange: CSV export and import, finding items, the exported file's writing.
        "exchange": ["csv_formats.h", "csv_reader.cpp", "csv_reader.h", "csv_values.cpp",
                     "csv_values.h", "csv_writer.cpp", "csv_writer.h", "exchanged_text.cpp",
                     "exchanged_text.h", "export_mode.cpp", "export_mode.h", "find_mode.cpp",
                     "find_mode.h", "import_mode.cpp", "import_mode.h",
                     "inventory_columns.cpp", "licence_columns.cpp", "output_file.cpp",
                     "output_file.h"],
    },
    "screen_engine": {
        # display: what an open screen is made of and how it is drawn: the definition,
        # colours, the layer's state, placement, field values, the line editor and the
        # menu's moves. Below the fields and loops, which use them.
        "display": ["colours.h", "screen_definition.cpp", "screen_definition.h",
                    "open_screen.h", "layer_state.cpp",
                    "layer_state.h", "placement.cpp", "placement.h", "field_values.cpp",
                    "field_values.h", "line_editor.cpp", "line_editor.h", "menu_moves.cpp",
                    "menu_moves.h"],
    },
}

# Files that stay directly in a folder being split (checked, so a new file is noticed).
STAYS = {
    "platform/files": [],
    "tools": ["console.h", "inventory_reading.cpp", "inventory_reading.h",
              "salvage_reading.cpp", "salvage_reading.h", "status_words.cpp", "status_words.h",
              "unwritten_file_system.cpp", "unwritten_file_system.h"],
    "screen_engine": ["accept.cpp", "entry_field.cpp", "field_common.cpp", "fields.h",
                      "keyboard.cpp", "keyboard.h", "menu_field.cpp", "menu_loop.cpp",
                      "menu_loop.h", "pause_field.cpp", "point_field.cpp", "prompt_loop.cpp",
                      "prompt_loop.h", "screen.cpp", "screen.h", "screen_pass.cpp",
                      "screen_pass.h", "text_field.cpp", "marker_field.cpp",
                      "drawing.cpp", "drawing.h"],
}

# Whole folders renamed, with everything in them (src/ and tests/ alike).
FOLDER_MOVES = {"platform/run": "platform/runtime"}

# The layer libraries of src/CMakeLists.txt: a DIR argument -> the folders it becomes.
CMAKE_DIRS = {
    "platform/files": [f"platform/files/{room}" for room in ROOMS["platform/files"]],
    "tools": ["tools"] + [f"tools/{room}" for room in ROOMS["tools"]],
    "screen_engine": ["screen_engine"] + [f"screen_engine/{r}" for r in ROOMS["screen_engine"]],
    "platform/run": ["platform/runtime"],
}

# Namespaces: folder -> (the namespace its files declared, the one they declare now).
NAMESPACES = {
    "command_line": ("tools", "command_line"),
    "inventory_screens": ("screens", "inventory_screens"),
}
# Then every use of zentory::screens (the screen engine's) becomes zentory::screen_engine.
ENGINE_NAMESPACE = ("screens", "screen_engine")

# Files installed whole, and the sha256 of the version each template was made from.
TEMPLATES = {"docs/architecture.md": "architecture.md",
             "scripts/check_layers.py": "check_layers.py"}
BASE_SHA256 = {
    "docs/architecture.md": "f923a351716be3657ade8b0bd90f9f382e875f924e8974d8bed9efea03ff8a12",
    "scripts/check_layers.py": "ce0296ffec21dfd3493ab4f082802087e810935aea22b5817f97f2ab5a5a48b6",
}

DECLARATION_START = re.compile(r"^enum class KeyKind\b", re.M)
DECLARATION_END = re.compile(r"^struct FileOptions \{.*?^\};\n", re.M | re.S)
TEXT_SUFFIXES = {".h", ".cpp", ".txt", ".cmake", ".md", ".py", ".sh"}


def fail(message):
    print(f"apply.py: {message}", file=sys.stderr)
    sys.exit(1)


def git(*args):
    subprocess.run(["git", *args], check=True)


def move_map():
    """old path under src/ -> new path, for every file moved singly."""
    moves = {}
    for folder, rooms in ROOMS.items():
        for room, names in rooms.items():
            for name in names:
                moves[f"{folder}/{name}"] = f"{folder}/{room}/{name}"
    return moves


def check_preconditions(root):
    if (root / "src/platform/files/core").exists():
        print("apply.py: already restructured (src/platform/files/core exists); nothing to do")
        sys.exit(0)
    if subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"],
                      capture_output=True, text=True, check=True).stdout.strip():
        fail("the checkout has uncommitted changes; commit or stash them first")
    unknown, missing = [], []
    for folder, rooms in ROOMS.items():
        named = set(STAYS[folder]).union(*map(set, rooms.values()))
        present = {p.name for p in (root / "src" / folder).iterdir() if p.is_file()}
        unknown += [f"src/{folder}/{n}" for n in sorted(present - named)]
        missing += [f"src/{folder}/{n}" for n in sorted(named - present)]
    if unknown or missing:
        for path in unknown:
            print(f"  not in the table: {path}", file=sys.stderr)
        for path in missing:
            print(f"  in the table but not in the tree: {path}", file=sys.stderr)
        fail("extend (or mend) ROOMS / STAYS at the top of this script, then run it again")
    for path, base in BASE_SHA256.items():
        now = hashlib.sha256((root / path).read_bytes()).hexdigest()
        if now != base:
            fail(f"{path} changed since scripts/restructure/{TEMPLATES[path]} was made from it: "
                 f"carry the change into the template, set BASE_SHA256[{path!r}] = {now!r}, "
                 "run again")


def split_declarations(root):
    """KeyKind .. FileOptions of keyed_file.h -> platform/files/declaration.h (moved on)."""
    facade = root / "src/platform/files/keyed_file.h"
    text = facade.read_text(encoding="utf-8")
    start, end = DECLARATION_START.search(text), DECLARATION_END.search(text)
    if not start or not end:
        fail("keyed_file.h: cannot find the declaration types (enum class KeyKind ... "
             "struct FileOptions {...};)")
    body = text[start.start():end.end()]
    header = ("// The declaration of a keyed file: its record, its memo, its keys, and the options\n"
              "// it is opened with. What every part of the file manager is made for, below the\n"
              "// KeyedFile that works on it.\n"
              "#pragma once\n\n#include <cstdint>\n#include <string>\n#include <vector>\n\n"
              "#include \"platform/files/file_system.h\"\n\n"
              "namespace zentory::files {\n\n" + body + "\n}  // namespace zentory::files\n")
    (root / "src/platform/files/declaration.h").write_text(header, encoding="utf-8")
    text = text[:start.start()] + text[end.end():].lstrip("\n")
    text = text.replace('#include "platform/files/file_names.h"\n',
                        '#include "platform/files/declaration.h"\n'
                        '#include "platform/files/file_names.h"\n', 1)
    facade.write_text(text, encoding="utf-8")
    git("add", "src/platform/files/declaration.h")
    # The lower headers wanted the declarations, not the facade.
    for name in ROOMS["platform/files"]:
        if name == "facade":
            continue
        for file in ROOMS["platform/files"][name]:
            path = root / "src/platform/files" / file
            old = path.read_text(encoding="utf-8")
            new = old.replace('#include "platform/files/keyed_file.h"',
                              '#include "platform/files/declaration.h"')
            if new != old:
                path.write_text(new, encoding="utf-8")


def text_files(root):
    for top in ("src", "tests", "bench", "cmake", "docs", "scripts"):
        for path in (root / top).rglob("*"):
            if path.is_file() and (path.suffix in TEXT_SUFFIXES or path.name == "CMakeLists.txt") \
                    and HERE not in path.parents:
                yield path
    for name in ("README.md", "test.sh", "CMakeLists.txt"):
        if (root / name).is_file():
            yield root / name


def rewrite_paths(root, moves):
    """Every path naming a moved file or folder, in includes, CMake, docs and scripts."""
    files = sorted(moves, key=len, reverse=True)
    file_re = re.compile(r"(?<![\w./])(" + "|".join(map(re.escape, files)) + r")(?![\w.])")
    folder_re = re.compile(r"(?<![\w.])(" + "|".join(map(re.escape, FOLDER_MOVES)) + r")(?=/|\b)(?!\w)")
    changed = []
    for path in text_files(root):
        old = path.read_text(encoding="latin-1")
        new = file_re.sub(lambda m: moves[m.group(1)], old)
        new = folder_re.sub(lambda m: FOLDER_MOVES[m.group(1)], new)
        if new != old:
            path.write_text(new, encoding="latin-1")
            changed.append(path)
    return changed


def declared_names(headers):
    """Names declared at namespace scope in `headers` (functions, types, constants)."""
    names = set()
    for header in headers:
        for line in header.read_text(encoding="latin-1").splitlines():
            if not line or line[0] in " \t#/}" or line.startswith(("namespace", "using namespace")):
                continue
            m = re.match(r"(?:struct|class|enum class|enum|using)\s+(\w+)", line)
            if m:
                names.add(m.group(1))
                continue
            m = re.search(r"(\w+)\s*(?:\(|\[|=|;|\{)", line)
            if m and m.group(1) not in ("operator", "const", "int", "bool", "void"):
                names.add(m.group(1))
    return names


def sources(root, folder=None):
    tops = [root / "src" / folder] if folder else [root / "src", root / "tests", root / "bench"]
    for top in tops:
        for path in sorted(top.rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                if folder and path.parent != top:
                    continue
                yield path


def rename_namespaces(root):
    changed = set()

    def edit(path, fn):
        old = path.read_text(encoding="latin-1")
        new = fn(old)
        if new != old:
            path.write_text(new, encoding="latin-1")
            changed.add(path)

    for folder, (was, now) in NAMESPACES.items():
        own = list(sources(root, folder))
        own_names = declared_names(p for p in own if p.suffix == ".h")
        # What the folder used unqualified from the namespace it shared.
        below = [p for p in sources(root) if p.suffix == ".h"
                 and re.search(rf"^namespace zentory::{was}\s*\{{", p.read_text(encoding="latin-1"), re.M)
                 and p not in own]
        below_types = set()
        for header in below:
            for m in re.finditer(r"^(?:struct|class|enum class|using)\s+(\w+)",
                                 header.read_text(encoding="latin-1"), re.M):
                if m.group(1) != "namespace":
                    below_types.add(m.group(1))
        for path in own:
            def fix(text, path=path):
                text = re.sub(rf"^namespace zentory::{was}(\s*\{{|::)", rf"namespace zentory::{now}\1",
                              text, flags=re.M)
                text = re.sub(rf"^\}}  // namespace zentory::{was}\b", f"}}  // namespace zentory::{now}",
                              text, flags=re.M)
                if path.suffix == ".cpp":
                    text = re.sub(rf"^(namespace zentory::{now} \{{\n)", rf"\1\nusing namespace {was};\n",
                                  text, count=1, flags=re.M)
                else:
                    for name in sorted(below_types - own_names):
                        text = re.sub(rf"(?<![\w:]){name}\b(?=[\s&*<>,)])", f"{was}::{name}", text)
                return text
            edit(path, fix)
        # Its users: qualified names, and the using-directives beside the old one.
        include_re = re.compile(rf'#include "{folder}/')
        for path in sources(root):
            if path in own:
                continue

            def users(text):
                if own_names:
                    text = re.sub(rf"\b{was}::({'|'.join(sorted(own_names))})\b", rf"{now}::\1", text)
                if include_re.search(text):
                    text = re.sub(rf"^(\s*)using namespace (zentory::)?{was};(.*)\n",
                                  rf"\g<0>\1using namespace \g<2>{now};\n", text, flags=re.M)
                    # Code (tests mostly) in the old shared namespace saw the folder's
                    # names unqualified.
                    text = re.sub(rf"^(namespace zentory::{was}(::\w+)* \{{\n)",
                                  rf"\1\nusing namespace zentory::{now};\n", text, count=1,
                                  flags=re.M)
                return text
            edit(path, users)
    # The screen engine's namespace after its folder.
    was, now = ENGINE_NAMESPACE
    for path in sources(root):
        edit(path, lambda t: re.sub(rf"(?<![\w]){was}::", f"{now}::",
                                    re.sub(rf"\bnamespace zentory::{was}\b", f"namespace zentory::{now}",
                                           re.sub(rf"using namespace (zentory::)?{was};",
                                                  rf"using namespace \g<1>{now};",
                                                  re.sub(rf"= (zentory::)?{was}::", rf"= \g<1>{now}::", t)))))
        edit(path, lambda t: re.sub(rf"^(namespace zentory::inventory_screens \{{\n\nusing namespace) {was};",
                                    rf"\1 {now};", t, flags=re.M))
        if path.parent.name == "inventory_screens" and path.suffix == ".h":
            edit(path, lambda t: re.sub(rf"(?<![\w:]){was}::", f"{now}::", t))
    # The records declared FileOptions into the file manager's namespace, to avoid the
    # facade's header; the declarations have one of their own now.
    files_h = root / "src/records/files.h"
    edit(files_h, lambda t: re.sub(
        r"namespace zentory::files \{\nstruct FileOptions;\n\}\n\n", "", t).replace(
        '#include "platform/files/', '#include "platform/files/core/declaration.h"\n'
        '#include "platform/files/', 1) if "struct FileOptions;" in t else t)
    return changed


def rewrite_cmake(root):
    path = root / "src/CMakeLists.txt"
    text = path.read_text(encoding="utf-8")
    for old, new in CMAKE_DIRS.items():
        text = re.sub(rf"(zentory_layer\(\w+ DIR ){re.escape(old)}(?=\s)", lambda m: m.group(1) + " ".join(new),
                      text)
    path.write_text(text, encoding="utf-8")
    # The fuzz build compiles the whole file manager, now in rooms.
    fuzz = root / "tests/platform/files/fuzz/CMakeLists.txt"
    if fuzz.exists():
        fuzz.write_text(fuzz.read_text(encoding="utf-8").replace(
            "file(GLOB manager CONFIGURE_DEPENDS ${ZENTORY_SOURCE_DIR}/src/platform/files/*.cpp)",
            "file(GLOB_RECURSE manager CONFIGURE_DEPENDS ${ZENTORY_SOURCE_DIR}/src/platform/files/*.cpp)"),
            encoding="utf-8")


def format_changed_lines(before):
    """clang-format on the lines this script changed only (include order, long lines)."""
    for path, old in before.items():
        new = path.read_text(encoding="latin-1")
        if new == old:
            continue
        matcher = difflib.SequenceMatcher(None, old.splitlines(), new.splitlines(), autojunk=False)
        lines = [f"--lines={j1 + 1}:{max(j1 + 1, j2)}"
                 for tag, _, _, j1, j2 in matcher.get_opcodes() if tag != "equal" and j2 > j1]
        if lines:
            subprocess.run(["clang-format", "-i", *lines, str(path)], check=True)


def main():
    root = pathlib.Path.cwd()
    if not (root / "src").is_dir() or not (root / ".git").exists():
        fail("run at the top of a checkout")
    check_preconditions(root)
    moves = move_map()
    split_declarations(root)
    moves["platform/files/declaration.h"] = "platform/files/core/declaration.h"
    by_room = {}
    for old, new in sorted(moves.items()):
        by_room.setdefault(str(pathlib.PurePosixPath(new).parent), []).append(f"src/{old}")
    for room, olds in sorted(by_room.items()):
        (root / "src" / room).mkdir(parents=True, exist_ok=True)
        git("mv", *olds, f"src/{room}/")
    for old, new in FOLDER_MOVES.items():
        for top in ("src", "tests"):
            if (root / top / old).exists():
                git("mv", f"{top}/{old}", f"{top}/{new}")
    before = {p: p.read_text(encoding="latin-1") for p in sources(root)}
    rewrite_paths(root, moves)
    rename_namespaces(root)
    rewrite_cmake(root)
    for path, template in TEMPLATES.items():
        shutil.copyfile(HERE / template, root / path)
    if shutil.which("clang-format"):
        format_changed_lines(before)
    git("add", "-A", "src", "tests", "bench", "docs", "scripts", "cmake")
    subprocess.run(["git", "status", "--short"], check=True)
    print("apply.py: done; build, run ctest, then commit the result")


if __name__ == "__main__":
    main()
