"""The shipped levels, in catalogue order: one design file a level, tools/levelgen/designs/LevelNN.json
(docs/level-design.md tells its fields). levelgen.py builds a scene for each; track_elements.py
lays out its designs on the 18 phase-one variants, one design a variant.

designer.py proposes designs and keeps the ones that play as the level should; a designer may edit
the files by hand as well, and regenerate the content.
"""

import json
import os

DESIGNS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "designs")


def load_levels(folder=DESIGNS):
    """{level name: settings}, in catalogue order (the file names' order)."""
    out = {}
    for name in sorted(os.listdir(folder)):
        if name.startswith("Level") and name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                out[name[:-len(".json")]] = json.load(f)
    return out


LEVELS = load_levels()
