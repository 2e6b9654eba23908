"""The shipped levels, in catalogue order: one design file a level, tools/levelgen/designs/LevelNN.json
(docs/level-design.md tells its fields). levelgen.py builds a scene for each; track_elements.py
lays out its designs on the 18 phase-one variants, one design a variant.

designer.py proposes designs and keeps the ones that play as the level should; a designer may edit
the files by hand as well, and regenerate the content.
"""

import design_schema

DESIGNS = design_schema.DESIGNS


def load_levels(folder=DESIGNS):
    """{level name: settings}, in catalogue order (the file names' order). A design file with a
    problem stops the program with every problem listed at its place (design_schema.py)."""
    return design_schema.load(folder)


LEVELS = load_levels()
