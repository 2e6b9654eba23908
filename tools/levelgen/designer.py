#!/usr/bin/env python3
"""Proposes phase-one track designs for a level from its number and a seed, and keeps the ones
that play as the level should (tune.py measures them). What it keeps it writes into the level's
design file, tools/levelgen/designs/LevelNN.json (see docs/level-design.md):

    python3 tools/levelgen/designer.py Level07            # fills the variants the file lacks
    python3 tools/levelgen/designer.py Level07 --redo 9   # proposes variant 9 anew
    python3 tools/levelgen/designer.py --all --seeds 6    # every design file
    python3 tools/levelgen/designer.py Level21            # a new level: writes its design file

It plays with the README's build (build/release/timberyard) or --binary PATH, one run per core
it may use (--jobs J for fewer).

The track has three lanes, the rails' two sides and the middle where a player who never steers
sends every log. A design sets rows across the track: gates of different values side by side
(the best one guarded by a fire block, a pit, or a moving gate that has to be met), and whole
rows a stream must get through (walls that only enough logs at once break). The middle lane
gets poorer as levels go on, so steering to the right lane matters more and more.
"""

import argparse
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

DESIGNS = os.path.join(HERE, "designs")
LANE = 1.9           # x of the side lanes; the middle lane is x = 0
LANE_W = 1.6         # gates, blocks and pits of one lane: a gap between neighbours on screen
ROWS = (7.0, 11.5, 16.0)
VARIANTS = 18


def level_range(number):
    """Phase-one variants the game draws from at this level number."""
    table = {1: (0, 3), 2: (0, 3), 3: (0, 3), 4: (3, 8), 5: (3, 8), 6: (3, 8), 7: (8, 11), 8: (8, 11),
             9: (11, 14), 10: (11, 14), 11: (14, 16), 12: (16, 18)}
    return range(*table.get(number, (1, 18)))


def tuning(number):
    """A level's own settings, before its designs: logs, the pace of the shots, the control mode
    and, from level 4, the items it builds."""
    if number <= 3:
        return {"number": number, "logs": 22, "creationRate": 0.7, "aiming": number in AIMING}
    # Few logs for the item: what the hazards take from a player who stands still decides the
    # level. The items of a level are of about one size, so the logs it asks for are the design's
    # matter rather than the draw's; they grow with the levels.
    logs = 18 if number <= 10 else 22
    if number in AIMING:
        logs += 2  # an aimed stream is harder to keep out of a hazard's way
    return {"number": number, "logs": logs, "creationRate": 0.9 if number <= 10 else 0.85,
            "aiming": number in AIMING, "items": items_for(number)}


def items_for(number):
    """The items a level builds, by the logs they take: 8 on levels 4-10, 9-10 from level 11."""
    if number <= 10:
        return ["Tower", "BigRaft", "Hut"]
    return ["LongFence", "BigPyramid", "BigStar", "TallTower"]


AIMING = (6, 14, 19)  # levels played by turning the arrow


def gate(z, x, base, cap=None, width=LANE_W):
    return ["gate", z, x, width, base] + ([cap] if cap else [])


SIDES = {"L": -LANE, "M": 0.0, "R": LANE}


def live_lane(number, variant):
    """The lane a design keeps alive. Across the variants a level shows, the left, middle and
    right lanes take turns, so no place to stand and wait wins most of a level's plays."""
    shown = list(level_range(number))
    k = shown.index(variant) if variant in shown else variant
    return "LRM"[k % 3]


