#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""check_headers.py over small trees made for each case: what it must let
pass, and the faults it must name. Exit code 77 (a skip) without Universal
Ctags."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_headers.py")


def run_on(files):
    """(exit code, output) of the check over a tree of these files."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        run = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True,
                             text=True)
        return run.returncode, run.stdout


class Passes(unittest.TestCase):
    CASES = {
        "declared and defined in its unit": {
            "a/x.h": "#pragma once\nnamespace n {\nint F(int v);\nextern int G;\n}\n",
            "a/x.cpp": '#include "a/x.h"\nnamespace n {\nint G = 0;\nint F(int v) { return v; }\n}\n',
        },
        "header-only: types, constants, inline and constexpr": {
            "a/t.h": "#pragma once\nstruct S { int v = 0; int Twice() const { return 2 * v; } };\n"
                     "inline constexpr int kK = 3;\nconstexpr int Sq(int v) { return v * v; }\n"
                     "inline int One() { return 1; }\nstatic_assert(kK == 3);\n",
            "a/u.cpp": '#include "a/t.h"\nint Use() { return One(); }\n',
        },
        "a member defined out of line in its unit": {
            "a/m.h": "#pragma once\nstruct M {\n  int Get() const;\n  M(const M&) = delete;\n};\n",
            "a/m.cpp": '#include "a/m.h"\nint M::Get() const { return 1; }\n',
        },
        "a platform seam: one unit for each system": {
            "a/p.h": "#pragma once\nnamespace n {\nint F();\n}\n",
            "a/posix/p.cpp": '#include "a/p.h"\nnamespace n {\nint F() { return 1; }\n}\n',
            "a/windows/p.cpp": '#include "a/p.h"\nnamespace n {\nint F() { return 2; }\n}\n',
        },
        "an include beside the file": {
            "a/x.h": "#pragma once\nconstexpr int kX = 1;\n",
            "a/y.cpp": '#include "x.h"\nint Y() { return kX; }\n',
        },
    }

    def test_cases(self):
        for name, files in self.CASES.items():
            with self.subTest(name):
                code, out = run_on(files)
                self.assertEqual((code, out), (0, ""))


class Faults(unittest.TestCase):
    # Each tree holds one fault; the check names it in this line.
    CASES = {
        "a function defined in another unit": (
            {"a/x.h": "#pragma once\nvoid F();\n", "a/x.cpp": '#include "a/x.h"\n',
             "a/y.cpp": '#include "a/x.h"\nvoid F() {}\n'},
            "a/x.h:2: F is defined in a/y.cpp, not in a/x.cpp",
        ),
        "a header without its unit": (
            {"a/x.h": "#pragma once\nnamespace n {\nvoid F();\n}\n",
             "a/y.cpp": '#include "a/x.h"\nnamespace n {\nvoid F() {}\n}\n'},
            "a/x.h:3: n::F needs a/x.cpp, which does not exist (defined in a/y.cpp)",
        ),
        "a declaration defined nowhere": (
            {"a/x.h": "#pragma once\nint F(int v);\n", "a/x.cpp": '#include "a/x.h"\n'},
            "a/x.h:2: F is defined nowhere, not in a/x.cpp",
        ),
        "the same name defined in another namespace": (
            {"a/x.h": "#pragma once\nnamespace n {\nvoid F();\n}\n",
             "a/x.cpp": '#include "a/x.h"\nnamespace m {\nvoid F() {}\n}\n'},
            "a/x.h:3: n::F is defined nowhere, not in a/x.cpp",
        ),
        "an extern variable defined in another unit": (
            {"a/x.h": "#pragma once\nextern int G;\n", "a/x.cpp": '#include "a/x.h"\n',
             "a/y.cpp": "int G = 1;\n"},
            "a/x.h:2: G is defined in a/y.cpp, not in a/x.cpp",
        ),
        "a member defined in another unit": (
            {"a/m.h": "#pragma once\nstruct M {\n  int Get() const;\n};\n",
             "a/m.cpp": '#include "a/m.h"\n', "a/n.cpp": '#include "a/m.h"\nint M::Get() const { return 1; }\n'},
            "a/m.h:3: M::Get is defined in a/n.cpp, not in a/m.cpp",
        ),
        "a platform seam's unit that lacks a definition": (
            {"a/p.h": "#pragma once\nvoid F();\nvoid G();\n",
             "a/posix/p.cpp": '#include "a/p.h"\nvoid F() {}\nvoid G() {}\n',
             "a/windows/p.cpp": '#include "a/p.h"\nvoid F() {}\n'},
            "a/p.h:3: G is defined in a/posix/p.cpp, not in a/windows/p.cpp",
        ),
        "an include that names no file": (
            {"a/x.cpp": '#include "a/gone.h"\n'},
            'a/x.cpp:1: #include "a/gone.h" names no file of the tree',
        ),
    }

    def test_cases(self):
        for name, (files, fault) in self.CASES.items():
            with self.subTest(name):
                code, out = run_on(files)
                self.assertEqual(code, 1)
                self.assertEqual(out.splitlines(), [fault])


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(CHECK))
    import check_headers

    if check_headers.find_ctags() is None:
        print("Universal Ctags is missing")
        sys.exit(77)
    unittest.main()
