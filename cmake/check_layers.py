#!/usr/bin/env python3
"""Checks the includes of the libraries' sources against the map the build
writes (build/layers.map, made by drx_layer_check in cmake/drx.cmake).

A library may include its own files and the files of the libraries it uses,
directly or through them. An include of another library's file, or of a file
of the tree that no library holds, is refused with the includer's path and
line; so is a circle of libraries. Includes are resolved as the compiler does: the includer's folder
first, then the include folders in their order; what none of them holds (the
system's and Qt's headers, moc output) is not checked.

With --archives (the built libraries, build/layers.archives), the symbols
each library's archive leaves undefined are checked as well: one defined by a
library it does not use (a call upward through a declaration of its own, not
an include) is refused too.

Usage: check_layers.py <layers.map> [--stamp <file>] [--archives <file>]
(exit 1 on a refusal)
"""

import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]')


class Map:
    def __init__(self):
        self.root = ""
        self.include_dirs = []
        self.uses = {}  # library -> declared libraries and external targets
        self.dirs = {}  # library -> folders (relative to the root)
        self.owner = {}  # file -> library


def read_map(path):
    layers = Map()
    with open(path, encoding="utf-8") as source:
        for line in source:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "root":
                layers.root = cells[1]
            elif cells[0] == "include":
                layers.include_dirs.append(cells[1])
            elif cells[0] == "library":
                name = cells[1]
                layers.uses[name] = [u for u in cells[2].split(";") if u]
                layers.dirs[name] = [d for d in cells[3].split(";") if d]
            elif cells[0] == "file":
                layers.owner[os.path.normpath(cells[2])] = cells[1]
    return layers


def owner_of(layers, path):
    """The library of a file: the one that lists it, else the one whose folder
    holds it most closely (files no glob takes, such as .inc), else None."""
    if path in layers.owner:
        return layers.owner[path]
    best, length = None, -1
    for name, dirs in layers.dirs.items():
        for folder in dirs:
            prefix = os.path.join(layers.root, folder) + os.sep
            if path.startswith(prefix) and len(prefix) > length:
                best, length = name, len(prefix)
    return best


def closures(layers):
    """What each library may include, and the circles of the declarations."""
    problems = []
    allowed = {}
    state = {}

    def visit(name, trail):
        if state.get(name) == "done":
            return allowed[name]
        if state.get(name) == "open":
            circle = trail[trail.index(name):] + [name]
            problems.append("circle of libraries: " + " -> ".join(circle))
            return set()
        state[name] = "open"
        reach = {name}
        for used in layers.uses[name]:
            if used in layers.uses:
                reach |= visit(used, trail + [name])
        state[name] = "done"
        allowed[name] = reach
        return reach

    for name in layers.uses:
        visit(name, [])
    return allowed, problems


def resolve(layers, includer, name):
    for folder in [os.path.dirname(includer)] + layers.include_dirs:
        candidate = os.path.normpath(os.path.join(folder, name))
        if candidate in layers.owner or os.path.isfile(candidate):
            return candidate
    return None


def check(layers):
    allowed, problems = closures(layers)
    in_tree = os.path.join(layers.root, "")
    for path, library in sorted(layers.owner.items()):
        # Generated sources are made by the project's own generators.
        if not path.startswith(in_tree) or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.read().split("\n")
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = resolve(layers, path, match.group(1))
            if target is None:
                continue
            other = owner_of(layers, target)
            where = "%s:%d: " % (os.path.relpath(path, layers.root), number)
            if other is None:
                if target.startswith(in_tree):
                    problems.append(where + "includes %s, which no library holds" % match.group(1))
                continue
            if other not in allowed.get(library, {library}):
                uses = ", ".join(layers.uses[library]) or "nothing"
                problems.append(where + "%s includes %s of %s, which it does not use (it uses %s)"
                                % (library, match.group(1), other, uses))
    return problems


def symbols(archive, defined):
    """The global symbols an archive defines (defined) or leaves undefined."""
    flags = ["--defined-only"] if defined else ["--undefined-only"]
    listing = subprocess.run(["nm", "-g", "-P"] + flags + [archive], check=True, capture_output=True,
                             text=True).stdout
    found = set()
    for line in listing.splitlines():
        cells = line.split()
        # Archive member headers end with ":"; type information is made anywhere.
        if len(cells) >= 2 and not cells[0].endswith(":") and not cells[0].startswith(("_ZTI", "_ZTS", "_ZTV")):
            if not defined or cells[1] not in "Uw":
                found.add(cells[0])
    return found


def check_symbols(layers, archives_path):
    allowed, problems = closures(layers)
    archives = {}
    with open(archives_path, encoding="utf-8") as source:
        for line in source:
            name, path = line.rstrip("\n").split("\t")
            archives[name] = path
    defined = {name: symbols(path, True) for name, path in archives.items()}
    for name, path in sorted(archives.items()):
        for symbol in sorted(symbols(path, False)):
            owners = [other for other, names in defined.items() if symbol in names]
            if owners and not any(other in allowed.get(name, {name}) for other in owners):
                problems.append("%s needs %s from %s, which it does not use" % (name, symbol, ", ".join(owners)))
    return problems


def main(argv):
    args = argv[2:]
    options = dict(zip(args[0::2], args[1::2]))
    if len(argv) < 2 or len(args) % 2 or set(options) - {"--stamp", "--archives"}:
        sys.stderr.write("usage: check_layers.py <layers.map> [--stamp <file>] [--archives <file>]\n")
        return 2
    layers = read_map(argv[1])
    problems = check(layers)
    if "--archives" in options:
        problems += check_symbols(layers, options["--archives"])
    for problem in problems:
        sys.stderr.write("layers: " + problem + "\n")
    if problems:
        sys.stderr.write("layers: %d include(s) or declaration(s) break the library layers "
                         "(the map is in README.md, the declarations in cmake/device/CMakeLists.txt)\n"
                         % len(problems))
        return 1
    if "--stamp" in options:
        with open(options["--stamp"], "w", encoding="utf-8") as stamp:
            stamp.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
