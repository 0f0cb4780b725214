#!/usr/bin/env python3
"""Checks the include graph against the layers that CMake builds.

The rules are read from the CMakeLists.txt files, never written here: every
top-level folder that defines a library is a layer, and a source file may
include its own folder and the folders of the targets it sees through the link
lines of the targets that build it (as CMake passes usage on: what they link,
and what those link publicly). Qt may appear only in files built by a target
that sees Qt. Both spellings of an include count, "folder/..." and
<folder/...>, and a relative "../..." include counts for the folder it lands in.

The compiler refuses most wrong-way includes by itself (each library exports
only its own folder); this check also sees the relative includes it cannot,
and runs before anything is configured. Prints every wrong include and exits 1
when there is one; also refuses any cycle between folders.

    check_includes.py [--root DIR]
"""
import argparse
import os
import pathlib
import re
import sys
from collections import defaultdict

HEADERS_AND_SOURCES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LIBRARY_OPTIONS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL"}
EXECUTABLE_OPTIONS = {"WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL"}
SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE"}
QT = "Qt"
COMMAND_NAME = re.compile(r"(\w+)\s*\(")
QUOTED_REST = re.compile(r'(?:[^"\\]|\\.)*"', re.S)


def cmake_commands(text):
    """Yields (command, arguments) of a CMake file; quoted arguments unquoted."""
    pos, end = 0, len(text)
    while pos < end:
        char = text[pos]
        if char == "#":
            pos = text.find("\n", pos)
            pos = end if pos < 0 else pos
            continue
        name = COMMAND_NAME.match(text, pos)
        if not name:
            pos += 1
            continue
        pos, depth, args, word = name.end(), 1, [], ""
        while pos < end and depth:
            char = text[pos]
            if char == '"':
                close = QUOTED_REST.match(text, pos + 1)
                word += text[pos + 1 : close.end() - 1]
                pos = close.end()
                continue
            if char == "#":
                pos = text.find("\n", pos)
                pos = end if pos < 0 else pos
                continue
            if char == "(":
                depth += 1
            elif char == ")":
                depth -= 1
            if char.isspace() or char in "()":
                if word:
                    args.append(word)
                word = ""
            else:
                word += char
            pos += 1
        yield name.group(1).lower(), args


class Build:
    """The targets of the layer folders: their folder, sources and link lines."""

    def __init__(self, root: pathlib.Path):
        self.root = root
        self.folder = {}  # target -> top-level folder that defines it
        self.layers = set()  # the folders that define a library
        self.sources = defaultdict(set)  # target -> source paths relative to root
        self.links = defaultdict(list)  # target -> [(item, passed on to its users)]
        top = (root / "CMakeLists.txt").read_text()
        added = [args[0] for cmd, args in cmake_commands(top) if cmd == "add_subdirectory"]
        for folder in added:
            for listfile in sorted((root / folder).rglob("CMakeLists.txt")):
                self.read(listfile)
        self.layers = sorted(self.layers)

    def read(self, listfile: pathlib.Path):
        here = listfile.parent.relative_to(self.root)
        for cmd, args in cmake_commands(listfile.read_text()):
            if not args:
                continue
            target, rest = args[0], args[1:]
            if "$" in target:
                continue  # made by a function of the tests or benchmarks
            if cmd in ("add_library", "add_executable"):
                if "IMPORTED" in rest or "ALIAS" in rest:
                    continue
                self.folder[target] = here.parts[0]
                if cmd == "add_library":
                    self.layers.add(here.parts[0])
                skip = LIBRARY_OPTIONS if cmd == "add_library" else EXECUTABLE_OPTIONS
                self.add_sources(target, here, [a for a in rest if a not in skip])
            elif cmd == "target_sources":
                self.add_sources(target, here, [a for a in rest if a not in SCOPES])
            elif cmd == "target_link_libraries":
                public = True  # the plain signature passes links on
                for item in rest:
                    if item in SCOPES:
                        public = item != "PRIVATE"
                    else:
                        self.links[target].append((item, public))

    def add_sources(self, target, here, names):
        for name in names:
            if "$" not in name and name.endswith(HEADERS_AND_SOURCES):
                self.sources[target].add(pathlib.PurePosixPath(here, name).as_posix())

    def passed_on(self, target, seen):
        """What the users of target see of it: itself and its public links, deeply."""
        if target in seen:
            return seen
        seen.add(target)
        for item, public in self.links.get(target, ()):
            if public and item in self.folder:
                self.passed_on(item, seen)
        return seen

    def sees(self, target):
        """The targets whose folders target may include, and QT when it sees Qt."""
        seen = {target}
        for item, _ in self.links.get(target, ()):
            if item in self.folder:
                seen |= self.passed_on(item, set())
        if any(self.links_qt(t) for t in seen):
            seen.add(QT)
        return seen

    def links_qt(self, target):
        return any(item.startswith(("Qt6::", "Qt::")) for item, _ in self.links.get(target, ()))


