"""The shipped levels, in catalogue order, and what each one sets. levelgen.py builds a scene for
each; track_elements.py reads "number" (and anything else it adds here) to pick what stands on
the track."""

LEVELS = {
    "Level01": dict(number=1, logs=10),
}
