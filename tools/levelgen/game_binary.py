"""The built game the designer's tools play with, and how many runs they start at once.

The README builds build/release/timberyard; a tool takes `--binary PATH` for any other build
(or $TIMBERYARD_BINARY). Runs at once: one per core this process may use (its CPU affinity, so
a `taskset` or a container's limit is honoured), unless `--jobs` says otherwise.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLACES = (os.path.join("build", "release", "timberyard"), os.path.join("build", "rel", "timberyard"))


def find(given=None):
    """The game's path: `given`, else $TIMBERYARD_BINARY, else the README's build. Stops the
    program with one line saying what to do when there is none."""
    if given or os.environ.get("TIMBERYARD_BINARY"):
        path = given or os.environ["TIMBERYARD_BINARY"]
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return os.path.abspath(path)
        raise SystemExit(f"{os.path.basename(sys.argv[0])}: --binary {path}: no such program")
    for rel in PLACES:
        path = os.path.join(ROOT, rel)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    raise SystemExit(f"{os.path.basename(sys.argv[0])}: no built game at {os.path.join(ROOT, PLACES[0])}: build it as "
                     "the README says (cmake -S . -B build/release ... && cmake --build build/release) "
                     "or give --binary PATH")


def jobs(given=None):
    """Runs at once: `given`, else one per core this process may run on."""
    if given:
        return max(1, int(given))
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return max(1, os.cpu_count() or 1)


def add_arguments(ap):
    ap.add_argument("--binary", help="the game to play with (default: build/release/timberyard)")
    ap.add_argument("--jobs", type=int, help="runs at once (default: one per core this process may use)")
