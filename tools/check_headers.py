#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One header per unit: every header x.h declares only what x.cpp beside it
defines, so that an #include "x.h" leads to the code behind it.

A platform seam's header x.h has one unit for each system in the folders
beside it, posix/x.cpp and windows/x.cpp: each of them must define every
declaration, but for those that x.cpp, where there is one, defines for
every system.

A header with no .cpp beside it may only hold what needs none (types,
constants, tables, inline and constexpr functions). A function or extern
variable declared in x.h but defined in y.cpp, or defined nowhere, is
reported with both places. Every #include "..." must also name a file of the
tree (beside the including file, or from the tree's top).

Usage: tools/check_headers.py [--root DIR] [FOLDER...]
  FOLDER...   the headers to check (default: all); definitions are looked
              for in the whole tree
  --root DIR  the tree (default: the one this script is in); in a git
              checkout its files are those git knows and does not ignore
Exit code 0 when every header passes, 1 with one line per fault otherwise,
2 when Universal Ctags, which finds the declarations, is missing."""

import json
import os
import re
import shutil
import subprocess
import sys

SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Prototypes that need no definition: deleted or defaulted members, friends,
# and the static_asserts that the parser takes for prototypes.
# The folders of a platform seam's units, one for each system.
PLATFORM_FOLDERS = ("posix", "windows")
NO_DEFINITION = re.compile(r"=\s*(delete|default)\b|\bfriend\b|\bstatic_assert\b")


def tree_files(root):
    """The tree's C++ files, as paths from its top."""
    if os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git")):
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True,
            capture_output=True,
            text=True,
        ).stdout.splitlines()
    else:
        listed = [
            os.path.relpath(os.path.join(folder, name), root)
            for folder, _, names in os.walk(root)
            for name in names
        ]
    return sorted(
        f for f in listed if f.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(root, f))
    )


def find_ctags():
    for name in ("ctags-universal", "universal-ctags", "ctags"):
        path = shutil.which(name)
        if path is None:
            continue
        version = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
        if "Universal Ctags" in version:
            return path
    return None


def tags(ctags, root, files):
    """The function, prototype, variable and extern tags of the files."""
    run = subprocess.run(
        [ctags, "--output-format=json", "--languages=C++", "--map-C++=+.h",
         "--kinds-C++=fpvx", "--fields=+nKsZS", "-L", "-", "-f", "-"],
        input="\n".join(files),
        cwd=root,
        check=True,
        capture_output=True,
        text=True,
    )
    return [json.loads(line) for line in run.stdout.splitlines() if line.startswith("{")]


def file_local(tag):
    # An anonymous namespace, or a local class inside a function.
    return "__anon" in tag.get("scope", "") or tag.get("scopeKind") == "function"


def needs_definition(tag):
    if tag["kind"] == "prototype":
        return not NO_DEFINITION.search(tag.get("pattern", ""))
    return tag["kind"] == "externvar"


def include_faults(root, files):
    faults = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                beside = os.path.join(root, os.path.dirname(path), name)
                if not os.path.isfile(beside) and not os.path.isfile(os.path.join(root, name)):
                    faults.append(f'{path}:{number}: #include "{name}" names no file of the tree')
    return faults


def unit_faults(all_tags, headers, sources):
    """The declarations of `headers` that their own .cpp does not define;
    `sources` are the tree's files."""
    defined_in = {}
    for tag in all_tags:
        if tag["path"].endswith(".cpp") and tag["kind"] in ("function", "variable"):
            if not file_local(tag):
                defined_in.setdefault((tag.get("scope", ""), tag["name"]), set()).add(tag["path"])
    faults = []
    for tag in all_tags:
        header = tag["path"]
        if header not in headers or file_local(tag) or not needs_definition(tag):
            continue
        scope, name = tag.get("scope", ""), tag["name"]
        shown = f"{scope}::{name}" if scope else name
        unit = header[: -len(".h")] + ".cpp"
        folder, base = os.path.split(unit)
        platform_units = [os.path.join(folder, system, base) for system in PLATFORM_FOLDERS]
        units = [unit]
        found = defined_in.get((scope, name), set())
        if all(u in sources for u in platform_units) and unit not in found:
            units = platform_units
        where = f"{header}:{tag['line']}: {shown}"
        for unit in units:
            if unit in found:
                continue
            elsewhere = "in " + ", ".join(sorted(found)) if found else "nowhere"
            if unit not in sources:
                faults.append(f"{where} needs {unit}, which does not exist (defined {elsewhere})")
            else:
                faults.append(f"{where} is defined {elsewhere}, not in {unit}")
    return faults


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--root":
        root = os.path.abspath(args[1])
        args = args[2:]
    ctags = find_ctags()
    if ctags is None:
        print("check_headers: Universal Ctags is needed (apt-get install universal-ctags)",
              file=sys.stderr)
        return 2
    everything = tree_files(root)
    folders = [os.path.normpath(f).rstrip("/") for f in args]
    chosen = [
        f for f in everything
        if not folders or any(f == d or f.startswith(d + "/") or d == "." for d in folders)
    ]
    headers = {f for f in chosen if f.endswith(".h")}
    all_tags = tags(ctags, root, everything)
    faults = include_faults(root, chosen) + unit_faults(all_tags, headers, set(everything))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} declarations or includes do not lead to their unit", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
