#!/usr/bin/env python3
"""Checks the include graph against the project's layers.

Each top-level folder is a library; a file may include only its own folder and
the folders its library links (the table below mirrors the CMake link lines).
Qt may appear only in window code, and window code (the windows of data/ and
maintenance/ too) belongs to the ui layer, so plain code never reaches it. Prints every wrong include and exits 1 when
there is one; also refuses any cycle between folders, should the table ever
allow one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# folder -> the folders it may include besides itself
ALLOWED = {
    "tones": set(),
    "platform": set(),
    "lockprobe": set(),
    "engine": {"platform", "tones"},
    "station": {"engine", "platform", "tones"},
    "data": set(),
    "settings": {"data", "station", "engine", "platform", "tones"},
    "maintenance": {"data", "settings", "station", "engine", "platform", "tones"},
    "ui": {"data", "settings", "station", "engine", "platform", "tones", "maintenance"},
    "app": {"ui", "data", "settings", "station", "engine", "platform", "tones", "maintenance"},
}
SOURCES = ("*.h", "*.cpp")
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<Q", re.M)
WINDOW_FILE = re.compile(r"_(window|form|dialog)\.(h|cpp)$")


def may_use_qt(path: pathlib.Path) -> bool:
    rel = path.relative_to(ROOT)
    top = rel.parts[0]
    if top == "ui":
        return not is_plain_rules(rel)
    if top in ("data", "maintenance"):
        return bool(WINDOW_FILE.search(rel.name))
    return str(rel) == "app/radio_main.cpp"


def is_plain_rules(rel: pathlib.PurePath) -> bool:
    # The windows' rules form a Qt-free library; its sources are listed in ui/CMakeLists.txt.
    return str(rel.with_suffix("")) in RULES


def rules_library() -> set:
    text = (ROOT / "ui" / "CMakeLists.txt").read_text()
    block = re.search(r"add_library\(sonarch_ui_rules STATIC(.*?)\)", text, re.S)
    names = re.findall(r"([\w/]+)\.cpp", block.group(1)) if block else []
    return {"ui/" + n for n in names}


RULES = rules_library()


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


def main() -> int:
    problems = []
    graph = {}
    for folder in ALLOWED:
        base = ROOT / folder
        if not base.is_dir():
            continue
        for pattern in SOURCES:
            for path in sorted(base.rglob(pattern)):
                text = path.read_text(errors="replace")
                rel = path.relative_to(ROOT)
                window = may_use_qt(path)
                layer = "ui" if window and folder in ("data", "maintenance") else folder
                for target in LOCAL_INCLUDE.findall(text):
                    if target == folder or target not in ALLOWED:
                        continue
                    graph.setdefault(layer, set()).add(target)
                    if target not in ALLOWED[layer]:
                        problems.append(f"{rel}: includes {target}/, which {layer}/ may not use")
                if QT_INCLUDE.search(text) and not window:
                    problems.append(f"{rel}: includes Qt outside window code")
    cycle = find_cycle(graph)
    if cycle:
        problems.append("folders include each other: " + " -> ".join(cycle))
    for line in problems:
        print(line)
    if problems:
        print(f"check_includes: {len(problems)} wrong include(s)")
        return 1
    print("check_includes: the include graph follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
