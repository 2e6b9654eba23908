#!/usr/bin/env python3
"""Checks level design files (tools/levelgen/designs/LevelNN.json) the way `timberyard validate`
checks scene files: every problem once, at its place, as

    designs/Level07.json: /designs/3/0: unknown element kind 'gatee' (did you mean 'gate'?)

Unknown fields, values of the wrong type, unknown element kinds, missing values and wrong
counts are each reported; nothing is replaced by a default behind the designer's back. The
generator and the designer's tools read design files through load(), which stops the program
with the list and exit status 1 when any file has a problem:

    python3 tools/levelgen/design_schema.py                       # every design file
    python3 tools/levelgen/design_schema.py path/to/Level21.json  # some files
"""

import difflib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGNS = os.path.join(HERE, "designs")
VARIANTS = 18  # phase-one layout variants of a level: one design each

# What a type is called in a message, and whether a JSON value is one.
TYPES = {
    "int": ("a whole number", lambda v: isinstance(v, int) and not isinstance(v, bool)),
    "number": ("a number", lambda v: isinstance(v, (int, float)) and not isinstance(v, bool)),
    "bool": ("true or false", lambda v: isinstance(v, bool)),
    "numbers": ("a list of numbers", lambda v: isinstance(v, list) and all(
        isinstance(x, (int, float)) and not isinstance(x, bool) for x in v)),
}

# The level's own fields: name -> (type, required, lowest value allowed or None, what it is).
FIELDS = {
    "number": ("int", True, 1, "the level's place in the catalogue"),
    "logs": ("int", True, 1, "logs truck one starts with"),
    "creationRate": ("number", True, 0.05, "seconds between two shots"),
    "aiming": ("bool", True, None, "the player turns the arrow instead of moving the truck"),
    "designs": (None, True, None, "the phase-one designs, one per variant"),
    "movementSpeed": ("number", False, 0.0001, None),
    "minX": ("number", False, None, None),
    "maxX": ("number", False, None, None),
    "rotationSpeed": ("number", False, 0.0001, None),
    "shootingPower": ("number", False, 0.0001, None),
    "chute": ("bool", False, None, None),
    "bonus_heights": ("numbers", False, None, None),
    "hidden_steps": ("int", False, 1, None),
}

# Element kinds: the items after the kind, (name, type, lowest value or None); those after
# `required` items may be left out.
ELEMENTS = {
    "gate": ([("z", "number", None), ("x", "number", None), ("width", "number", 0.01), ("base", "int", None),
              ("cap", "int", 1)], 4),
    "moving": ([("z", "number", None), ("x0", "number", None), ("x1", "number", None), ("width", "number", 0.01),
                ("base", "int", None), ("speed", "number", 0.0001), ("cap", "int", 1)], 6),
    "obstacle": ([("z", "number", None), ("x", "number", None), ("width", "number", 0.01), ("amount", "int", 1)], 4),
    "wall": ([("z", "number", None), ("number", "int", 1), ("width", "number", 0.01)], 2),
    "pusher": ([("z", "number", None), ("x", "number", None), ("width", "number", 0.01), ("pow", "number", 0.0001)], 4),
    "pit": ([("z", "number", None), ("x", "number", None), ("width", "number", 0.01), ("depth", "number", 0.01)], 4),
    "movingpit": ([("z", "number", None), ("x0", "number", None), ("x1", "number", None), ("width", "number", 0.01),
                   ("depth", "number", 0.01), ("speed", "number", 0.0001), ("wait", "number", 0)], 6),
    "movingfire": ([("z", "number", None), ("x0", "number", None), ("x1", "number", None), ("width", "number", 0.01),
                    ("amount", "int", 1), ("speed", "number", 0.0001), ("wait", "number", 0)], 6),
}


# What each kind does to a log that meets it: written on every element the generator places (the
# scene's TrackElement, which the players and `validate` read instead of object names). One of
# Multiply, Burn, Block, Remove, Push.
EFFECTS = {
    "gate": "Multiply", "moving": "Multiply", "obstacle": "Burn", "movingfire": "Burn", "wall": "Block",
    "pusher": "Push", "pit": "Remove", "movingpit": "Remove",
}
assert set(EFFECTS) == set(ELEMENTS), "every element kind says what it does to a log"


def suggestion(word, known):
    near = difflib.get_close_matches(str(word), list(known), n=1, cutoff=0.6)
    return f" (did you mean '{near[0]}'?)" if near else ""


def shown(value):
    return json.dumps(value) if not isinstance(value, str) else f'"{value}"'


def items_of(kind):
    items, required = ELEMENTS[kind]
    names = ", ".join(n for n, _, _ in items[:required])
    extra = ", ".join(n for n, _, _ in items[required:])
    return f'["{kind}", {names}]' + (f" (then optionally {extra})" if extra else "")


