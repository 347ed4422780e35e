#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every source file of the tree says its licence in its first lines:
"SPDX-License-Identifier: MIT" in the file's own comment form, after a
"#!" line or a doctype where there is one.

Usage: tools/licence_lines.py [--add] [--root DIR]
  --add       write the line into each file that lacks it
  --root DIR  the tree (default: the one this script is in); its files are
              those git knows
Exit code 0 when every source file has the line (or --add gave it), 1 with
one line per file that lacks it otherwise."""

import os
import subprocess
import sys

TAG = "SPDX-License-Identifier: MIT"
# How far into a file the line may stand: after a "#!" line, a doctype or a
# one-line heading, never below the file's opening comment.
LOOK = 400


def comment_of(path):
    """The comment form of a source file, or None for what is no source."""
    name = os.path.basename(path)
    if path.endswith((".cpp", ".h", ".js", ".mjs")):
        return "// {}"
    if path.endswith(".css"):
        return "/* {} */"  # CSS has no line comment: "//" would void the first rule
    if path.endswith((".sh", ".py", ".cmake")) or name in ("CMakeLists.txt", "Makefile"):
        return "# {}"
    if path.startswith(".ci/") or name == "vorblix-menu.in":
        return "# {}"
    if path.endswith(".html"):
        return "<!-- {} -->"
    return None


def with_line(text, form):
    """The file's text with the licence line in its place."""
    lines = text.splitlines(keepends=True)
    at = 1 if lines and (lines[0].startswith("#!") or lines[0].lower().startswith("<!doctype")) else 0
    lines.insert(at, form.format(TAG) + "\n")
    return "".join(lines)


def main(argv):
    add = "--add" in argv
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--root" in argv:
        root = argv[argv.index("--root") + 1]
    listed = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True, text=True)
    missing = []
    for path in listed.stdout.splitlines():
        form = comment_of(path)
        full = os.path.join(root, path)
        if form is None or "/fixtures/" in path or os.path.islink(full) or not os.path.isfile(full):
            continue
        with open(full, encoding="utf-8") as f:
            text = f.read()
        if TAG in text[:LOOK]:
            continue
        if add:
            with open(full, "w", encoding="utf-8") as f:
                f.write(with_line(text, form))
        else:
            missing.append(path)
    for path in missing:
        print(f"{path}: no line \"{TAG}\" at its top")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
