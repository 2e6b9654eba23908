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
    """A level's own settings, before its designs: logs, the control mode."""
    logs = 22 if number <= 3 else 18 + min(number, 12) // 2 if number <= 12 else 24 + (number % 3)
    if number in AIMING and number < 13:
        logs += 6  # the many logs an aimed stream brings take a while to run out
    # A shot every 0.7 s: time to steer between logs, and the last log is soon in after the last
    # shot (the player is not left watching the track empty itself).
    return {"number": number, "logs": logs, "creationRate": 0.7, "aiming": number in AIMING}


AIMING = (6, 14, 19)  # levels played by turning the arrow


def gate(z, x, base, cap=None, width=LANE_W):
    return ["gate", z, x, width, base] + ([cap] if cap else [])


def propose(number, variant, rng):
    """One design for `number` (1-20) on `variant`, from `rng`.

    Two gates never stand side by side closer than a log is long: a log touching both would be
    cut by each in turn, its copies by the other, and so on. So a row holds either the two side
    lanes' gates, with the middle free or barred by a fire block or a pit, or one element of the
    middle, or one element across the whole track."""
    d = min(1.0, (number - 1) / 12.0)  # 0 at level 1, 1 from level 13 on
    side = rng.choice((-1, 1))          # the better side
    best, other = side * LANE, -side * LANE
    logs = tuning(number)["logs"]
    out = []
    # Row one: the two side lanes' gates, the better one higher; the middle open at first, later
    # barred, more and more often by a pit that takes every log of a player who never steers.
    hi = rng.choice((4, 5)) if number < 7 else 5
    mid = 3 if number <= 3 else rng.choice((2, 3))
    z = rng.choice((ROWS[0] - 0.5, ROWS[0]))
    out += [gate(z, best, hi), gate(z, other, mid)]
    barred = rng.random()
    pit_odds = 0.0 if number <= 3 else min(0.85, 0.1 + 0.07 * (number - 4)) if number <= 10 else 0.8
    block_odds = 0.0 if number <= 2 else 0.35
    if barred < pit_odds:
        out.append(["pit", z, 0.0, LANE_W, 1.2])
        centre_open = False
    elif barred < pit_odds + block_odds:
        out.append(["obstacle", z, 0.0, LANE_W, rng.randint(logs // 4, logs // 2)])
        centre_open = True
    else:
        centre_open = True
    # Row two: the middle's own gate for the early levels; then what guards the better lane, or a
    # moving gate over the better half that the stream has to meet.
    z = ROWS[1]
    motifs = ["centre"] if number <= 3 else ["centre", "guard", "moving"]
    if number >= 6:
        motifs += ["pusher"]
    if number >= 5:
        motifs += ["wall"]
    m2 = rng.choice(motifs)
    if m2 == "centre":
        out.append(gate(z, 0.0, rng.choice((3, 4)) if number <= 3 else 2, cap=rng.randint(logs // 2, logs)))
    elif m2 == "guard":
        out.append(["obstacle", z, best, LANE_W, rng.randint(4 + int(6 * d), 8 + int(12 * d))])
    elif m2 == "moving":
        x0, x1 = (0.6, 2.3) if side > 0 else (-2.3, -0.6)
        out.append(["moving", z, x0, x1, LANE_W, rng.choice((3, 4)), round(rng.uniform(1.0, 2.0), 1)])
    elif m2 == "wall":
        # More logs than a middle stream brings; a multiplied one breaks it.
        out.append(["wall", z, rng.randint(6, 8)])
    elif m2 == "pusher":
        # A springboard throws the better lane's logs over a pit.
        out += [["pusher", z - 1.0, best, LANE_W, 5.0], ["pit", z + 1.2, best, LANE_W, 1.4]]
    # Row three: a last choice of lanes, a wide gate for everyone, or a wall for the whole stream.
    z = rng.choice((ROWS[2], ROWS[2] + 0.5))
    m3 = rng.choice(["gates", "wide"] + (["wall"] if number >= 7 and m2 != "wall" else [])
                    + (["guard"] if number >= 8 else []))
    low = 3 if number <= 3 else 2  # the first levels show no gate that can roll away
    # Caps keep the stream one player can watch run out: the last logs are soon in.
    if m3 == "gates":
        out += [gate(z, best, low, cap=rng.randint(logs, 2 * logs)), gate(z, other, rng.choice((low, 3)), cap=logs)]
    elif m3 == "wide":
        out.append(gate(z, 0.0, low, cap=rng.randint(logs, 2 * logs), width=5.6))
    elif m3 == "wall":
        out.append(["wall", z, rng.randint(6, 8)])
    elif m3 == "guard":
        out.append(["obstacle", z, best, LANE_W, rng.randint(6, 10 + int(10 * d))])
    return out


def signature(design):
    """What makes two designs the same to a player, mirror images included: the kind, value and
    place of each element (caps, widths and speeds do not show)."""
    def shown(d):
        out = []
        for e in d:
            value = {"gate": 4, "moving": 5, "obstacle": 4, "wall": 2}.get(e[0])
            x = 0.0 if e[0] == "wall" else e[2]
            out.append(f"{e[0]}:{e[value] if value else ''}@{x:.1f},{e[1]:.1f}")
        return json.dumps(sorted(out))
    return min(shown(design), shown(mirror(design)))


def mirror(design):
    import track_elements
    return [list(track_elements.mirrored(tuple(e))) for e in design]


def bands(number):
    """What a kept design must measure: (least lane-player wins, most tap wins, least ratio of
    median scores lane / tap)."""
    if number <= 3:
        return 1.0, None, None
    if number <= 10:
        return 0.9, 1.0 - 0.55 * (number - 4) / 6.0, 1.6
    return 0.84, 0.3, 2.2


def tap_target(number):
    """The share of its shown designs that a player who never steers should get through, from 0.9
    after level 3 down to under a half at level 10: the hand matters more level by level."""
    return 0.9 - 0.075 * (number - 3)


def friendly(number, variant):
    """Whether variant `variant` of a level 4-10 is one a player who never steers may win."""
    shown = list(level_range(number))
    if not 4 <= number <= 10 or variant not in shown:
        return None
    return shown.index(variant) < round(tap_target(number) * len(shown))


def least_tap(number, variant=None):
    if number <= 3:
        return 0.84
    return 0.6 if friendly(number, variant) else 0.0


def shortfall(number, tap, lane, variant=None):
    """How far a measured design is from its level's bands: 0 when it meets them all."""
    steer_min, tap_max, ratio = bands(number)
    if friendly(number, variant) is False:
        tap_max = 0.4
    elif friendly(number, variant):
        tap_max = 1.0
    miss = max(0.0, steer_min - lane["win"]) * 4 + max(0.0, least_tap(number, variant) - tap["win"]) * 2
    if tap_max is not None:
        miss += max(0.0, tap["win"] - tap_max) * 2
    if ratio is not None and tap["median"] > 0:
        miss += max(0.0, ratio - lane["median"] / tap["median"])
    miss += max(0.0, 30 - lane["length"]) / 30 + max(0.0, lane["length"] - 90) / 30
    miss += max(0.0, lane["runout"] - 0.4) * 2
    return miss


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


def design_level(name, number, seeds, redo=(), tries=4, pool=None, log=print, verify=False):
    """Fills the variants `name`'s file lacks (and those in `redo`); with `verify`, measures the
    designs a level shows at its own number again and proposes anew where one misses its bands
    (the better of the old and the new is kept)."""
    import tune
    doc = load(name) or dict(tuning(number), designs=[])
    designs = doc["designs"]
    while len(designs) < VARIANTS:
        designs.append(None)
    seen = {signature(d) for d in designs if d}
    shown = set(level_range(number))
    for v in range(VARIANTS):
        kept, kept_miss = None, None
        if designs[v] and v not in redo:
            if not (verify and v in shown):
                continue
            tap, lane = tune.measure(doc, designs[v], v, [number * 100 + k for k in range(seeds)], pool=pool)
            kept, kept_miss = designs[v], shortfall(number, tap, lane, v)
            log(f"{name} v{v:02d} as it is: tap {tap['win']:.2f}/{tap['median']:.0f} steer "
                f"{lane['win']:.2f}/{lane['median']:.0f} {lane['length']:.0f}s runout {lane['runout']:.2f} "
                f"miss {kept_miss:.2f}")
            if kept_miss == 0:
                continue
            seen.discard(signature(designs[v]))
        rng = random.Random(number * 1000 + v + (7919 if kept else 0))
        measured = 0
        for _ in range(40):
            cand = propose(number, v, rng)
            if signature(cand) in seen:
                continue  # a design of its own on every variant
            if v not in shown:
                kept = cand  # shown only once the catalogue comes round again
                break
            tap, lane = tune.measure(doc, cand, v, [number * 100 + k for k in range(seeds)], pool=pool)
            miss = shortfall(number, tap, lane, v)
            log(f"{name} v{v:02d} try {measured}: tap {tap['win']:.2f}/{tap['median']:.0f} steer "
                f"{lane['win']:.2f}/{lane['median']:.0f} {lane['length']:.0f}s runout {lane['runout']:.2f} "
                f"miss {miss:.2f}")
            if kept_miss is None or miss < kept_miss:
                kept, kept_miss = cand, miss
            measured += 1
            if miss == 0 or measured >= tries:
                break
        if kept is None:
            raise SystemExit(f"{name} v{v:02d}: no design of its own found")
        designs[v] = kept
        seen.add(signature(kept))
    save(name, doc)
    return doc


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", nargs="*")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--seeds", type=int, default=6)
    ap.add_argument("--redo", type=int, action="append", default=[])
    ap.add_argument("--verify", action="store_true", help="measure the shown designs again, redo those that miss")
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
    with ThreadPoolExecutor(game_binary.jobs(args.jobs)) as pool:
        for name in names:
            design_level(name, int(name[5:]), args.seeds, redo=set(args.redo), pool=pool, verify=args.verify)
    return 0


if __name__ == "__main__":
    sys.exit(main())
