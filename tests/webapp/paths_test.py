"""The pages' path types: the generator writes every path of a tree (an item
of a dimension as `${string}`, no path ending on an item) and the paths under
each inner item; TypeScript's checker, given the real catalogue's types,
refuses a wrong path written through path(), under() or item() and takes the
right ones."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
DATA = os.path.join(SOURCE, "catalogue", "data")
TOOL = os.path.join(SOURCE, "webapp", "tools", "generate_paths.py")
TSC = os.path.join(SOURCE, "webapp", "node_modules", "typescript", "bin", "tsc")

HEADER = "position\tkind\ttype\tname\tparent\tdimension\tvariable\tpath\n"
# A root, a node with a leaf, a dimension whose items hold a node with a leaf.
TREE = [
    "1\troot\t0\tDeviceObject\t\t\t\t",
    "2\tnode\t1\tsystem\t1\t\t\tsystem",
    "3\tnode\t1\t@props\t2\t\t\tsystem/@props",
    "4\tleaf\t3\tlabel\t3\t\txLABEL\tsystem/@props/label",
    "5\tnode\t1\t$input\t1\t\t\t$input",
    "6\tdim\t2\t@items\t5\tDIM_INPUT\t\t$input/@items",
    "7\tnode\t1\t@props\t6\t\t\t$input/@items/@props",
    "8\tleaf\t3\tisPlugged\t7\t\txPLUGGED\t$input/@items/@props/isPlugged",
]


def generate(rows, out):
    data = os.path.dirname(out)
    with open(os.path.join(data, "tree.tsv"), "w") as f:
        f.write(HEADER + "".join(r + "\n" for r in rows))
    return subprocess.run([sys.executable, TOOL, data, out], capture_output=True, text=True)


class TestGenerator(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, "device-paths.d.ts")

    def tearDown(self):
        self.tmp.cleanup()

    def test_paths_and_what_is_under_each_item(self):
        result = generate(TREE, self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.out) as f:
            text = f.read()
        tree_path, under = text.split("export interface Under")
        self.assertEqual(re.findall(r"\| (.*?);?$", tree_path, re.M), [
            "'system'", "'system/@props'", "'system/@props/label'", "'$input'", "'$input/@items'",
            "`$input/@items/${string}/@props`", "`$input/@items/${string}/@props/isPlugged`"])
        self.assertNotIn("`$input/@items/${string}`", tree_path)
        entries = dict(re.findall(r"  '([^']*)':\n((?:    \|.*\n)+)", under))
        cases = [
            ("system", ["'@props'", "'@props/label'"]),
            ("system/@props", ["'label'"]),
            ("$input", ["'@items'", "`@items/${string}/@props`", "`@items/${string}/@props/isPlugged`"]),
            ("$input/@items/#", ["'@props'", "'@props/isPlugged'"]),
            ("$input/@items/#/@props", ["'isPlugged'"]),
        ]
        for key, members in cases:
            with self.subTest(key=key):
                self.assertIn(key, entries)
                self.assertEqual([m.strip()[2:].rstrip(";") for m in entries[key].splitlines()], members)
        self.assertNotIn("$input/@items", entries)

    def test_a_bad_tree_stops_it(self):
        cases = [
            ("an unknown kind", TREE + ["9\tcell\t3\tx\t3\t\txX\tsystem/@props/x"]),
            ("an empty step", TREE + ["9\tleaf\t3\tx\t3\t\txX\tsystem//x"]),
            ("a quote in a step", TREE + ["9\tleaf\t3\tx\t3\t\txX\tsystem/@props/it's"]),
        ]
        for name, rows in cases:
            with self.subTest(name):
                result = generate(rows, self.out)
                self.assertEqual(result.returncode, 1)
                self.assertIn("generate_paths:", result.stderr)
                self.assertFalse(os.path.exists(self.out))


# Each case one line of a page: (what it writes, whether the checker takes it).
CHECKED = [
    ("path('system/frontPanel/@props/lock')", True),
    ("path(`$input/@items/${i}/control/@props/label`)", True),
    ("path('$input/@items')", True),
    ("path('system/frontPanel/@props/locked')", False),  # a renamed leaf
    ("path(`$input/@items/${i}/control/@props/labels`)", False),  # a renamed leaf under an item
    ("path(`$input/@items/${i}/nothing/@props/label`)", False),  # a node that does not exist
    ("path('$input/control/@props/label')", False),  # the item left out
    ("path(`$input/@items/${i}`)", False),  # ends on an item: item() says so
    ("path('DeviceObject/system/frontPanel/@props/lock')", False),  # the root given twice
    ("under('$input/@items/#', [i])('control/@props/label')", True),
    ("under('$input/@items/#/control/@props', [i])('label')", True),
    ("under('$input/@items/#', [i])('control/@props/lable')", False),
    ("under('$input/@items/#/control', [i])('@props/label/x')", False),
    ("under('$input/@item/#', [i])('control/@props/label')", False),  # no such inner item
    ("item('$input/@items', i)", True),
    ("item('$input', i)", False),  # not a dimension
]


class TestChecker(unittest.TestCase):
    def test_wrong_paths_are_type_errors(self):
        node = shutil.which("node") or shutil.which("nodejs")
        if not node or not os.path.exists(TSC):
            if os.environ.get("CI", "").strip().lower() in ("true", "1", "yes"):
                self.fail("missing tool node or typescript (scripts/setup installs webapp/node_modules)")
            self.skipTest("missing tool node or typescript")
        with tempfile.TemporaryDirectory() as tmp:
            app = os.path.join(tmp, "app")
            shutil.copytree(os.path.join(SOURCE, "webapp", "src", "app"), app,
                            ignore=shutil.ignore_patterns("*.d.ts"))
            result = subprocess.run([sys.executable, TOOL, DATA, os.path.join(app, "device-paths.d.ts")],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = ["import { item, path, under } from './app/live.js';", "const i = String(Math.random());"]
            first = len(lines) + 1
            lines += ["%s;" % code for code, _ in CHECKED]
            with open(os.path.join(tmp, "page.js"), "w") as f:
                f.write("\n".join(lines) + "\n")
            with open(os.path.join(tmp, "package.json"), "w") as f:
                f.write('{ "type": "module" }\n')
            with open(os.path.join(tmp, "tsconfig.json"), "w") as f:
                f.write('{ "extends": "%s", "compilerOptions": { "types": [] }, "files": ["page.js"] }\n'
                        % os.path.join(SOURCE, "webapp", "tsconfig.base.json"))
            result = subprocess.run([node, TSC, "-p", "."], capture_output=True, text=True, cwd=tmp)
            refused = {int(n) for n in re.findall(r"^page\.js\((\d+),\d+\): error", result.stdout, re.M)}
            others = [l for l in result.stdout.splitlines() if l.startswith("error") or
                      (" error " in l and not l.startswith("page.js("))]
            self.assertEqual(others, [], result.stdout)
            for n, (code, taken) in enumerate(CHECKED, first):
                with self.subTest(code):
                    self.assertEqual(n not in refused, taken, result.stdout)


if __name__ == "__main__":
    unittest.main()