def propose(number, variant, rng):
    """One design for `number` (1-20) on `variant`, from `rng`.

    A design keeps one lane alive all the way down (`live_lane`); each other lane meets a pit
    somewhere, or a fire too big to burn through. The dead lanes carry the bigger signs at first
    (a bait), so reading the first row alone misleads; the live lane pays for its gates with a
    fire that burns out, or hides its gate past a pit that a springboard jumps. Rows are chosen
    from motifs so that a level's designs differ in shape, not only in numbers.

    Two gates never stand side by side closer than a log is long: a log touching both would be
    cut by each in turn, its copies by the other, and so on. So a row holds either the two side
    lanes' gates, with the middle free or barred by a fire block or a pit, or one element of the
    middle, or one element across the whole track."""
    logs = tuning(number)["logs"]
    if number <= 3:
        return teaching(number, variant, rng)
    live = live_lane(number, variant)
    dead = [k for k in "LMR" if k != live]
    hard = min(1.0, (number - 4) / 10.0)  # 0 at level 4, 1 from level 14 on
    rows = [rng.choice((ROWS[0] - 0.5, ROWS[0])), ROWS[1], rng.choice((ROWS[2], ROWS[2] + 0.5))]
    # Which row kills each dead lane: never all in one row, so the first row alone never tells.
    kill_row = {dead[0]: rng.choice((0, 1)), dead[1]: rng.choice((1, 2))}
    out = []
    jumped = False
    fire_paid = False
    gain = 1.0  # what the live lane's gates make of one log so far (their rolls' mean)
    for r, z in enumerate(rows):
        motif = rng.choice(row_motifs(number, r, live))
        if motif in ("wall", "moving") and r == 2 and any(kill_row[k] == 2 for k in dead if k == "M" or motif == "wall"):
            motif = "lanes"  # the last row still has a lane to close
        if motif == "wall":
            out.append(["wall", z, rng.randint(5, 7 + int(3 * hard))])
            for k in dead:
                if kill_row[k] == r:
                    kill_row[k] = r + 1
            continue
        if motif == "moving":
            # A gate sliding between the live lane and the middle: met in the live lane it stops
            # there for good; a log that meets it in the middle makes it stop over nothing.
            x = SIDES[live]
            x0, x1 = sorted((x + (0.4 if x > 0 else -0.4), 0.0))
            base = rng.choice((3, 4))
            out.append(["moving", z, x0, x1, LANE_W, base, round(rng.uniform(1.0, 1.8), 1)])
            gain *= (1 + MEAN_ROLL[base]) / 2  # met in the live lane, or missed there
            for k in dead:
                if k != "M" and kill_row[k] == r:
                    out.append(["pit", z, SIDES[k], LANE_W, 1.2])
            if "M" in dead and kill_row["M"] == r:
                kill_row["M"] = r + 1
            continue
        slots = {}
        for k in dead:
            if kill_row[k] == r:
                # A fire too big to burn through only before any bait could multiply its logs.
                slots[k] = "bigfire" if r == 0 and rng.random() < 0.25 else "pit"
            elif r < max(kill_row.values()) or r == 0:
                slots[k] = "bait" if k != "M" else rng.choice(("bait", "empty"))
            else:
                slots[k] = rng.choice(("empty", "bait"))
        # The live lane.
        if r == 0:
            slots[live] = "gate"
        elif not fire_paid and (rng.random() < 0.6 or r == 2):
            slots[live] = "fire"
            fire_paid = True
        elif not jumped and motif == "jump":
            slots[live] = "jump"
            jumped = True
        else:
            slots[live] = rng.choice(("gate", "empty"))
        # Gates side by side only on the two sides: a middle gate bars the sides from gates.
        if slots.get("M") in ("gate", "bait"):
            for k in "LR":
                if slots[k] in ("gate", "bait"):
                    slots["M"] = "empty" if live != "M" else slots["M"]
                    if slots["M"] != "empty":
                        slots[k] = "empty"
        for k, what in slots.items():
            x = SIDES[k]
            if what == "pit":
                out.append(["pit", z, x, LANE_W, 1.2])
            elif what == "bigfire":
                out.append(["obstacle", z, x, LANE_W, 2 * logs])
            elif what == "bait":
                out.append(gate(z, x, rng.choice((4, 5))))
            elif what == "gate":
                base = 3 if r == 0 else 2
                cap = None if r == 0 else rng.randint(logs, 2 * logs)
                out.append(gate(z, x, base, cap=cap))
                gain *= MEAN_ROLL[base]
            elif what == "fire":
                # Burns the first logs of the live lane: a third of what the lane brings by then
                # more as levels go on. A player who comes and goes brings the lane a third of the
                # logs and has paid the fire with them all.
                out.append(["obstacle", z, x, LANE_W, int(logs * gain * fire_share(number))])
            elif what == "jump":
                out += [["pusher", z - 1.0, x, LANE_W, 5.0], ["pit", z + 1.2, x, LANE_W, 1.4]]
    return out


def has_shuttles():
    """Whether the game has pits and fire blocks that travel across the track."""
    import design_schema
    return "movingpit" in design_schema.ELEMENTS and "movingfire" in design_schema.ELEMENTS


# Where a travelling hazard runs: between two lanes' middles, or from one side over the middle
# to the other.
RUNS = (("L", "R"), ("R", "L"), ("L", "M"), ("M", "L"), ("R", "M"), ("M", "R"))


