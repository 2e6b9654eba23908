#!/usr/bin/env python3
"""The layering check against a small tree of its own, with the build's real module table: each
kind of fault is reported with the file, the line and the include; a clean tree passes."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "modules"))
import check_layers  # noqa: E402
import module_table  # noqa: E402

TABLE = None


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("// fixture\n" + "".join(f"#include {i}\n" for i in includes))

    def test_faults_name_the_file_line_and_include(self):
        cases = [
            # (file, include, what the report says)
            ("engine/render/Draw.cpp", '"engine/ui/TextLabel.h"', "engine/render may not call engine/ui"),
            ("engine/core/Thing.cpp", '"game/GameManager.h"', "engine/core may not call game"),
            ("engine/physics/Body.h", '"engine/scene_io/Json.h"', "links engine/scene_io PRIVATE"),
            ("engine/anim/Clip.cpp", "<btBulletDynamicsCommon.h>", "does not link Bullet"),
            ("engine/render/Glyphs.h", "<epoxy/gl.h>", "links epoxy PRIVATE"),
        ]
        for path, include, said in cases:
            self.write(path, '"engine/core/Log.h"', include)
        faults = check_layers.check_includes(self.root, TABLE)
        self.assertEqual(len(faults), len(cases), faults)
        for path, include, said in cases:
            with self.subTest(path=path):
                hit = [f for f in faults if f.startswith(f"{path}:3: ")]
                self.assertEqual(len(hit), 1, faults)
                self.assertIn(include.strip('"<>'), hit[0])
                self.assertIn(said, hit[0])

    def test_what_a_module_links_passes(self):
        self.write("engine/ui/Canvas.h", '"engine/render/Camera.h"', "<nlohmann/json.hpp>")
        self.write("engine/render/Window.cpp", '"engine/platform/Input.h"', "<SDL.h>", "<vector>")
        self.write("game/Catch.cpp", '"engine/physics/Rigidbody.h"', '"game/Other.h"')
        self.write("app/main.cpp", '"game/GameManager.h"', "<CLI/CLI.hpp>")
        self.assertEqual(check_layers.check_includes(self.root, TABLE), [])

    def test_a_file_in_no_module_is_named(self):
        self.write("engine/newthing/X.cpp", '"engine/core/Log.h"')
        self.assertEqual(check_layers.check_includes(self.root, TABLE),
                         ["engine/newthing/X.cpp: in no module of the build's table"])


if __name__ == "__main__":
    TABLE = module_table.load(sys.argv.pop(1))
    unittest.main()
