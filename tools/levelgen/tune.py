#!/usr/bin/env python3
"""Plays candidate track designs headless and measures how much the player's hand matters.

A candidate is one design (a list of elements, see docs/level-design.md) at one variant index of
one level. It is written into a scratch content folder as a scene whose 18 phase-one variants all
show it, with the phase-two item of that variant's range, and played by the players asked for:

    tap       touches to start and never steers: its logs all run down the middle of the track
    steer     the built-in good player, who reads the track and steers to the best lane
    hold:X    holds truck one (or the arrow) at a fraction X of its reach, -1 to 1, all level
    lanes     moves to a random lane every 2-3 s and never looks at the track
    human:G   a person of grade G (1 best, 3 worst), who sees only what the screen shows
    picker    the best outcome of the eleven holds on the same seed: a player who looks once,
              at the start, and picks the best place to stand (an upper bound of holding)

The game's own players are used where the binary has them (`--autoplay`); where it lacks hold:X or
lanes, scripted input stands in for them (a drag to the place and held; a drag to a random lane
every 2-3 s from the seed).

Used by designer.py to keep the designs that meet a level's bands, and on its own:

    python3 tools/levelgen/tune.py Level07 --variant 9 --seeds 16   # measures one shipped design
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import game_binary  # noqa: E402
import levelgen as lg  # noqa: E402

BINARY = None  # the game played: game_binary.find() on first use, or what --binary gave
SCREEN_W, SCREEN_H = 540, 960
LANES = (-1.9, -0.95, 0.95, 1.9)  # where the lane player may hold the truck (0 is the tap player's)
JOBS = game_binary.jobs()  # runs at once: one per core this process may use
AIM_DEG_PER_M = 18.4  # how far to one side an aimed log ends up per degree of the arrow's turn


def scratch_content(root):
    """A content folder whose shared files link to the shipped ones; scenes are written per run."""
    os.makedirs(os.path.join(root, "scenes"), exist_ok=True)
    src = os.path.join(lg.ROOT, "content")
    for name in os.listdir(src):
        if name != "scenes" and not os.path.exists(os.path.join(root, name)):
            os.symlink(os.path.join(src, name), os.path.join(root, name))
    return root


def candidate_scene(level, design, item):
    """The level's scene with `design` on every phase-one variant and item `item` (an index of
    levelgen.ITEM_SHAPES) as the phase-two variants the game can draw for it."""
    cand = dict(level)
    cand["designs"] = [design] * 18
    scene = lg.level_scene(cand)
    name, points = lg.ITEM_SHAPES[item]
    for o in scene["objects"]:
        if o["name"] == "LevelPhase2":
            o["children"] = [lg.item_variant(j, name, points) for j in range(18)]
    return scene


def script(level, x, until=70.0):
    """Scripted input: touch, slide the truck to world x and hold it there while truck one shoots,
    then a touch every 0.6 s for the second truck."""
    if level.get("aiming"):
        # Degrees of the arrow's turn that send logs to x (see AIM_DEG_PER_M), at most its reach.
        deg = max(-lg.ARROW_REACH + 1, min(lg.ARROW_REACH - 1, x * AIM_DEG_PER_M))
        px = deg / (lg.rotation_speed(level) * 0.02)
    else:
        px = x / (lg.movement_speed(level) * 0.02)  # pixels of drag that carry the truck from 0 to x
    y = SCREEN_H * 0.35
    cx = SCREEN_W / 2
    lines = [f"0.5 down {cx:.1f} {y:.1f}"]
    steps = 8
    for k in range(1, steps + 1):
        lines.append(f"{0.5 + 0.05 * k:.3f} move {cx + px * k / steps:.1f} {y:.1f}")
    last_shot = 0.5 + 1.0 + level.get("creationRate", 0.5) * (level.get("logs", 10) - 1)
    t = last_shot + 0.6
    lines.append(f"{t:.3f} up {cx + px:.1f} {y:.1f}")
    t += 0.4
    while t < until:
        lines.append(f"{t:.3f} down {cx:.1f} {y:.1f}")
        lines.append(f"{t + 0.1:.3f} up {cx:.1f} {y:.1f}")
        t += 0.6
    return "\n".join(lines) + "\n"


def read_trace(path):
    out = {"win": False, "score": 0, "last_shot": None, "start": None, "handover": None, "end": None,
           "stack": 0}
    with open(path) as f:
        for line in f:
            e = json.loads(line)
            ev = e.get("ev")
            if ev == "phase" and e.get("value") == "First" and out["start"] is None:
                out["start"] = e["t"]
            elif ev == "phase" and e.get("value") == "Second":
                out["handover"] = e["t"]
            elif ev == "shot" and e.get("phase") == "First":
                out["last_shot"] = e["t"]
            elif ev == "caught" and e.get("by") == "stack":
                out["stack"] = e.get("count", 0)
            elif ev == "state" and e.get("value") in ("Win", "Lose"):
                out["win"] = e["value"] == "Win"
                out["end"] = e["t"]
            elif ev == "analytics" and e.get("report") == "level_finished":
                out["score"] = e.get("score", 0)
    return out


def lanes_script(level, seed, until=70.0):
    """Scripted input of a player who drags to a random lane (left, middle, right) every 2-3 s
    while truck one shoots and never looks at the track; its own generator, from the seed."""
    import random
    rng = random.Random(seed * 7919 + 17)
    y, cx = SCREEN_H * 0.35, SCREEN_W / 2
    lines = [f"0.5 down {cx:.1f} {y:.1f}"]
    last_shot = 0.5 + 1.0 + level.get("creationRate", 0.5) * (level.get("logs", 10) - 1)
    t, at = 0.6, 0.0
    while t < last_shot:
        to = drag_px(level, rng.choice((-lg.TRUCK_MAX_X * 0.86, 0.0, lg.TRUCK_MAX_X * 0.86)))
        for k in range(1, 9):
            lines.append(f"{t + 0.03 * k:.3f} move {cx + at + (to - at) * k / 8:.1f} {y:.1f}")
        at = to
        t += rng.uniform(2.0, 3.0)
    t = max(t, last_shot + 0.6)
    lines.append(f"{t:.3f} up {cx + at:.1f} {y:.1f}")
    t += 0.4
    while t < until:
        lines += [f"{t:.3f} down {cx:.1f} {y:.1f}", f"{t + 0.1:.3f} up {cx:.1f} {y:.1f}"]
        t += 0.6
    return "\n".join(lines) + "\n"


def drag_px(level, x):
    """Pixels of drag that carry truck one from the middle to world x (or turn the arrow so)."""
    if level.get("aiming"):
        deg = max(-lg.ARROW_REACH + 1, min(lg.ARROW_REACH - 1, x * AIM_DEG_PER_M))
        return deg / (lg.rotation_speed(level) * 0.02)
    return x / (lg.movement_speed(level) * 0.02)


_POLICIES = None


def game_policies():
    """The built-in players the binary offers (named in its --autoplay help)."""
    global _POLICIES
    if _POLICIES is None:
        out = subprocess.run([BINARY or use_binary(), "--help"], capture_output=True, text=True, check=False).stdout
        start = out.find("--autoplay")
        end = out.find("\n  --", start + 1)
        text = out[start:end] if start >= 0 else ""
        _POLICIES = {p for p in ("tap", "sweep", "steer", "random", "lanes") if p in text}
        if "hold:" in text:
            _POLICIES.add("hold")
        if "human:" in text:
            _POLICIES.update({"human:1", "human:2", "human:3"})
    return _POLICIES


def play(content, scene, seed, x, level, work):
    """One headless run. x: None (tap), a player's name, or a number (held at that world x by
    scripted input)."""
    tag = f"{scene}_{seed}_{'tap' if x is None else x}".replace(":", "_")
    policy = "tap" if x is None else x if isinstance(x, str) else None
    trace = os.path.join(work, tag + ".jsonl")
    data = tempfile.mkdtemp(dir=work)
    cmd = [BINARY or use_binary(), "--headless", "--content", content, "--scene", scene, "--seed", str(seed), "--until", "end",
           "--max-seconds", "150", "--data-dir", data, "--trace", trace]
    scripted = None
    if policy and policy.startswith("hold:") and "hold" not in game_policies():
        scripted = script(level, float(policy[5:]) * (2.0 if level.get("aiming") else lg.TRUCK_MAX_X))
    elif policy == "lanes" and "lanes" not in game_policies():
        scripted = lanes_script(level, seed)
    elif policy is None:
        scripted = script(level, x)
    if scripted is None:
        cmd += ["--autoplay", policy]
    else:
        inp = os.path.join(work, tag + ".txt")
        with open(inp, "w") as f:
            f.write(scripted)
        cmd += ["--input", inp]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    r = read_trace(trace)
    shutil.rmtree(data, ignore_errors=True)
    return r


def use_binary(path=None):
    """Sets the game the runs play (None: the README's build) and returns its path."""
    global BINARY
    BINARY = game_binary.find(path)
    return BINARY


def items_for(variant):
    """Phase-two items the game can draw with phase-one variant `variant`."""
    return list(range(variant)) if variant > 0 else [0]


HOLDS = tuple(f"hold:{k / 5:.1f}" for k in range(-5, 6))


def write_candidates(content, level, design, variant, seeds):
    """Writes `design` at `variant` as a scene for each item the seeds draw (seed s builds the
    variant's item s), once per item; returns {seed: scene name}."""
    items = items_for(variant)
    scenes, scene_of = {}, {}
    for s in seeds:
        item = items[s % len(items)]
        if item not in scenes:
            name = f"Cand{variant:02d}I{item:02d}"
            with open(os.path.join(content, "scenes", name + ".json"), "w") as f:
                json.dump(candidate_scene(level, design, item), f)
            scenes[item] = name
        scene_of[s] = scenes[item]
    return scene_of


def measure_players(level, design, variant, seeds, players, pool=None):
    """{player: summary} for `design` at `variant` over `seeds`; "picker" is the best of the
    eleven holds seed by seed, and "holds" the hold position with the most wins."""
    want = [p for p in players if p not in ("picker", "holds")]
    if "picker" in players or "holds" in players:
        want += [h for h in HOLDS if h not in want]
    work = tempfile.mkdtemp(prefix="tune-")
    content = scratch_content(os.path.join(work, "content"))
    scene_of = write_candidates(content, level, design, variant, seeds)
    futures = {}
    ex = pool or ThreadPoolExecutor(JOBS)
    for s in seeds:
        for p in want:
            futures[(s, p)] = ex.submit(play, content, scene_of[s], s, p, level, work)
    res = {k: f.result() for k, f in futures.items()}
    if pool is None:
        ex.shutdown()
    shutil.rmtree(work, ignore_errors=True)
    out = {p: summary([res[(s, p)] for s in seeds]) for p in want}
    if "picker" in players:
        out["picker"] = summary([max((res[(s, h)] for h in HOLDS), key=lambda r: (r["win"], r["score"]))
                                 for s in seeds])
    if "holds" in players:
        best = max(HOLDS, key=lambda h: (out[h]["win"], out[h]["median"]))
        out["holds"] = dict(out[best], best=best)
    return out


STEER = ("steer",)  # lanes=STEER: the built-in good player in place of the lane holder


def measure(level, design, variant, seeds, work=None, pool=None, lanes=STEER):
    """Tap's outcomes and the good player's for `design` at `variant` over `seeds` (a list of
    ints): the built-in `steer` player, or with `lanes` a list of x, the best of holding the truck
    (or aiming) at each of them."""
    own = work is None
    work = work or tempfile.mkdtemp(prefix="tune-")
    content = scratch_content(os.path.join(work, "content"))
    scene_of = write_candidates(content, level, design, variant, seeds)
    jobs = [(s, scene_of[s]) for s in seeds]
    ex = pool or ThreadPoolExecutor(JOBS)
    futures = {}
    for s, name in jobs:
        futures[(s, None)] = ex.submit(play, content, name, s, None, level, work)
        for x in lanes:
            futures[(s, x)] = ex.submit(play, content, name, s, x, level, work)
    res = {k: f.result() for k, f in futures.items()}
    if pool is None:
        ex.shutdown()
    if own:
        shutil.rmtree(work, ignore_errors=True)
    tap, best = [], []
    for s, _ in jobs:
        tap.append(res[(s, None)])
        runs = [res[(s, x)] for x in lanes]
        if lanes != STEER:
            runs.append(res[(s, None)])
        best.append(max(runs, key=lambda r: (r["win"], r["score"])))
    return summary(tap), summary(best)


def summary(runs):
    n = len(runs)
    wins = sum(r["win"] for r in runs)
    scores = [r["score"] if r["win"] else 0 for r in runs]
    lengths = [r["end"] for r in runs if r["end"] is not None]
    runout = []
    for r in runs:
        if r["handover"] and r["last_shot"] and r["start"] is not None:
            p1 = r["handover"] - r["start"]
            runout.append((r["handover"] - r["last_shot"]) / p1 if p1 > 0 else 1.0)
    return {"runs": n, "win": wins / n if n else 0, "median": statistics.median(scores) if scores else 0,
            "length": statistics.median(lengths) if lengths else 0,
            "runout": statistics.median(runout) if runout else 1.0,
            "stack": statistics.median([r["stack"] for r in runs]) if runs else 0}


def scratch_for_balance(root):
    """A content folder for `balance`: the shipped content linked, its scenes too (the splash
    scene keeps the save record a run at a level number needs), candidates written beside them."""
    scratch_content(root)
    src = os.path.join(lg.ROOT, "content", "scenes")
    for name in os.listdir(src):
        dst = os.path.join(root, "scenes", name)
        if not os.path.exists(dst):
            os.symlink(os.path.join(src, name), dst)
    return root


def balance_runs(content, scenes, number, runs, players, seed=1, jobs=None):
    """The run lines of one `balance` of `scenes` (names in `content`) at level `number`."""
    out = os.path.join(content, f"runs-{os.getpid()}-{seed}.jsonl")
    cmd = [BINARY or use_binary(), "balance", "--content", content, "--scene", ",".join(scenes),
           "--level-number", str(number), "--runs", str(runs), "--seed", str(seed),
           "--policy", ",".join(players), "--jobs", str(jobs or JOBS), "--max-seconds", "150", "--out", out]
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    if done.returncode != 0 or not os.path.exists(out):
        raise SystemExit(f"tune.py: {' '.join(cmd)} failed: {done.stderr[-400:]}")
    with open(out) as f:
        lines = [json.loads(line) for line in f if line.strip()]
    os.remove(out)
    return lines


def run_summary(lines, rate=None):
    """{player: summary} of balance run lines of one scene; holds by position, and "holds" as
    the best of them (most wins, then median score), "picker" as the best hold seed by seed."""
    by = {}
    for r in lines:
        by.setdefault(r["policy"], []).append(r)
    out = {}
    for p, rs in by.items():
        won = [r for r in rs if r.get("result") == "win"]
        scores = [r.get("score", 0) if r.get("result") == "win" else 0 for r in rs]
        secs = [r["seconds"] for r in rs if r.get("seconds") is not None]
        changes = [r["laneChanges"] for r in rs if r.get("laneChanges") is not None]
        runouts = []
        for r in rs:
            first, shot = (r.get("phaseSeconds") or {}).get("first"), r.get("logsShot")
            if first and shot and rate:
                runouts.append((first - (1.0 + rate * (shot - 1))) / first)
        out[p] = {"runs": len(rs), "win": len(won) / len(rs), "median": statistics.median(scores),
                  "length": statistics.median(secs) if secs else 0,
                  "changes": statistics.median(changes) if changes else None,
                  "runout": statistics.median(runouts) if runouts else None,
                  "crashed": sum(r.get("result") == "crashed" for r in rs),
                  "scores": {r["seed"]: (r.get("score", 0) if r.get("result") == "win" else 0) for r in rs}}
    holds = [p for p in out if p.startswith("hold:")]
    if holds:
        best = max(holds, key=lambda h: (out[h]["win"], out[h]["median"]))
        out["holds"] = dict(out[best], best=best)
        seeds = out[holds[0]]["scores"].keys()
        wins = {h: {r["seed"] for r in by[h] if r.get("result") == "win"} for h in holds}
        out["picker"] = {"win": sum(any(s in wins[h] for h in holds) for s in seeds) / max(1, len(seeds))}
    return out


def measure_batch(level, cands, runs, players, seed=1, jobs=None):
    """[{player: summary}] for each design of `cands`, each shown on every phase-one variant of
    the level's scene (the phase-two items as the level draws them), by one `balance` of `runs`
    runs a player at the level's own number."""
    work = tempfile.mkdtemp(prefix="tune-")
    try:
        content = scratch_for_balance(os.path.join(work, "content"))
        names = []
        for k, design in enumerate(cands):
            name = f"Cand{k:03d}"
            with open(os.path.join(content, "scenes", name + ".json"), "w") as f:
                json.dump(lg.level_scene(dict(level, designs=[design] * 18)), f)
            names.append(name)
        want = [p if p != "picker" else "holds" for p in players]
        lines = balance_runs(content, names, level["number"], runs, sorted(set(want)), seed=seed, jobs=jobs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return [run_summary([r for r in lines if r["scene"] == n], level.get("creationRate")) for n in names]


def measure_level(doc, runs, players, seed=1, jobs=None):
    """{player: summary} of a whole design file as the game plays it at its own number (each run
    drawing its phase-one variant from the level's range)."""
    work = tempfile.mkdtemp(prefix="tune-")
    try:
        content = scratch_for_balance(os.path.join(work, "content"))
        name = f"Level{doc['number']:02d}"
        path = os.path.join(content, "scenes", name + ".json")
        if os.path.lexists(path):
            os.remove(path)
        with open(path, "w") as f:
            json.dump(lg.level_scene(doc), f)
        lines = balance_runs(content, [name], doc["number"], runs, players, seed=seed, jobs=jobs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return run_summary(lines, doc.get("creationRate")), lines


def main():
    import levels
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("level")
    ap.add_argument("--variant", type=int, action="append")
    ap.add_argument("--seeds", type=int, default=12)
    ap.add_argument("--players", default="tap,steer,lanes,holds,picker",
                    help="comma-separated players (see above)")
    game_binary.add_arguments(ap)
    args = ap.parse_args()
    global JOBS
    use_binary(args.binary)
    JOBS = game_binary.jobs(args.jobs)
    if args.level not in levels.LEVELS:
        ap.error(f"no design file for {args.level} (tools/levelgen/designs/{args.level}.json); "
                 f"levels: {', '.join(levels.LEVELS)}")
    level = levels.LEVELS[args.level]
    players = args.players.split(",")
    with ThreadPoolExecutor(JOBS) as pool:
        for v in args.variant or range(18):
            out = measure_players(level, level["designs"][v], v, list(range(1, args.seeds + 1)), players, pool)
            print(f"{args.level} v{v:02d} " + "  ".join(
                f"{p}{'(' + out[p]['best'] + ')' if 'best' in out[p] else ''} {out[p]['win']:.2f}/{out[p]['median']:.0f}"
                for p in players))
    return 0


if __name__ == "__main__":
    sys.exit(main())