def propose_timed(number, variant, rng):
    """One design for `number` (4-20) on `variant` whose best lane changes while the level runs.

    A pit or a fire block that travels to and fro across the track (resting a while at each end)
    closes one lane and then another, so the lane to be in changes with time, not only from row to
    row: a player who stands still anywhere sends many of its logs into it, a player who watches
    moves out of its way and back. A wide pit closes two lanes at once and leaves one side open,
    then the other. The gates pay for the risk: a capped gate only for its first cuts, which a
    player who stands in the wrong place spends on logs that fall into the pit after it; fires a
    few logs burn out open a lane later; the middle, where a player who never steers sends
    everything, meets a pit or the hazard's run.

    The logs a level brings are few for the item it builds (`tuning`), so what the hazards take
    from a player who stands still decides the level. A row that holds a travelling hazard over
    the whole track holds nothing else; one that travels between two lanes leaves the third lane
    to a gate or a pit. Rows are drawn from motifs, so that a level's designs differ in shape."""
    logs = tuning(number)["logs"]
    hard = min(1.0, max(0.0, (number - 4) / 12.0))
    rows = [rng.choice((ROWS[0] - 0.5, ROWS[0])), ROWS[1], rng.choice((ROWS[2], ROWS[2] + 0.5))]
    timed = ("wide", "sweep", "half", "fire")
    # Where the travelling hazards stand: one or two rows, never none.
    where = rng.choice(((1,), (2,), (0,), (1, 2), (0, 2), (0, 1)) if number >= 9 else ((1,), (2,), (0,), (1, 2)))
    motifs = []
    for r in range(3):
        if r in where:
            # A block on the move stands tall: only in the last row, with no sign behind it to hide.
            motifs.append(rng.choice(timed + ("wide",) if r == 2 else ("wide", "wide", "sweep", "half")))
        elif r == 0:
            motifs.append(rng.choice(("sides", "sides", "mid", "moving", "burn")))
        else:
            motifs.append(rng.choice(("sides", "sides", "mid", "burn", "empty") + (("wall",) if number >= 5 else ())))
    out = []

    def speed():
        return round(rng.uniform(0.6, 1.2 + 0.6 * hard), 1)

    def wait():
        return round(rng.uniform(1.0, 3.0), 1)

    def capped(z, x, base):
        return gate(z, x, base, cap=rng.randint(2, 4 + int(3 * hard)))

    for r, (motif, z) in enumerate(zip(motifs, rows)):
        if motif == "wide":
            # A pit over two lanes at once: one side lane open, then the other.
            w = round(rng.uniform(3.4, 4.0), 1)
            a = round(w / 2 - 1.0, 2)
            x0 = rng.choice((-a, a))
            out.append(["movingpit", z, x0, -x0, w, 1.2, speed(), wait()])
        elif motif == "sweep":
            x0 = rng.choice((-LANE, LANE))
            out.append(["movingpit", z, x0, -x0, LANE_W, 1.2, speed(), wait()])
        elif motif == "half":
            run = rng.choice(RUNS[2:])
            kind = rng.choice(("movingpit", "movingpit", "movingfire")) if r == 2 else "movingpit"
            x0, x1 = SIDES[run[0]], SIDES[run[1]]
            if kind == "movingpit":
                out.append(["movingpit", z, x0, x1, LANE_W, 1.2, speed(), wait()])
            else:
                out.append(["movingfire", z, x0, x1, LANE_W, rng.choice((2 * logs, 3 * logs)), speed(), wait()])
            third = ({"L", "M", "R"} - set(run)).pop()
            # A gate's frame is wider than its lane on screen: beside a hazard's run, only a pit.
            out.append(["pit", z, SIDES[third], LANE_W, 1.2])
        elif motif == "fire":
            run = rng.choice(RUNS)
            x0, x1 = SIDES[run[0]], SIDES[run[1]]
            out.append(["movingfire", z, x0, x1, LANE_W, rng.choice((2 * logs, 3 * logs)), speed(), wait()])
            if set(run) != {"L", "R"}:
                third = ({"L", "M", "R"} - set(run)).pop()
                out.append(["pit", z, SIDES[third], LANE_W, 1.2])
        elif motif == "sides":
            big, small = rng.sample(("L", "R"), 2)
            out.append(capped(z, SIDES[big], rng.choice((4, 5))))
            out.append(gate(z, SIDES[small], 2, cap=rng.choice((None, rng.randint(2, 6)))))
            m = rng.choice(("pit", "pit", "empty"))
            if m == "pit":
                out.append(["pit", z, 0.0, LANE_W, 1.2])
        elif motif == "mid":
            out.append(capped(z, 0.0, rng.choice((3, 4))))
            for k in "LR":
                if rng.random() < 0.5:
                    out.append(["pit", z, SIDES[k], LANE_W, 1.2])
        elif motif == "moving":
            side = rng.choice(("L", "R"))
            x = SIDES[side]
            x0, x1 = sorted((x + (0.4 if x > 0 else -0.4), 0.0))
            if rng.random() < 0.5:
                x0, x1 = x1, x0
            out.append(["moving", z, x0, x1, LANE_W, rng.choice((3, 4)), round(rng.uniform(1.0, 1.8), 1),
                        rng.randint(2, 5)])
            other = "R" if side == "L" else "L"
            out.append(["pit", z, SIDES[other], LANE_W, 1.2])
        elif motif == "burn":
            # A fire a few logs put out, before a better gate: the lane opens later.
            k = rng.choice(("L", "R", "M"))
            out.append(["obstacle", z, SIDES[k], LANE_W, rng.randint(2, 5)])
            for j in "LMR":
                if j != k and rng.random() < 0.4:
                    out.append(["pit", z, SIDES[j], LANE_W, 1.2])
        elif motif == "wall":
            out.append(["wall", z, rng.randint(3, 5 + int(2 * hard))])
    return out