class Rules:
    """Which folders, and whether Qt, each file of the layers may include."""

    def __init__(self, build: Build):
        self.build = build
        self.built_by = defaultdict(set)  # source path -> targets that compile it
        self.under = defaultdict(set)  # folder path -> targets with sources in or below it
        for target, paths in build.sources.items():
            for path in paths:
                self.built_by[path].add(target)
                for folder in pathlib.PurePosixPath(path).parents:
                    self.under[str(folder)].add(target)
        self.seen = {t: build.sees(t) for t in build.folder}

    def targets_of(self, rel: pathlib.PurePosixPath):
        """The targets a file is compiled by; a header counts with its source file,
        or else with every target built from its folder (or the nearest above)."""
        direct = self.built_by.get(rel.as_posix()) or self.built_by.get(rel.with_suffix(".cpp").as_posix())
        if direct or rel.suffix == ".cpp":
            return direct or set()
        for folder in list(rel.parents)[:-1]:  # up to the top-level folder
            if self.under.get(str(folder)):
                return self.under[str(folder)]
        return set()

    def allowed(self, targets):
        seen = set().union(*(self.seen[t] for t in targets))
        folders = {self.build.folder[t] for t in seen if t != QT}
        return folders, QT in seen


def included_folder(root, rel, quote, name):
    """The top-level folder an include reaches, as the compiler finds it: quoted
    includes look beside the including file first."""
    if quote == '"':
        beside = pathlib.PurePosixPath(os.path.normpath(rel.parent / name))
        if name.startswith("../") or (root / beside).exists():
            return beside.parts[0] if beside.parts and beside.parts[0] != ".." else ".."
    return name.split("/")[0] if "/" in name else None


def find_cycle(graph):
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail + [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [node])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root: pathlib.Path):
    build = Build(root)
    rules = Rules(build)
    problems, graph = [], defaultdict(set)
    for folder in build.layers:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in HEADERS_AND_SOURCES:
                continue
            rel = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            targets = rules.targets_of(rel)
            if not targets:
                problems.append(f"{rel}: no target of the CMake files builds it")
                continue
            folders, qt = rules.allowed(targets)
            built_by = ", ".join(sorted(targets))
            for quote, name in INCLUDE.findall(path.read_text(errors="replace")):
                if quote == "<" and name.startswith("Q") and not qt:
                    problems.append(f"{rel}: includes <{name}>, but {built_by} links no Qt")
                    continue
                reached = included_folder(root, rel, quote, name)
                if reached is None or reached == folder:
                    continue
                if reached not in build.layers:
                    if name.startswith("../"):
                        problems.append(f'{rel}: includes "{name}", outside the libraries')
                    continue
                graph[folder].add(reached)
                if reached not in folders:
                    problems.append(f"{rel}: includes {name}, but {built_by} links nothing of {reached}/")
    cycle = find_cycle(graph)
    if cycle:
        problems.append("folders include each other: " + " -> ".join(cycle))
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    problems = check(parser.parse_args().root)
    for line in problems:
        print(line)
    if problems:
        print(f"check_includes: {len(problems)} problem(s)")
        return 1
    print("check_includes: the include graph follows the CMake link lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
