"""Phase-two variants of the building module (hidden items, hand-built items), replacing the plain
item variant at their index."""


def phase2_overrides(level):
    """{variant index: object} for `level` (a dict from levels.py)."""
    return {}


def extra_files():
    return {}
