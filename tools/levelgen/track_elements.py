"""What stands on the phase-one track of each layout variant: gates, obstacles, walls, pushers,
dead zones. levelgen.py calls phase1_elements for each of the 18 variants of every level."""


def phase1_elements(index, level):
    """Objects placed on variant `index` of the track for `level` (a dict from levels.py)."""
    return []


def extra_files():
    """Templates, materials or scenes of the track elements, by path under content/."""
    return {}
