"""The library layers: the tree's own declarations hold (every include and
every symbol an archive needs comes from the library itself or one it uses),
and the checker refuses what breaks them: an include upward or sideways, an
include of a file no library holds, a circle of declarations, and a call
upward through a declaration of the caller's own."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("DRX_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
CHECKER = os.path.join(SOURCE_DIR, "cmake", "check_layers.py")


def run_checker(*args):
    done = subprocess.run([sys.executable, CHECKER] + list(args), capture_output=True, text=True)
    return done.returncode, done.stderr


class Tree:
    """A small tree of libraries, as the build's map describes one."""

    def __init__(self, root):
        self.root = root
        self.libraries = []  # (name, uses, dirs)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
        return full

    def library(self, name, uses=(), dirs=None):
        self.libraries.append((name, list(uses), [name] if dirs is None else dirs))

    def map(self):
        lines = ["root\t%s" % self.root, "include\t%s" % self.root]
        for name, uses, dirs in self.libraries:
            lines.append("library\t%s\t%s\t%s" % (name, ";".join(uses), ";".join(dirs)))
            for folder in dirs:
                for base, _, files in os.walk(os.path.join(self.root, folder)):
                    for file in files:
                        if file.endswith((".cpp", ".h")):
                            lines.append("file\t%s\t%s" % (name, os.path.join(base, file)))
        return self.write("layers.map", "\n".join(lines) + "\n")


class TestLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="layers-")
        self.tree = Tree(self.folder)
        t = self.tree
        t.write("low/low.h", "int Low();\n")
        t.write("low/low.cpp", '#include "low.h"\n#include <QString>\n#include "moc_low.cpp"\nint Low() { return 1; }\n')
        t.write("low/table.inc", "1, 2, 3\n")
        t.write("mid/mid.h", '#include "low/low.h"\nint Mid();\n')
        t.write("mid/mid.cpp", '#include "mid/mid.h"\n  #  include "low/table.inc"\nint Mid() { return Low(); }\n')
        t.write("high/high.h", "int High();\n")
        t.write("high/high.cpp", '#include "high.h"\n#include "mid/mid.h"\n#include "low/low.h"\n')
        t.write("side/side.cpp", '#include "low/low.h"\n')
        t.write("loose/loose.h", "\n")
        t.library("low")
        t.library("mid", ["low", "Qt5::Core"])
        t.library("high", ["mid"])
        t.library("side", ["low"])

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_tree_libraries_hold(self):
        layers_map = os.path.join(BUILD_DIR, "layers.map")
        archives = os.path.join(BUILD_DIR, "layers.archives")
        self.assertTrue(os.path.isfile(layers_map), "no map: build the tree first")
        code, errors = run_checker(layers_map, "--archives", archives)
        self.assertEqual((code, errors), (0, ""))

    def test_downward_and_own_includes_pass(self):
        code, errors = run_checker(self.tree.map())
        self.assertEqual((code, errors), (0, ""))

    def test_upward_sideways_and_loose_includes_are_refused(self):
        self.tree.write("low/low.cpp", '#include "low.h"\n#include "high/high.h"\n')
        self.tree.write("side/side.cpp", '#include "low/low.h"\n#include "mid/mid.h"\n#include "loose/loose.h"\n')
        code, errors = run_checker(self.tree.map())
        self.assertEqual(code, 1)
        lines = errors.splitlines()
        self.assertIn("layers: low/low.cpp:2: low includes high/high.h of high, which it does not use "
                      "(it uses nothing)", lines)
        self.assertIn("layers: side/side.cpp:2: side includes mid/mid.h of mid, which it does not use "
                      "(it uses low)", lines)
        self.assertIn("layers: side/side.cpp:3: includes loose/loose.h, which no library holds", lines)
        self.assertEqual(len(lines), 4, errors)

    def test_circle_of_declarations_is_refused(self):
        self.tree.libraries[0] = ("low", ["high"], ["low"])
        code, errors = run_checker(self.tree.map())
        self.assertEqual(code, 1)
        self.assertIn("circle of libraries: low -> high -> mid -> low", errors)

    def test_call_upward_without_include_is_refused(self):
        compiler = os.environ.get("CXX") or shutil.which("c++")
        if not compiler or not shutil.which("ar") or not shutil.which("nm"):
            self.skipTest("no compiler, ar or nm")
        t = self.tree
        t.write("low/low.cpp", "int High();\nint Low() { return High(); }\n")
        t.write("high/high.cpp", "int High() { return 2; }\n")
        lines = []
        for name in ("low", "mid", "high", "side"):
            archive = os.path.join(self.folder, "lib%s.a" % name)
            objects = []
            for file in os.listdir(os.path.join(self.folder, name)):
                if file.endswith(".cpp") and name in ("low", "high"):
                    obj = os.path.join(self.folder, name + "_" + file + ".o")
                    subprocess.run([compiler, "-c", os.path.join(self.folder, name, file), "-o", obj], check=True)
                    objects.append(obj)
            subprocess.run(["ar", "rcs", archive] + objects, check=True)
            lines.append("%s\t%s" % (name, archive))
        archives = t.write("layers.archives", "\n".join(lines) + "\n")
        code, errors = run_checker(t.map(), "--archives", archives)
        self.assertEqual(code, 1)
        self.assertIn("layers: low needs _Z4Highv from high, which it does not use", errors)

    def test_stamp_only_when_the_layers_hold(self):
        stamp = os.path.join(self.folder, "ok")
        self.assertEqual(run_checker(self.tree.map(), "--stamp", stamp)[0], 0)
        self.assertTrue(os.path.isfile(stamp))
        os.remove(stamp)
        self.tree.write("low/low.cpp", '#include "mid/mid.h"\n')
        self.assertEqual(run_checker(self.tree.map(), "--stamp", stamp)[0], 1)
        self.assertFalse(os.path.exists(stamp))


if __name__ == "__main__":
    unittest.main()
