"""The shipped levels, in catalogue order, and what each one sets. levelgen.py builds a scene for
each; track_elements.py reads "number", "logs" and "track" to lay out the phase-one track.

"track" lists a level's designs (see track_elements.py for the element tuples). The game shows
the variants of a level's own range (levels 1-3: 0-2, 4-6: 3-7, 7-8: 8-10, 9-10: 11-13) and
every variant from 1 to 17 once the catalogue comes round again; each variant shows one of the
designs, mirrored on alternate passes. The item of phase two is drawn below the track's variant
index, so later variants may ask for up to 15 logs: every design here brings well over that to
the stack whatever the gates roll.

z runs down the track from 1 (under the truck's first throws) to 19 (the gathering stack beyond);
logs land from about z = 4.
"""

T = 5.6  # a gate across the whole track

LEVELS = {
    # One wide gate: every log goes through it, whatever the player does.
    "Level01": dict(number=1, logs=10, track=[
        [("gate", 9.0, 0.0, T, 3)],
        [("gate", 7.5, 0.0, T, 3)],
        [("gate", 11.0, 0.0, T, 3)],
    ]),
    # Two gates: side by side (pick one) or one after the other.
    "Level02": dict(number=2, logs=10, track=[
        [("gate", 8.0, -1.75, 2.3, 3), ("gate", 8.0, 1.75, 2.3, 2)],
        [("gate", 7.0, 0.0, T, 2), ("gate", 13.0, 0.0, T, 3, 15)],
        [("gate", 9.0, 0.0, T, 3), ("gate", 14.0, 1.4, 2.8, 2, 15)],
    ]),
    # A first burnable block to steer around.
    "Level03": dict(number=3, logs=12, track=[
        [("gate", 7.0, 0.0, T, 3), ("obstacle", 13.0, 1.6, 2.0, 5)],
        [("gate", 8.0, -1.4, 2.8, 3), ("gate", 13.0, 0.0, T, 2, 18)],
        [("obstacle", 7.5, 0.0, 1.8, 4), ("gate", 12.0, 0.0, T, 3)],
    ]),
    # Moving gates.
    "Level04": dict(number=4, logs=12, track=[
        [("moving", 8.0, -1.7, 1.7, 2.4, 3, 1.5), ("gate", 13.5, 0.0, T, 2, 20)],
        [("gate", 7.0, 0.0, T, 3), ("moving", 12.5, -1.8, 1.8, 2.2, 3, 2.0, 20)],
        [("moving", 9.0, 1.7, -1.7, 2.4, 3, 1.2), ("obstacle", 14.0, -1.8, 1.8, 6)],
    ]),
    # Walls that give way under enough logs at once.
    "Level05": dict(number=5, logs=14, track=[
        [("gate", 6.5, 0.0, T, 3), ("wall", 11.0, 5), ("gate", 15.0, 1.2, 3.0, 2, 20)],
        [("moving", 8.0, -1.7, 1.7, 2.4, 3, 1.5), ("wall", 13.0, 4)],
        [("gate", 7.0, 0.0, T, 2), ("obstacle", 10.5, 1.6, 1.8, 5), ("wall", 14.5, 4)],
    ]),
    # Pushers throwing logs over pits.
    "Level06": dict(number=6, logs=14, track=[
        [("gate", 6.5, 0.0, T, 3), ("pusher", 10.5, 0.0, T, 5.0), ("pit", 12.6, 0.0, T, 1.4),
         ("gate", 16.0, 0.0, T, 2, 20)],
        [("moving", 7.5, -1.7, 1.7, 2.4, 3, 1.5), ("pusher", 11.0, -1.5, 2.7, 5.0), ("pit", 13.1, -1.5, 2.7, 1.4),
         ("gate", 15.5, 1.5, 2.7, 3, 20)],
        [("gate", 7.0, 0.0, T, 3), ("pit", 11.5, 1.9, 2.0, 1.2), ("obstacle", 11.5, -2.1, 1.6, 6),
         ("gate", 15.0, 0.0, T, 2, 20)],
    ]),
    # Everything so far, two gates and a hazard or two on each track.
    "Level07": dict(number=7, logs=16, track=[
        [("gate", 6.5, 0.0, T, 3), ("moving", 10.5, -1.8, 1.8, 2.2, 3, 1.8, 30), ("obstacle", 14.0, 1.8, 1.6, 8),
         ("wall", 16.5, 5)],
        [("moving", 7.0, 1.7, -1.7, 2.4, 3, 1.5), ("wall", 11.0, 5), ("gate", 15.0, 0.0, T, 2, 30)],
        [("gate", 7.0, -1.75, 2.3, 3), ("gate", 7.0, 1.75, 2.3, 3), ("pusher", 11.5, 0.0, T, 5.0),
         ("pit", 13.6, 0.0, T, 1.4), ("obstacle", 16.5, -1.6, 2.0, 8)],
    ]),
    "Level08": dict(number=8, logs=16, track=[
        [("moving", 7.0, -1.8, 1.8, 2.2, 3, 1.8), ("moving", 11.0, 1.8, -1.8, 2.2, 3, 1.8, 30), ("wall", 15.5, 6)],
        [("gate", 6.5, 0.0, T, 3), ("pusher", 10.0, 1.6, 2.4, 5.0), ("pit", 12.1, 1.6, 2.4, 1.4),
         ("obstacle", 12.1, -2.0, 1.8, 8), ("moving", 15.5, -1.8, 1.8, 2.2, 2, 2.0, 30)],
        [("gate", 7.0, 0.0, T, 2), ("wall", 10.5, 5), ("gate", 14.0, 0.0, T, 3, 30), ("pit", 16.8, -2.0, 1.6, 1.2)],
    ]),
    # Three gates, and more in the way.
    "Level09": dict(number=9, logs=18, track=[
        [("gate", 6.5, 0.0, T, 3), ("obstacle", 9.5, -1.8, 1.8, 10), ("moving", 11.5, -1.6, 1.6, 2.4, 2, 1.6, 30),
         ("wall", 14.5, 6), ("gate", 17.0, 1.4, 2.8, 2, 25)],
        [("moving", 7.0, -1.8, 1.8, 2.2, 3, 2.0), ("gate", 10.5, 0.0, T, 2, 30), ("obstacle", 13.5, 1.9, 1.8, 10),
         ("pit", 13.5, -1.9, 1.8, 1.2), ("gate", 16.5, 0.0, T, 2, 25)],
        [("gate", 6.5, -1.75, 2.3, 3), ("gate", 6.5, 1.75, 2.3, 2), ("wall", 10.0, 6), ("pusher", 12.5, 0.0, T, 5.0),
         ("pit", 14.6, 0.0, T, 1.4), ("gate", 17.0, 0.0, T, 2, 25)],
    ]),
    # The longest run: the most logs on the track at once.
    "Level10": dict(number=10, logs=20, track=[
        [("gate", 6.5, 0.0, T, 3), ("moving", 9.5, -1.8, 1.8, 2.2, 3, 2.0, 35), ("obstacle", 12.0, 1.7, 1.8, 10),
         ("wall", 14.5, 7), ("gate", 17.0, 0.0, T, 2, 25)],
        [("gate", 6.5, 0.0, T, 3), ("pusher", 10.0, 0.0, T, 5.0), ("pit", 12.1, 0.0, T, 1.4),
         ("moving", 14.0, 1.8, -1.8, 2.2, 3, 1.8, 35), ("obstacle", 16.8, -1.8, 1.6, 10)],
        [("moving", 7.0, -1.8, 1.8, 2.2, 3, 1.6), ("gate", 10.5, 0.0, T, 3, 35), ("wall", 13.5, 6),
         ("obstacle", 16.0, 1.8, 1.6, 10), ("gate", 17.5, -1.2, 3.0, 2, 25)],
    ]),
}
