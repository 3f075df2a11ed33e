"""The schema generator: the real catalogue gives an entry for every leaf of
the device-object tree; a leaf without a catalogued variable, a dimension
that does not exist or an item whose parent is unknown stops it."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
DATA = os.path.join(SOURCE, "catalogue", "data")
TOOL = os.path.join(SOURCE, "webapp", "tools", "generate_schema.py")
PREFS = os.path.join(SOURCE, "webapp", "tools", "preference-variables.tsv")


def generate(data, out):
    return subprocess.run([sys.executable, TOOL, data, PREFS, out], capture_output=True, text=True)


class TestSchema(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = os.path.join(cls.tmp.name, "schema.json")
        result = generate(DATA, out)
        assert result.returncode == 0, result.stderr
        with open(out) as f:
            cls.schema = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_tree_leaf_has_its_entry(self):
        with open(os.path.join(DATA, "tree.tsv")) as f:
            rows = [line.rstrip("\n").split("\t") for line in f][1:]
        leaves = ["DeviceObject/" + r[7] for r in rows if r[1] == "leaf"]
        self.assertEqual(len(self.schema["items"]), len(rows))
        for path in leaves:
            item = self.schema["items"].get(path)
            self.assertIsNotNone(item, path)
            self.assertEqual(item["kind"], "leaf")
            self.assertIn("type", item)
            self.assertIn("writable", item)

    def test_entries(self):
        items = self.schema["items"]
        cases = [
            ("DeviceObject/system/frontPanel/@props/lock",
             {"type": "ENUM", "literals": ["NONE", "ALL"], "writable": True, "default": "NONE"}),
            ("DeviceObject/system/frontPanel/@props/lcdBrightness",
             {"type": "BYTE", "min": 10, "max": 100, "writable": True, "default": 100}),
            ("DeviceObject/system/@props/ready", {"type": "BOOL", "writable": False}),
            ("DeviceObject/system/@props/label", {"type": "STRING", "maxLength": 32, "writable": True}),
            ("DeviceObject/system/hardware/$card/@items/@props/isPlugged", {"dimensions": ["DIM_CARD"]}),
            ("DeviceObject/system/userPref/control/@props/enableDhcp", {"type": "BOOL", "writable": True}),
        ]
        for path, expected in cases:
            for key, value in expected.items():
                self.assertEqual(items[path].get(key), value, "%s %s" % (path, key))
        self.assertEqual(items["DeviceObject/system/hardware/$card/@items"]["kind"], "dim")
        labels = self.schema["dimensions"]["DIM_CARD"]["labels"]
        self.assertEqual(len(labels), 21)
        self.assertIn("IN_1", labels)

    def test_faulty_tables_stop_the_build(self):
        with open(os.path.join(DATA, "tree.tsv")) as f:
            tree = f.read()
        faults = [
            ("xFRONTPANEL_LCD_BRIGHTNESS", "xNOT_CATALOGUED", "is not catalogued"),
            ("\tDIM_CARD\t", "\tDIM_NOWHERE\t", "unknown dimension"),
        ]
        for old, new, message in faults:
            with tempfile.TemporaryDirectory() as data:
                for name in os.listdir(DATA):
                    shutil.copy(os.path.join(DATA, name), data)
                with open(os.path.join(data, "tree.tsv"), "w") as f:
                    f.write(tree.replace(old, new, 1))
                out = os.path.join(data, "schema.json")
                result = generate(data, out)
                self.assertEqual(result.returncode, 1, message)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(verbosity=2)
