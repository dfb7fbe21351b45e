#!/usr/bin/env python3
"""Checks the #include lines of src/ against the layers of docs/architecture.md.

  check_layers.py [--root DIR] [--graph]

Reads the layer table of docs/architecture.md (folder, namespace, what it holds, what it
builds on), every "..." #include of src/ and every namespace its files open. Fails, naming
each offence, when
  - a folder of src/ is not in the table, or the table names a folder that is not there;
  - the table itself has a circle (a folder building on itself through others);
  - a file includes a header of a folder its own folder does not build on, directly or
    through the folders it builds on (files directly in src/ may include anything);
  - two folders include each other, directly or through others;
  - a folder holds more than 30 source files directly;
  - a header includes itself through other headers;
  - the table's namespace of a folder is not the one its path names: zentory:: and the
    path with / as ::, a folder without a namespace (platform) giving none to its rooms
    (platform/files -> zentory::files, platform/files/log -> zentory::files::log);
  - a file opens a namespace zentory::X other than its folder's or one nested in it
    (detail, for one), or one nested in its folder's that is another folder's.
A room (a sub-folder) stands on the files of the folders enclosing it without naming them:
its includes of them are allowed and are not counted as a folder including another.
--graph prints the include graph between folders (folder -> folders it includes).
"""
import argparse
import pathlib
import re
import sys

ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|([^|]*)\|[^|]*\|(.*)\|\s*$")
NAMESPACE = re.compile(r"^\s*namespace\s+zentory::([\w:]+)\s*\{")
MOST_FILES = 30
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(doc):
    """folder -> the folders it builds on, and folder -> its namespace (None: none)."""
    layers, namespaces = {}, {}
    for line in doc.read_text(encoding="utf-8").splitlines():
        m = ROW.match(line)
        if m and m.group(1) != "Folder":
            layers[m.group(1)] = re.findall(r"`([^`]+)`", m.group(3))
            named = re.findall(r"`([^`]+)`", m.group(2))
            namespaces[m.group(1)] = named[0] if named else None
    return layers, namespaces


def path_namespace(folder, namespaces):
    """zentory::<path with / as ::>, a folder of no namespace naming none of its rooms."""
    parts = folder.split("/")
    named = [p for i, p in enumerate(parts)
             if i == len(parts) - 1 or namespaces.get("/".join(parts[:i + 1])) is not None]
    return "::".join(named)


def namespace_problems(src, namespaces):
    """Table namespaces not named after their path; files opening another folder's."""
    problems = []
    for folder, name in sorted(namespaces.items()):
        if name is not None and name != path_namespace(folder, namespaces):
            problems.append(f"docs/architecture.md gives {folder} the namespace zentory::{name}, "
                            f"not zentory::{path_namespace(folder, namespaces)}")
    owned = {name: folder for folder, name in namespaces.items() if name is not None}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.parent.relative_to(src).as_posix()
        own = namespaces.get(folder)
        if folder == "." or folder not in namespaces:
            continue
        lines = path.read_text(encoding="latin-1").splitlines()
        for number, line in enumerate(lines, 1):
            m = NAMESPACE.match(line)
            if not m:
                continue
            name = m.group(1)
            # the deepest folder whose namespace holds this one
            holder = max((n for n in owned if name == n or name.startswith(n + "::")),
                         key=len, default=None)
            if own is None or holder != own:
                problems.append(f"src/{path.relative_to(src)}:{number}: {folder} declares into "
                                f"zentory::{name}, not its own "
                                f"{'(none)' if own is None else 'zentory::' + own}")
    return problems


def header_circles(src):
    """Headers that include themselves through others."""
    includes = {}
    for path in sorted(src.rglob("*.h")):
        names = []
        for line in path.read_text(encoding="latin-1").splitlines():
            m = INCLUDE.match(line)
            if m and (src / m.group(1)).is_file():
                names.append(m.group(1))
        includes[path.relative_to(src).as_posix()] = names
    problems, reported = [], set()
    for header in sorted(includes):
        path = circle_through(includes, header)
        if path and frozenset(path) not in reported:
            reported.add(frozenset(path))
            problems.append("headers include each other: " + " -> ".join(path))
    return problems