def check_value(value, type_name, lowest, pointer, problems):
    what, ok = TYPES[type_name]
    if not ok(value):
        problems.append((pointer, f"expected {what}, got {shown(value)}"))
        return False
    if lowest is not None and value < lowest:
        problems.append((pointer, f"must be at least {lowest}, got {shown(value)}"))
        return False
    return True


def check_element(element, pointer, problems):
    if not isinstance(element, list) or not element:
        problems.append((pointer, f"an element is a list [kind, ...], got {shown(element)}"))
        return
    kind = element[0]
    if not isinstance(kind, str) or kind not in ELEMENTS:
        problems.append((pointer, f"unknown element kind {shown(kind)}{suggestion(kind, ELEMENTS)}; "
                                         f"kinds: {', '.join(ELEMENTS)}"))
        return
    items, required = ELEMENTS[kind]
    given = len(element) - 1
    if given < required:
        missing = ", ".join(n for n, _, _ in items[given:required])
        problems.append((pointer, f"{kind} is missing {missing}: it is {items_of(kind)}"))
        return
    if given > len(items):
        problems.append((pointer, f"{kind} has {given} values after its kind, at most {len(items)}: it is {items_of(kind)}"))
        return
    for k, value in enumerate(element[1:]):
        name, type_name, lowest = items[k]
        check_value(value, type_name, lowest, f"{pointer}/{k + 1}", problems)


def check_document(doc):
    """[(pointer, what)] of a parsed design file, in the order of the file."""
    problems = []
    if not isinstance(doc, dict):
        return [("", f"a design file is an object {{\"number\": ..., \"designs\": [...]}}, got {shown(doc)}")]
    for key, value in doc.items():
        if key not in FIELDS:
            problems.append((f"/{key}", f"unknown field '{key}'{suggestion(key, FIELDS)}"))
            continue
        type_name, _, lowest, _ = FIELDS[key]
        if key == "designs":
            check_designs(value, problems)
        else:
            check_value(value, type_name, lowest, f"/{key}", problems)
    for key, (_, required, _, what) in FIELDS.items():
        if required and key not in doc:
            problems.append(("", f"missing field '{key}' ({what})"))
    return problems


def check_designs(designs, problems):
    if not isinstance(designs, list):
        problems.append(("/designs", f"expected a list of {VARIANTS} designs, got {shown(designs)}"))
        return
    if len(designs) != VARIANTS:
        problems.append(("/designs", f"{len(designs)} designs; a level has one for each of its {VARIANTS} "
                                     f"phase-one variants (0 to {VARIANTS - 1})"))
    for i, design in enumerate(designs):
        if not isinstance(design, list):
            problems.append((f"/designs/{i}", f"a design is a list of elements, got {shown(design)}"))
            continue
        for j, element in enumerate(design):
            check_element(element, f"/designs/{i}/{j}", problems)


def shown_path(path):
    """The file as the designer knows it: designs/LevelNN.json under tools/levelgen, else as given."""
    rel = os.path.relpath(os.path.abspath(path), HERE)
    return rel if not rel.startswith("..") else path


def check_file(path):
    """The problem lines of one design file ("FILE: /pointer: what"; "FILE:LINE:COLUMN: what" when
    it does not parse), and its document (None when it does not parse)."""
    name = shown_path(path)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        return [f"{name}: /: cannot be read: {e}"], None
    try:
        doc = json.loads(text)
    except json.JSONDecodeError as e:
        return [f"{name}:{e.lineno}:{e.colno}: {e.msg}"], None
    lines = []
    for pointer, what in check_document(doc):
        line = f"{name}: {pointer or '/'}: {what}"
        if line not in lines:
            lines.append(line)
    return lines, doc


def design_files(folder=DESIGNS):
    return [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.startswith("Level") and n.endswith(".json")]


def load(folder=DESIGNS):
    """{level name: settings} of every design file in `folder`, in catalogue order (the names'
    order). Any problem in any file: the list on standard error, and exit status 1."""
    out, lines = {}, []
    for path in design_files(folder):
        problems, doc = check_file(path)
        lines += problems
        if not problems:
            out[os.path.basename(path)[:-len(".json")]] = doc
    if lines:
        for line in lines:
            print(line, file=sys.stderr)
        print(f"design files: {len(lines)} problem{'s' if len(lines) != 1 else ''}", file=sys.stderr)
        raise SystemExit(1)
    return out


def main(argv):
    paths = argv or design_files()
    lines = []
    for p in paths:
        lines += check_file(p)[0]
    for line in lines:
        print(line)
    print(f"design files: {len(paths)} file{'s' if len(paths) != 1 else ''}, "
          f"{len(lines) or 'no'} problem{'s' if len(lines) != 1 else ''}")
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
