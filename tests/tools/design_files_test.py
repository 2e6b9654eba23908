#!/usr/bin/env python3
"""Broken design files, each fault reported once at its place, with exit status 1 and no Python
traceback: by the schema check on its own and by the generator, which reads every design file.

usage: design_files_test.py SOURCE_DIR
"""

import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SRC = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
LEVELGEN = os.path.join(SRC, "tools", "levelgen")
with open(os.path.join(LEVELGEN, "designs", "Level03.json")) as f:
    GOOD = json.load(f)


def set_at(doc, path, value):
    for k in path[:-1]:
        doc = doc[k]
    doc[path[-1]] = value


def broken(change):
    doc = copy.deepcopy(GOOD)
    change(doc)
    return json.dumps(doc, indent=1)


# (what, file text, the one line expected after "designs/Level03.json: ")
CASES = [
    ("misspelled field", broken(lambda d: d.update(logz=24)), "/logz: unknown field 'logz' (did you mean 'logs'?)"),
    ("misspelled optional field", broken(lambda d: d.update(creationRat=0.5)),
     "/creationRat: unknown field 'creationRat' (did you mean 'creationRate'?)"),
    ("wrong type", broken(lambda d: d.update(logs="24")), '/logs: expected a whole number, got "24"'),
    ("bool of the wrong type", broken(lambda d: d.update(aiming=1)), "/aiming: expected true or false, got 1"),
    ("value below its range", broken(lambda d: d.update(logs=0)), "/logs: must be at least 1, got 0"),
    ("missing field", broken(lambda d: d.pop("creationRate")),
     "/: missing field 'creationRate' (seconds between two shots)"),
    ("misspelled kind", broken(lambda d: set_at(d, ["designs", 3, 0, 0], "gatee")),
     "/designs/3/0: unknown element kind \"gatee\" (did you mean 'gate'?); kinds: gate, moving, obstacle, wall, pusher, pit, movingpit, movingfire"),
    ("misspelled moving hazard", broken(lambda d: set_at(d, ["designs", 3, 0], ["movingpitt", 8.0, -1.9, 1.9, 1.6, 1.2, 1.0])),
     "/designs/3/0: unknown element kind \"movingpitt\" (did you mean 'movingpit'?); "
     "kinds: gate, moving, obstacle, wall, pusher, pit, movingpit, movingfire"),
    ("moving hazard without its speed", broken(lambda d: set_at(d, ["designs", 3, 0], ["movingfire", 8.0, -1.9, 1.9, 1.6, 6])),
     '/designs/3/0: movingfire is missing speed: it is ["movingfire", z, x0, x1, width, amount, speed] (then optionally wait)'),
    ("moving hazard resting less than no time",
     broken(lambda d: set_at(d, ["designs", 3, 0], ["movingpit", 8.0, -1.9, 1.9, 1.6, 1.2, 1.0, -0.5])),
     "/designs/3/0/7: must be at least 0, got -0.5"),
    ("missing values of an element", broken(lambda d: set_at(d, ["designs", 2, 1], ["gate", 6.5, 1.9])),
     '/designs/2/1: gate is missing width, base: it is ["gate", z, x, width, base] (then optionally cap)'),
    ("too many values", broken(lambda d: set_at(d, ["designs", 0, 0], ["wall", 16.0, 8, 5.6, 1])),
     '/designs/0/0: wall has 4 values after its kind, at most 3: it is ["wall", z, number] (then optionally width)'),
    ("element value of the wrong type", broken(lambda d: set_at(d, ["designs", 4, 0, 4], "5")),
     '/designs/4/0/4: expected a whole number, got "5"'),
    ("element not a list", broken(lambda d: set_at(d, ["designs", 5, 1], {"gate": 1})),
     '/designs/5/1: an element is a list [kind, ...], got {"gate": 1}'),
    ("design not a list", broken(lambda d: set_at(d, ["designs", 6], "gate")),
     '/designs/6: a design is a list of elements, got "gate"'),
    ("17 designs", broken(lambda d: d["designs"].pop()),
     "/designs: 17 designs; a level has one for each of its 18 phase-one variants (0 to 17)"),
    ("19 designs", broken(lambda d: d["designs"].append([])),
     "/designs: 19 designs; a level has one for each of its 18 phase-one variants (0 to 17)"),
]


class BrokenDesignFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="design-files-")
        # A copy of the generator whose designs folder holds the broken file.
        self.levelgen = os.path.join(self.tmp, "tools", "levelgen")
        shutil.copytree(LEVELGEN, self.levelgen, ignore=shutil.ignore_patterns("__pycache__"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_tool(self, *args):
        return subprocess.run([sys.executable, *args], cwd=self.tmp, capture_output=True, text=True)

    def test_each_fault_is_reported_once_at_its_place(self):
        path = os.path.join(self.levelgen, "designs", "Level03.json")
        for what, text, expected in CASES:
            with self.subTest(what):
                with open(path, "w") as f:
                    f.write(text)
                line = "designs/Level03.json: " + expected
                check = self.run_tool(os.path.join(self.levelgen, "design_schema.py"))
                self.assertEqual(check.returncode, 1, check.stdout + check.stderr)
                self.assertEqual(check.stdout.splitlines().count(line), 1, check.stdout)
                gen = self.run_tool(os.path.join(self.levelgen, "levelgen.py"), "--check",
                                    "--content", os.path.join(self.tmp, "content"))
                self.assertEqual(gen.returncode, 1, gen.stdout + gen.stderr)
                self.assertEqual(gen.stderr.splitlines().count(line), 1, gen.stderr)
                self.assertNotIn("Traceback", check.stderr + gen.stderr)

    def test_a_file_that_does_not_parse_gives_its_line_and_column(self):
        with open(os.path.join(self.levelgen, "designs", "Level03.json"), "w") as f:
            f.write('{"number": 3,\n "logs": ,\n}')
        gen = self.run_tool(os.path.join(self.levelgen, "levelgen.py"), "--check")
        self.assertEqual(gen.returncode, 1)
        self.assertIn("designs/Level03.json:2:10: Expecting value", gen.stderr)
        self.assertNotIn("Traceback", gen.stderr)

    def test_every_problem_of_a_file_is_listed_and_the_shipped_files_are_clean(self):
        def many(d):
            d.update(logz=1, logs="x")
            set_at(d, ["designs", 1, 0, 0], "gatee")
        with open(os.path.join(self.levelgen, "designs", "Level03.json"), "w") as f:
            f.write(broken(many))
        check = self.run_tool(os.path.join(self.levelgen, "design_schema.py"))
        problems = [ln for ln in check.stdout.splitlines() if ln.startswith("designs/Level03.json: ")]
        self.assertEqual(len(problems), 3, check.stdout)
        shipped = subprocess.run([sys.executable, os.path.join(LEVELGEN, "design_schema.py")], capture_output=True, text=True)
        self.assertEqual(shipped.returncode, 0, shipped.stdout)


if __name__ == "__main__":
    unittest.main()