def encloses(outer, folder):
    return folder.startswith(outer + "/")


def builds_on(layers, folder):
    """The folders `folder` builds on directly. A room builds on the folders enclosing it
    and on what they build on outside themselves (not on their other rooms)."""
    below = list(layers.get(folder, []))
    outer = folder
    while "/" in outer:
        outer = outer.rsplit("/", 1)[0]
        below += [outer] + [b for b in layers.get(outer, []) if not encloses(outer, b)]
    return below


def reachable(layers, start):
    """Every folder `start` builds on, through any depth."""
    seen, todo = set(), builds_on(layers, start)
    while todo:
        folder = todo.pop()
        if folder not in seen:
            seen.add(folder)
            todo.extend(builds_on(layers, folder))
    return seen


def circle_through(graph, start):
    """A path start -> ... -> start in `graph`, or None."""
    stack, seen = [(start, [start])], set()
    while stack:
        node, path = stack.pop()
        for nxt in sorted(graph.get(node, ())):
            if nxt == start:
                return path + [start]
            if nxt not in seen:
                seen.add(nxt)
                stack.append((nxt, path + [nxt]))
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent,
                        type=pathlib.Path)
    parser.add_argument("--graph", action="store_true")
    args = parser.parse_args()
    src = args.root / "src"
    layers, namespaces = read_layers(args.root / "docs" / "architecture.md")
    problems = []

    folders = {p.relative_to(src).as_posix() for p in src.rglob("*") if p.is_dir()}
    for folder in sorted(folders - layers.keys()):
        problems.append(f"src/{folder} is not in docs/architecture.md")
    for folder in sorted(layers.keys() - folders):
        problems.append(f"docs/architecture.md names {folder}, which src/ does not have")
    for folder, below in layers.items():
        for b in below:
            if b not in layers:
                problems.append(f"{folder} builds on {b}, which the table does not have")
    for folder in sorted(layers):
        path = circle_through(layers, folder)
        if path:
            problems.append("the table builds in a circle: " + " -> ".join(path))
            break

    for folder in sorted(folders):
        count = sum(1 for p in (src / folder).iterdir()
                    if p.is_file() and p.suffix in (".h", ".cpp"))
        if count > MOST_FILES:
            problems.append(f"src/{folder} holds {count} source files directly (at most "
                            f"{MOST_FILES}): group them into rooms")
    problems += namespace_problems(src, namespaces)
    problems += header_circles(src)

    graph = {}  # folder -> folders its files include
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.parent.relative_to(src).as_posix()
        lines = path.read_text(encoding="latin-1").splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m or "/" not in m.group(1):
                continue
            target = m.group(1).rsplit("/", 1)[0]
            if target == folder or not (src / target).is_dir() or encloses(target, folder):
                continue  # a room stands on its layer's own files
            graph.setdefault(folder, set()).add(target)
            if folder == ".":
                continue  # src/main.cpp: the executable, on top of every layer
            if folder in layers and target not in reachable(layers, folder):
                problems.append(f"src/{path.relative_to(src)}:{number}: {folder} includes "
                                f"{m.group(1)}, but {folder} does not build on {target}")

    reported = set()
    for folder in sorted(graph):
        if folder == ".":
            continue
        path = circle_through({k: v for k, v in graph.items() if k != "."}, folder)
        if path and frozenset(path) not in reported:
            reported.add(frozenset(path))
            problems.append("folders include each other: " + " -> ".join(path))

    if args.graph:
        for folder in sorted(graph):
            print(f"{folder} -> {' '.join(sorted(graph[folder]))}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} problem(s) with the layers of src/", file=sys.stderr)
        return 1
    if not args.graph:
        print(f"the includes of src/ keep to the {len(layers)} folders of docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