def propose_rest(number, variant, rng):
    """One design for `number` (11-20) whose safe side changes two or three times a level: a pit
    that rests long at one side lane, then crosses fast to rest at the other, with the middle
    closed by a standing pit. A player who stands still anywhere loses about half the logs, one
    who watches loses few; a fire across the whole track then takes a toll of logs that the
    watching player can pay and the standing one cannot. A slow pit sweeping every lane before a
    rich middle gate is the other such shape: it passes a player who stands still, and a player
    who watches dodges it."""
    logs = tuning(number)["logs"]
    rows = [rng.choice((ROWS[0] - 0.5, ROWS[0])), ROWS[1], rng.choice((ROWS[2], ROWS[2] + 0.5))]
    out = []
    if rng.random() < 0.3:
        # The slow sweep, then the middle gate, then the toll.
        x0 = rng.choice((-LANE, LANE))
        out.append(["movingpit", rows[0], x0, -x0, LANE_W, 1.2, round(rng.uniform(0.8, 1.3), 1), 0.5])
        base = rng.choice((3, 4))
        out.append(gate(rows[1], 0.0, base, cap=rng.choice((None, rng.randint(logs // 2, logs)))))
        for k in "LR":
            if rng.random() < 0.5:
                out.append(["pit", rows[1], SIDES[k], LANE_W, 1.2])
        gain = MEAN_ROLL[base] * 0.7
        toll = max(2, int(logs * gain * rng.uniform(0.45, 0.62) - 10))
        out.append(["obstacle", rows[2], 0.0, 5.6, toll])
        return out
    # Which row holds the resting pit, which the middle pit with the side gates, which the toll.
    order = rng.choice(((0, 1, 2), (1, 0, 2), (2, 0, 1), (0, 2, 1), (2, 1, 0)))
    r_shuttle, r_gates, r_toll = order
    x0 = rng.choice((-LANE, LANE))
    out.append(["movingpit", rows[r_shuttle], x0, -x0, LANE_W, 1.2, round(rng.uniform(2.5, 3.5), 1),
                round(rng.uniform(5.5, 9.0), 1)])
    base = rng.choice((2, 2, 3))
    cap = rng.choice((None, None, rng.randint(logs, 2 * logs)))
    out.append(gate(rows[r_gates], -LANE, base, cap=cap))
    out.append(gate(rows[r_gates], LANE, base, cap=cap))
    out.append(["pit", rows[r_gates], 0.0, LANE_W, 1.2])
    gain = MEAN_ROLL[base] if r_toll > r_gates else 1.0
    toll = max(2, int(logs * gain * rng.uniform(0.55, 0.75) - 10))
    out.append(["obstacle", rows[r_toll], 0.0, 5.6, toll])
    return out


def fire_share(number):
    """The share of what the live lane brings that its fire burns: a player who comes and goes
    brings the lane about a third of the logs, and has paid the fire with all of them."""
    return 0.45 + 0.1 * min(1.0, (number - 4) / 10.0)


# The mean value a gate of a base shows (a roll of base-2 .. base+2; 1 shows X2, 0 or below removes
# the gate, which then lets logs through uncut).
MEAN_ROLL = {2: (1 + 2 + 2 + 3 + 4) / 5, 3: (2 + 2 + 3 + 4 + 5) / 5, 4: (2 + 3 + 4 + 5 + 6) / 5}


def row_motifs(number, r, live):
    """The kinds of row a design may put at row `r`."""
    motifs = ["lanes", "lanes"]
    if r > 0:
        if number >= 5:
            motifs.append("wall")
        if number >= 6:
            motifs.append("jump")
    if live != "M" and number >= 4 and r < 2:
        motifs.append("moving")
    return motifs


def live_of(design):
    """The lanes a design leaves alive: those that meet no pit (but one a springboard jumps) and
    no fire before any gate that is bigger than the logs a level has."""
    def lane(x):
        return "L" if x < -0.5 else "R" if x > 0.5 else "M"
    closed = set()
    jumps = {lane(e[2]) for e in design if e[0] == "pusher"}
    pits = {}
    gates = {}
    for e in sorted(design, key=lambda e: e[1]):
        if e[0] == "gate" and e[3] < 3:
            gates.setdefault(lane(e[2]), e[1])
        elif e[0] == "moving":
            for x in (e[2], e[3]):
                gates.setdefault(lane(x), e[1])
    for e in design:
        if e[0] == "pit":
            pits.setdefault(lane(e[2]), []).append(e[1])
        elif e[0] == "obstacle" and e[4] >= 40 and gates.get(lane(e[2]), 99) > e[1]:
            closed.add(lane(e[2]))
    for k, zs in pits.items():
        if k not in jumps or len(zs) > 1:
            closed.add(k)
    return [k for k in "LMR" if k not in closed]


def even_sides(doc, number, seeds=8, pool=None, log=print):
    """Mirrors the designs a level shows at its own number so that as many keep the left lane
    alive as the right, where the mirror image plays as well: a player who holds one side all
    level then wins no more of them than the other side's holder. A mirror image does not always
    play the same: a gate's copies land beside the cut log on its left only, so a left lane's
    stream runs nearer the rail and a right lane's nearer the middle. Each shown design is played
    both ways by the player who looks, and the side it wins more is kept when it wins clearly more."""
    import tune
    shown = [v for v in level_range(number) if doc["designs"][v]]
    want = "L"
    for v in shown:
        design = doc["designs"][v]
        live = live_of(design)
        if live not in (["L"], ["R"]):
            continue
        seeds_ = [number * 100 + k for k in range(seeds)]
        here = tune.measure_players(doc, design, v, seeds_, [looker()], pool=pool)[looker()]["win"]
        there = tune.measure_players(doc, mirror(design), v, seeds_, [looker()], pool=pool)[looker()]["win"]
        if there > here + 0.15 or (live[0] != want and there >= here - 0.15):
            doc["designs"][v] = mirror(design)
            here, there = there, here
        got = live_of(doc["designs"][v])[0]
        log(f"{doc.get('number')} v{v:02d}: keeps {got} alive ({looker()} {here:.2f}, mirrored {there:.2f})")
        if got == want:
            want = "R" if want == "L" else "L"
    return doc


def teaching(number, variant, rng):
    """Levels 1-3 each teach one thing: 1 the gates (standing gates, one in the middle), 2 the
    pit (the middle falls away, a side lane is the way on), 3 the fire that burns out (the
    richer side is guarded by a fire that a few logs put out)."""
    side = rng.choice((-1, 1))
    best, other = side * LANE, -side * LANE
    z1 = rng.choice((ROWS[0] - 0.5, ROWS[0]))
    z3 = rng.choice((ROWS[2], ROWS[2] + 0.5))
    logs = tuning(number)["logs"]
    # Level 1's first gates are capped (their plates count the cuts left): the richer side pays
    # for its first logs only, and then the other side is the better one.
    if number == 1:
        out = [gate(z1, best, 5, cap=5), gate(z1, other, 4, cap=6),
               gate(ROWS[1], 0.0, rng.choice((3, 4)), cap=rng.randint(9, 13))]
        if rng.random() < 0.5:
            out += [gate(z3, best, 3, cap=rng.randint(18, 27)), gate(z3, other, 3, cap=rng.randint(18, 27))]
        else:
            out.append(gate(z3, 0.0, 3, cap=rng.randint(20, 27), width=5.6))
        return out
    if number == 2:
        # The middle falls away into a pit; the sides go on.
        out = [gate(z1, best, rng.choice((4, 5))), gate(z1, other, rng.choice((2, 3))), ["pit", z1, 0.0, LANE_W, 1.2]]
        if rng.random() < 0.5:
            out.append(gate(ROWS[1], 0.0, 2, cap=rng.randint(logs // 2, logs)))
        if rng.random() < 0.5:
            out += [gate(z3, best, 3, cap=rng.randint(logs, 2 * logs)), gate(z3, other, rng.choice((2, 3)), cap=logs)]
        else:
            out.append(gate(z3, 0.0, 3, cap=rng.randint(logs, 2 * logs), width=5.6))
        return out
    # The richer side waits behind a fire that a few logs put out.
    out = [gate(z1, best, rng.choice((3, 4))), gate(z1, other, 3), ["obstacle", ROWS[1], best, LANE_W, rng.randint(4, 8)]]
    if rng.random() < 0.5:
        out += [gate(z3, best, 4, cap=rng.randint(logs, 2 * logs)), gate(z3, other, 3, cap=logs)]
    else:
        out.append(gate(z3, 0.0, 3, cap=rng.randint(logs, 2 * logs), width=5.6))
    return out


def signature(design):
    """What makes two designs the same to a player, mirror images included: the kind, value and
    place of each element (caps, widths and speeds do not show)."""
    def shown(d):
        out = []
        for e in d:
            value = {"gate": 4, "moving": 5, "obstacle": 4, "wall": 2, "movingfire": 5}.get(e[0])
            x = 0.0 if e[0] == "wall" else e[2]
            out.append(f"{e[0]}:{e[value] if value else ''}@{x:.1f},{e[1]:.1f}")
        return json.dumps(sorted(out))
    return min(shown(design), shown(mirror(design)))


def shape(design):
    """A design's shape as a player tells two apart: the kinds of element in each row and on
    which side (left, middle, right, or across), numbers and mirror images ignored."""
    def side(x):
        return "L" if x < -0.5 else "R" if x > 0.5 else "M"

    def rows(d):
        out = {}
        for e in d:
            z = e[1]
            key = min(range(len(ROWS)), key=lambda k: abs(ROWS[k] - z))
            if e[0] == "wall" or (e[0] == "gate" and e[3] > 3):
                where = "A"
            elif e[0] in ("moving", "movingpit", "movingfire"):
                where = side((e[2] + e[3]) / 2) + "~"
            else:
                where = side(e[2])
            out.setdefault(key, []).append(f"{e[0]}@{where}")
        return json.dumps([sorted(out.get(k, [])) for k in range(len(ROWS))])
    return min(rows(design), rows(mirror(design)))


def first_row(design):
    """The kinds and sides of a design's first row, mirror images ignored."""
    return json.loads(shape(design))[0]


def mirror(design):
    import track_elements
    return [list(track_elements.mirrored(tuple(e))) for e in design]


def bands(number):
    """What a kept design must measure, by the players of tune.py: the least win rate of the
    player who looks (`human:1` where the game has it, else `steer`, else the picker), the most
    of `lanes`, the least share of the eleven holds that lose it (so only a narrow lane lives)."""
    if number <= 3:
        return {"looks": 0.97, "lanes": None, "holds_losing": 0.0}
    if number <= 10:
        return {"looks": 0.9, "lanes": 0.25, "holds_losing": 0.6}
    return {"looks": 0.8, "lanes": 0.1, "holds_losing": 0.7}


def looker():
    """The player standing for a person who watches the track."""
    import tune
    have = tune.game_policies()
    return "human:1" if "human:1" in have else "steer"


def shortfall(number, res):
    """How far a measured design is from its level's bands: 0 when it meets them all."""
    b = bands(number)
    look = res[looker()]
    miss = max(0.0, b["looks"] - look["win"]) * 4
    if b["lanes"] is not None:
        miss += max(0.0, res["lanes"]["win"] - b["lanes"]) * 2
    import tune
    losing = sum(res[h]["win"] < 0.5 for h in tune.HOLDS) / len(tune.HOLDS)
    miss += max(0.0, b["holds_losing"] - losing)
    best = res["picker"]
    miss += max(0.0, 30 - best["length"]) / 30 + max(0.0, best["length"] - 90) / 30
    # Logs still running after the last shot: a design's part of the pace (the hand-over after
    # them is the game's); a long run-out is a stream a wall or a jam holds back.
    miss += max(0.0, best["runout"] - 0.35) * 2
    return miss


PLAYERS = ("steer", "lanes", "picker")  # + the holds, which the picker plays


def describe(res):
    look = looker()
    return (f"{look} {res[look]['win']:.2f}/{res[look]['median']:.0f} picker {res['picker']['win']:.2f}/"
            f"{res['picker']['median']:.0f} lanes {res['lanes']['win']:.2f} holds winning "
            f"{sum(res[h]['win'] >= 0.5 for h in __import__('tune').HOLDS)}/11 "
            f"{res['picker']['length']:.0f}s runout {res['picker']['runout']:.2f}")


def players():
    return list(PLAYERS) + ([looker()] if looker() not in PLAYERS else [])


def load(name):
    """The level's design file, checked (a problem stops the program, listed at its place); None
    for a level that has none yet."""
    import design_schema
    path = os.path.join(DESIGNS, f"{name}.json")
    if not os.path.exists(path):
        return None
    problems, doc = design_schema.check_file(path)
    if problems:
        raise SystemExit("\n".join(problems))
    return doc


def save(name, doc):
    os.makedirs(DESIGNS, exist_ok=True)
    with open(os.path.join(DESIGNS, f"{name}.json"), "w") as f:
        f.write(format_doc(doc))


def format_doc(doc):
    """One element a line, so a designer reads and edits a design at a glance."""
    head = {k: v for k, v in doc.items() if k != "designs"}
    lines = ["{"]
    for k, v in head.items():
        lines.append(f' "{k}": {json.dumps(v)},')
    lines.append(' "designs": [')
    for i, design in enumerate(doc["designs"]):
        lines.append("  [")
        for j, e in enumerate(design):
            lines.append("   " + json.dumps(e) + ("," if j + 1 < len(design) else ""))
        lines.append("  ]" + ("," if i + 1 < len(doc["designs"]) else ""))
    lines.append(" ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def design_level(name, number, seeds, redo=(), tries=4, pool=None, log=print, verify=False, fresh=False):
    """Fills the variants `name`'s file lacks (and those in `redo`); with `verify`, measures the
    designs a level shows at its own number again and proposes anew where one misses its bands
    (the better of the old and the new is kept)."""
    import tune
    doc = load(name) or dict(tuning(number), designs=[])
    if fresh:
        doc = dict(doc, **tuning(number), designs=[])
    designs = doc["designs"]
    while len(designs) < VARIANTS:
        designs.append(None)
    seen = {signature(d) for d in designs if d}
    shapes = {}
    for d in designs:
        if d:
            shapes[shape(d)] = shapes.get(shape(d), 0) + 1
    shown = set(level_range(number))
    for v in range(VARIANTS):
        kept, kept_miss = None, None
        if designs[v] and v not in redo:
            if not (verify and v in shown):
                continue
            res = tune.measure_players(doc, designs[v], v, [number * 100 + k for k in range(seeds)],
                                       players(), pool=pool)
            kept, kept_miss = designs[v], shortfall(number, res)
            log(f"{name} v{v:02d} as it is: {describe(res)} miss {kept_miss:.2f}")
            if kept_miss == 0:
                continue
            seen.discard(signature(designs[v]))
        rng = random.Random(number * 1000 + v + (7919 if kept else 0))
        measured = 0
        for _ in range(40):
            cand = propose(number, v, rng)
            if signature(cand) in seen:
                continue  # a design of its own on every variant
            if shapes.get(shape(cand), 0) >= 2 and number > 3:
                continue  # the variants of a level differ in shape, not only in numbers
            if v not in shown:
                kept = cand  # shown only once the catalogue comes round again
                break
            res = tune.measure_players(doc, cand, v, [number * 100 + k for k in range(seeds)], players(), pool=pool)
            miss = shortfall(number, res)
            log(f"{name} v{v:02d} try {measured}: {describe(res)} miss {miss:.2f}")
            if kept_miss is None or miss < kept_miss:
                kept, kept_miss = cand, miss
            measured += 1
            if miss == 0 or measured >= tries:
                break
        if kept is None:
            raise SystemExit(f"{name} v{v:02d}: no design of its own found")
        designs[v] = kept
        seen.add(signature(kept))
        shapes[shape(kept)] = shapes.get(shape(kept), 0) + 1
    if number > 3:
        even_sides(doc, number, pool=pool, log=log)
    save(name, doc)
    return doc


POOL_PLAYERS = ("holds", "lanes", "human:1", "human:2", "human:3", "steer")


def targets(number):
    """What the designs a level shows must measure together (the level's bands, with a little
    room for the few runs a design is measured with)."""
    early, mid = number <= 3, number <= 10
    return {"hold": None if early else 0.25 if mid else 0.12,
            "lanes": None if early else 0.2 if mid else 0.08,
            "human1": 0.97 if early else 0.9 if mid else 0.8,
            "steer": 0.99 if early else 0.96 if mid else 0.93,
            "changes": 1 if early else 2 if mid else 3,
            "beats": 0.0 if early else 0.85,
            # The middle grade's rate falls gently from level to level, the weakest loses most of
            # the last levels.
            "human2": max(0.55, 0.95 - 0.022 * max(0, number - 3)),
            "human3": 0.9 if early else None if number < 18 else 0.45}


# What a set loses for falling short of the skill bands: the share of its designs in which the
# player who looks changes lanes as often as the level asks (more than half of them, so the
# level's median does), the lane player's win rate, and the share of seeds on which the player who
# looks scores above the lane player.
CHANGES_WEIGHT = 1.0
LANES_WEIGHT = 4.0
BEATS_WEIGHT = 4.0
STEER_WEIGHT = 4.0
H3_WEIGHT = 6.0


def beats_lanes(r):
    """The share of seeds on which human:1 scores above the lane player (0 where not measured)."""
    mine, theirs = r["human:1"].get("scores") or {}, r["lanes"].get("scores") or {}
    seeds = [s for s in mine if s in theirs]
    return sum(mine[s] > theirs[s] for s in seeds) / len(seeds) if seeds else 0.0


def set_miss(number, picked):
    """How far a set of measured designs, shown in turn, is from the level's bands (0: within)."""
    t = targets(number)
    n = len(picked)
    mean = lambda f: sum(f(r) for r in picked) / n  # noqa: E731
    miss = 0.0
    if t["hold"] is not None:
        holds = [h for h in picked[0] if h.startswith("hold:")]
        worst = max(mean(lambda r, h=h: r[h]["win"]) for h in holds)
        miss += 3 * max(0.0, worst - t["hold"])
        miss += LANES_WEIGHT * max(0.0, mean(lambda r: r["lanes"]["win"]) - t["lanes"])
        miss += BEATS_WEIGHT * max(0.0, t["beats"] - mean(beats_lanes))
    miss += 6 * max(0.0, t["human1"] - mean(lambda r: r["human:1"]["win"]))
    miss += STEER_WEIGHT * max(0.0, t["steer"] - mean(lambda r: r["steer"]["win"]))
    h2 = mean(lambda r: r["human:2"]["win"])
    # Falling short of the middle grade's curve costs more than passing it: the band is a fall of
    # at most 12 points from one level to the next.
    miss += 1.0 * abs(t["human2"] - h2) + 6.0 * max(0.0, t["human2"] - h2)
    # The lane to be in should change while the level runs: a set in which few designs ask for the
    # level's lane changes is worse.
    miss += CHANGES_WEIGHT * max(0.0, 0.65 - mean(lambda r: (r["human:1"].get("changes") or 0) >= t["changes"]))
    if t["human3"] is not None:
        h3 = mean(lambda r: r["human:3"]["win"])
        miss += (2 if number <= 3 else H3_WEIGHT) * (max(0.0, t["human3"] - h3) if number <= 3 else max(0.0, h3 - t["human3"]))
    return miss


def design_miss(number, r):
    """How far one measured design is from its level's bands on its own."""
    t = targets(number)
    miss = set_miss(number, [r])
    changes = r["human:1"].get("changes") or 0
    miss += 0.15 * max(0.0, t["changes"] - changes)
    length = r["human:1"]["length"]
    miss += max(0.0, 31 - length) / 10 + max(0.0, length - 88) / 10
    runout = r["human:1"].get("runout")
    if runout is not None:
        miss += 2 * max(0.0, runout - 0.22)
    return miss


def pool_level(name, number, size=60, runs=10, jobs=None, log=print, keep_unshown=True, measured=None, refuse=()):
    """Proposes `size` designs whose best lane changes while the level runs, measures each shown
    on every variant against the players who stand for people, and gives the variants the level
    shows at its own number the set that measures best together (each design of its own, at most
    three of one shape, at least six shapes); the variants shown only once the catalogue comes
    round again get the next best."""
    import tune
    doc = dict(load(name) or {}, **tuning(number))
    doc = dict(doc, designs=list(doc.get("designs") or []))
    rng = random.Random(number * 7919 + size)
    cands, seen = [], set()
    shown_range = list(level_range(number))
    while len(cands) < size:
        # Some designs keep one lane alive all level (the lane taking turns over the variants),
        # the others change the lane to be in while the level runs; from level 11 a third rest a
        # pit long at each side lane in turn, which a player standing still loses to and a player
        # who watches does not. The set picked mixes them.
        roll = rng.random()
        if number >= 11 and roll < 0.35:
            d = propose_rest(number, 0, rng)
        elif roll < 0.6 if number >= 11 else roll < 0.4:
            d = propose(number, rng.choice(shown_range), rng)
        else:
            d = propose_timed(number, 0, rng)
        if signature(d) not in seen:
            seen.add(signature(d))
            cands.append(d)
    log(f"{name}: measuring {len(cands)} designs, {runs} runs each by {', '.join(POOL_PLAYERS)}")
    if measured and os.path.exists(measured):
        with open(measured) as f:
            kept = json.load(f)
        cands, res = kept["designs"], kept["results"]
    else:
        res = tune.measure_batch(doc, cands, runs, list(POOL_PLAYERS), seed=number * 1000, jobs=jobs)
        if measured:
            with open(measured, "w") as f:
                json.dump({"designs": cands, "results": res}, f)
    refused = {signature(d) for d in refuse or ()}
    scored = sorted(range(len(cands)), key=lambda k: design_miss(number, res[k]))
    shown = list(level_range(number))
    picked, shapes = [], {}
    while len(picked) < len(shown):
        need_shapes = 6 - len(shapes)
        left = len(shown) - len(picked)
        best, best_miss = None, None
        for k in scored:
            if k in picked or signature(cands[k]) in refused or not fits(cands[k]):
                continue
            sh = shape(cands[k])
            if shapes.get(sh, 0) >= 3 or (sh in shapes and left <= need_shapes):
                continue
            m = set_miss(number, [res[j] for j in picked + [k]]) + 0.3 * design_miss(number, res[k])
            if best is None or m < best_miss:
                best, best_miss = k, m
        if best is None:
            raise SystemExit(f"{name}: too few designs of different shapes; propose more (--pool)")
        picked.append(best)
        shapes[shape(cands[best])] = shapes.get(shape(cands[best]), 0) + 1
    designs = [None] * VARIANTS
    for v, k in zip(shown, picked):
        designs[v] = cands[k]
        log(f"{name} v{v:02d}: {describe_pool(res[k])}")
    rest = [k for k in scored if k not in picked and signature(cands[k]) not in refused and fits(cands[k])]
    for v in range(VARIANTS):
        if designs[v] is None:
            designs[v] = cands[rest.pop(0)] if keep_unshown or not doc["designs"] else doc["designs"][v]
    doc["designs"] = designs
    log(f"{name}: together {describe_set(number, [res[k] for k in picked])}")
    save(name, doc)
    return doc


def fits(design):
    """Whether a design keeps the rules the content tests check that a pool's proposals may
    break: at least one gate (the item must be in reach), and no gate in the row of a hazard on
    the move (a gate's frame is wider than its lane on screen)."""
    gates = [e for e in design if e[0] in ("gate", "moving")]
    travelling = [e[1] for e in design if e[0] in ("movingpit", "movingfire")]
    return bool(gates) and not any(abs(g[1] - z) < 1.0 for g in gates for z in travelling)


def pick_set(number, cands, res, refused=(), taken=(), log=print):
    """[design index] for the variants level `number` shows at its own number, from measured
    designs: the set that measures best together against the level's bands, each design of its
    own, at most three of one shape and at least six shapes; designs another level already shows
    (`taken`, signatures) only where nothing else will do."""
    refused = set(refused)
    scored = sorted(range(len(cands)), key=lambda k: design_miss(number, res[k]))
    shown = list(level_range(number))
    picked, shapes, sigs = [], {}, set()
    while len(picked) < len(shown):
        need_shapes = 6 - len(shapes)
        left = len(shown) - len(picked)
        best, best_miss = None, None
        for k in scored:
            sig = signature(cands[k])
            if k in picked or sig in refused or sig in sigs or not fits(cands[k]):
                continue
            sh = shape(cands[k])
            if shapes.get(sh, 0) >= 3 or (sh in shapes and left <= need_shapes):
                continue
            m = set_miss(number, [res[j] for j in picked + [k]]) + 0.3 * design_miss(number, res[k])
            m += 0.05 if sig in taken else 0.0
            if best is None or m < best_miss:
                best, best_miss = k, m
        if best is None:
            raise SystemExit(f"Level{number:02d}: too few designs of different shapes; measure more")
        picked.append(best)
        sigs.add(signature(cands[best]))
        shapes[shape(cands[best])] = shapes.get(shape(cands[best]), 0) + 1
    return picked


def fill_level(name, number, cands, res, refused=(), taken=(), log=print):
    """Writes level `name`'s design file from measured designs (`pick_set`): the shown variants
    get the picked set, the others the next best of their own."""
    doc = dict(load(name) or {}, **tuning(number))
    picked = pick_set(number, cands, res, refused, taken, log)
    designs = [None] * VARIANTS
    for v, k in zip(level_range(number), picked):
        designs[v] = cands[k]
        log(f"{name} v{v:02d}: {describe_pool(res[k])}")
    used = {signature(cands[k]) for k in picked} | set(refused)
    rest = [k for k in sorted(range(len(cands)), key=lambda k: design_miss(number, res[k]))
            if signature(cands[k]) not in used and fits(cands[k])]
    seen = set()
    shapes = {shape(d) for d in designs if d}
    for v in range(VARIANTS):
        # Until the level shows enough shapes, the next best of a shape it lacks: the variants
        # shown once the catalogue comes round again are a way down the track of their own.
        fresh = [k for k in rest if shape(cands[k]) not in shapes and signature(cands[k]) not in seen]
        if designs[v] is None and len(shapes) < 8 and fresh:
            rest.remove(fresh[0])
            designs[v] = cands[fresh[0]]
        while designs[v] is None:
            k = rest.pop(0)
            if signature(cands[k]) not in seen:
                designs[v] = cands[k]
        seen.add(signature(designs[v]))
        shapes.add(shape(designs[v]))
    doc["designs"] = designs
    log(f"{name}: together {describe_set(number, [res[k] for k in picked])}")
    save(name, doc)
    return [signature(cands[k]) for k in picked]


def describe_pool(r):
    holds = max((h for h in r if h.startswith("hold:")), key=lambda h: r[h]["win"])
    return (f"human:1 {r['human:1']['win']:.2f} ({r['human:1'].get('changes')} moves, {r['human:1']['length']:.0f} s) "
            f"human:2 {r['human:2']['win']:.2f} human:3 {r['human:3']['win']:.2f} steer {r['steer']['win']:.2f} "
            f"lanes {r['lanes']['win']:.2f} {holds} {r[holds]['win']:.2f}")


def describe_set(number, picked):
    n = len(picked)
    holds = [h for h in picked[0] if h.startswith("hold:")]
    worst = max(holds, key=lambda h: sum(r[h]["win"] for r in picked))
    avg = lambda p: sum(r[p]["win"] for r in picked) / n  # noqa: E731
    return (f"{worst} {sum(r[worst]['win'] for r in picked) / n:.2f} lanes {avg('lanes'):.2f} human:1 {avg('human:1'):.2f} "
            f"human:2 {avg('human:2'):.2f} human:3 {avg('human:3'):.2f} steer {avg('steer'):.2f} "
            f"miss {set_miss(number, picked):.2f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", nargs="*")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--seeds", type=int, default=6)
    ap.add_argument("--redo", type=int, action="append", default=[])
    ap.add_argument("--verify", action="store_true", help="measure the shown designs again, redo those that miss")
    ap.add_argument("--fresh", action="store_true", help="propose every variant anew (the level's tuning kept)")
    ap.add_argument("--tries", type=int, default=4, help="designs measured per variant at most")
    ap.add_argument("--pool", type=int, metavar="N",
                    help="propose N designs whose best lane changes as the level runs, measure them all, "
                         "and give the shown variants the set that measures best together")
    ap.add_argument("--runs", type=int, default=10, help="with --pool: runs of each design by each player")
    ap.add_argument("--even-sides", action="store_true",
                    help="only mirror the shown designs so as many keep the left lane alive as the right")
    import game_binary
    game_binary.add_arguments(ap)
    args = ap.parse_args()
    import re
    # --all: every design file there is, a new Level21 as much as the shipped twenty.
    names = sorted(n[:-5] for n in os.listdir(DESIGNS) if re.fullmatch(r"Level\d+\.json", n)) if args.all else args.levels
    for name in names:
        if not re.fullmatch(r"Level\d+", name):
            ap.error(f"{name}: a level is named LevelNN (its number), e.g. Level07 or Level21")
    if not names:
        ap.error("name the levels (e.g. Level07) or give --all")
    from concurrent.futures import ThreadPoolExecutor
    import tune
    tune.use_binary(args.binary)
    if args.even_sides:
        with ThreadPoolExecutor(game_binary.jobs(args.jobs)) as pool:
            for name in names:
                if int(name[5:]) > 3:
                    save(name, even_sides(load(name), int(name[5:]), pool=pool))
        return 0
    if args.pool:
        for name in names:
            pool_level(name, int(name[5:]), size=args.pool, runs=args.runs, jobs=game_binary.jobs(args.jobs))
        return 0
    with ThreadPoolExecutor(game_binary.jobs(args.jobs)) as pool:
        for name in names:
            design_level(name, int(name[5:]), args.seeds, redo=set(args.redo), pool=pool, verify=args.verify,
                         fresh=args.fresh, tries=args.tries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
