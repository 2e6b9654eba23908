#!/usr/bin/env python3
"""The designer's loop with the tools as a designer runs them, in a checkout of their own whose
game is where the README builds it (build/release/timberyard): a new level's design file made
by designer.py, generated, validated and played; one of its designs measured by tune.py; the
bands' balance played by bands.py; a problem in the generated scene traced back to the design
element that made it. Without a built game each tool says so in one line.

usage: designer_tools_test.py SOURCE_DIR BINARY
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = os.path.abspath(sys.argv.pop(2))
SRC = sys.argv.pop(1)


class DesignerTools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="designer-tools-")
        cls.root = os.path.join(cls.tmp, "checkout")
        ignore = shutil.ignore_patterns("__pycache__")
        shutil.copytree(os.path.join(SRC, "tools", "levelgen"), os.path.join(cls.root, "tools", "levelgen"), ignore=ignore)
        shutil.copytree(os.path.join(SRC, "content"), os.path.join(cls.root, "content"))
        shutil.copytree(os.path.join(SRC, "tools", "golden"), os.path.join(cls.root, "tools", "golden"))
        os.makedirs(os.path.join(cls.root, "tests", "golden"))
        os.makedirs(os.path.join(cls.root, "build", "release"))
        os.symlink(BINARY, os.path.join(cls.root, "build", "release", "timberyard"))
        cls.game = os.path.join(cls.root, "build", "release", "timberyard")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def tool(self, name, *args, root=None):
        root = root or self.root
        env = {k: v for k, v in os.environ.items() if k != "TIMBERYARD_BINARY"}
        r = subprocess.run([sys.executable, os.path.join(root, "tools", "levelgen", name), *args], cwd=root,
                           capture_output=True, text=True, env=env)
        self.assertNotIn("Traceback", r.stderr)
        return r

    def game_run(self, *args):
        return subprocess.run([self.game, *args], capture_output=True, text=True,
                              env=dict(os.environ, SDL_AUDIODRIVER="dummy"))

    def test_a_new_level_from_design_to_play(self):
        made = self.tool("designer.py", "Level21", "--seeds", "1", "--jobs", "4")
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        design = os.path.join(self.root, "tools", "levelgen", "designs", "Level21.json")
        with open(design) as f:
            self.assertEqual(len(json.load(f)["designs"]), 18)
        checked = self.tool("design_schema.py")
        self.assertEqual(checked.returncode, 0, checked.stdout)
        gen = self.tool("levelgen.py")
        self.assertEqual(gen.returncode, 0, gen.stderr)
        self.assertIn("wrote content/scenes/Level21.json", gen.stdout)
        content = os.path.join(self.root, "content")
        v = self.game_run("validate", "--content", content)
        self.assertEqual(v.returncode, 0, v.stdout)
        data = os.path.join(self.tmp, "data")
        p = self.game_run("--headless", "--content", content, "--data-dir", data, "--scene", "Level21",
                          "--autoplay", "steer", "--until", "end", "--seed", "1")
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        self.assertRegex(p.stdout, r"Level21 (won|lost)")

        if os.environ.get("DISPLAY"):
            sheet = os.path.join(self.tmp, "Level21.png")
            pv = self.game_run("preview", "--scene", "Level21", "--out", sheet, "--content", content)
            self.assertEqual(pv.returncode, 0, pv.stdout + pv.stderr)
            self.assertTrue(os.path.getsize(sheet) > 0)
        rec = subprocess.run([os.path.join(self.root, "tools", "golden", "record.sh"), "2"], cwd=self.root,
                             capture_output=True, text=True, env={k: v for k, v in os.environ.items() if k != "TIMBERYARD_BIN"})
        self.assertEqual(rec.returncode, 0, rec.stdout + rec.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.root, "tests", "golden", "Level21.tyreplay")), rec.stdout)

        tuned = self.tool("tune.py", "Level21", "--variant", "3", "--seeds", "1")
        self.assertEqual(tuned.returncode, 0, tuned.stderr)
        self.assertIn("Level21 v03 tap", tuned.stdout)
        runs = os.path.join(self.tmp, "runs.jsonl")
        bands = self.tool("bands.py", "--play", "--runs", "1", "--scene", "Level21", "--out", runs)
        self.assertEqual(bands.returncode, 0, bands.stderr)
        self.assertIn("| Level21 |", bands.stdout)
        with open(runs) as f:
            played = [json.loads(line) for line in f]
        results = [r["result"] for r in played]
        # One run a player: the eleven holds, lanes, steer (and the human grades the game has).
        policies = {r["policy"] for r in played}
        self.assertTrue({"steer", "lanes", "hold:0", "hold:-1", "hold:1"} <= policies, policies)
        self.assertEqual(len(results), len(policies))
        self.assertNotIn("crashed", results)

        # A fault in the generated scene is named with the design element behind it.
        scene_path = os.path.join(content, "scenes", "Level21.json")
        with open(scene_path) as f:
            scene = json.load(f)
        # The first design with a gate (which designs the designer keeps depends on how they play).
        with open(design) as f:
            designs = json.load(f)["designs"]
        shown = next(i for i, d in enumerate(designs) if "gate" in [e[0] for e in d])
        track = next(o for o in scene["objects"] if o["name"] == "LevelPhase1")["children"][shown]
        gate = next(c for c in track["children"] if c["name"] == "Gate0")
        for comp in gate["components"]:
            if "Multiplier" in comp:
                comp["Multiplier"]["multiplyValue"] = "three"
        with open(scene_path, "w") as f:
            json.dump(scene, f)
        element = [e[0] for e in designs[shown]].index("gate")
        bad = self.game_run("validate", "--content", content, scene_path)
        self.assertEqual(bad.returncode, 1, bad.stdout)
        self.assertIn(f"(made by tools/levelgen/designs/Level21.json: /designs/{shown}/{element})", bad.stdout)

    def test_without_a_built_game_each_tool_says_so_in_one_line(self):
        bare = os.path.join(self.tmp, "bare")
        shutil.copytree(os.path.join(SRC, "tools", "levelgen"), os.path.join(bare, "tools", "levelgen"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(os.path.join(SRC, "content"), os.path.join(bare, "content"))
        for name, args in (("designer.py", ["Level21", "--seeds", "1"]), ("tune.py", ["Level01", "--variant", "0"]),
                           ("bands.py", ["--play", "--runs", "1"])):
            with self.subTest(name):
                r = self.tool(name, *args, root=bare)
                self.assertNotEqual(r.returncode, 0)
                self.assertEqual(len(r.stderr.strip().splitlines()), 1, r.stderr)
                self.assertIn("build/release/timberyard", r.stderr)
                self.assertIn("--binary", r.stderr)
        r = self.tool("tune.py", "Level01", "--variant", "0", "--seeds", "1", "--binary", self.game, root=bare)
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main()
