#!/usr/bin/env python3
"""Reads the run lines of `timberyard balance --out FILE` and prints, for each level, what its
bands ask (docs/level-design.md), then every band a level misses:

    build/release/timberyard balance --all --runs 200 --policy holds,lanes,steer --out runs.jsonl
    python3 tools/levelgen/bands.py runs.jsonl

or plays that balance itself first (with the README's build, or --binary), on every core:

    python3 tools/levelgen/bands.py --play --runs 200 [--scene Level07 ...] [--out runs.jsonl]

The players: `holds` (eleven fixed places; the best of them stands for the level), `lanes` (a
random lane every 2-3 s), `human:1..3` (a person of three grades of skill) and `steer` (the upper
bound). A player missing from the file leaves its columns empty and its bands unjudged; --play
plays those the game has.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_binary  # noqa: E402


def players(binary):
    """The players of the bands that the game has (named in its --autoplay help)."""
    text = subprocess.run([binary, "--help"], capture_output=True, text=True, check=False).stdout
    want = ["holds", "lanes", "human:1", "human:2", "human:3", "steer"]
    have = [p for p in want if (p.split(":")[0] if p != "holds" else "hold:") in text]
    return have or ["steer", "tap"]


def play(args):
    """Runs the balance the bands are measured with; returns the run file's path."""
    binary = game_binary.find(args.binary)
    out = args.out or os.path.join(tempfile.mkdtemp(prefix="bands-"), "runs.jsonl")
    content = os.path.join(game_binary.ROOT, "content")
    cmd = [binary, "balance", "--content", content, "--runs", str(args.runs), "--policy", ",".join(players(binary)), "--out", out,
           "--jobs", str(game_binary.jobs(args.jobs))]
    cmd += ["--scene", ",".join(args.scene)] if args.scene else ["--all"]
    if subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False).returncode != 0:
        raise SystemExit(f"bands.py: {' '.join(cmd)} failed")
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runs_file", nargs="?", help="run lines of `timberyard balance --out`")
    ap.add_argument("--play", action="store_true", help="play the balance first (the players the game has)")
    ap.add_argument("--runs", type=int, default=200, help="with --play: runs per level and player (default 200)")
    ap.add_argument("--scene", action="append", help="with --play: only these levels (default: every level)")
    ap.add_argument("--out", help="with --play: keep the run lines in this file")
    game_binary.add_arguments(ap)
    args = ap.parse_args(argv)
    if args.play == bool(args.runs_file):
        ap.error("give a run file, or --play to make one")
    path = play(args) if args.play else args.runs_file
    try:
        return table(path)
    finally:
        if args.play and not args.out:
            shutil.rmtree(os.path.dirname(path), ignore_errors=True)


def band(number):
    """The bands of a level number: None where a band does not apply."""
    early, mid = number <= 3, number <= 10
    return {
        "hold": None if early else 30 if mid else 15,          # best hold wins at most, %
        "lanes": None if early else 25 if mid else 10,         # lanes wins at most, %
        "human1": 95 if early else 85 if mid else 70,          # human:1 wins at least, %
        "human3": 85 if early else None,                       # human:3 wins at least, % (1-3)
        "human3_at_20": 50 if number == 20 else None,          # human:3 wins at most by level 20
        "steer": 98 if early else 95 if mid else 90,           # steer wins at least, %
        "ratio": 1.3 if early else 1.5 if mid else 2.0,        # human:1 / best hold median score
        "changes": 1 if early else 2 if mid else 3,            # human:1 median lane changes
        "beats_lanes": 80,                                     # human:1 scores above lanes, % seeds
        "seconds": (30, 90),                                   # median level length
        "runout": 25,                                          # last shot to hand-over, % phase one
        "human2_drop": 12,                                     # human:2 falls at most, points
    }


def wins(rs):
    return 100.0 * sum(r["result"] == "win" for r in rs) / len(rs) if rs else None


def median(rs, key):
    vals = [v for v in (key(r) for r in rs) if v is not None]
    return statistics.median(vals) if vals else None


def score(r):
    return r.get("score", 0) if r["result"] == "win" else 0


def runout(r, rate):
    """Share of phase one from truck one's last shot to the hand-over."""
    first = (r.get("phaseSeconds") or {}).get("first")
    if not first or not r.get("logsShot"):
        return None
    return 100.0 * (first - (1.0 + rate * (r["logsShot"] - 1))) / first


def read_runs(path):
    runs = {}
    try:
        with open(path) as f:
            for n, line in enumerate(f, 1):
                try:
                    r = json.loads(line)
                    runs.setdefault(r["scene"], {}).setdefault(r["policy"], []).append(r)
                except (json.JSONDecodeError, KeyError, TypeError) as e:
                    raise SystemExit(f"{path}:{n}: not a run line of `timberyard balance --out` ({e})")
    except OSError as e:
        raise SystemExit(f"bands.py: {e}")
    return runs


def level_rows(path):
    import levels
    runs = read_runs(path)
    rows = []
    for scene in sorted(runs):
        by = runs[scene]
        level = levels.LEVELS.get(scene, {})
        rate = level.get("creationRate", 0.5)
        number = next(iter(by.values()))[0].get("levelNumber", level.get("number", 0))
        holds = {p: rs for p, rs in by.items() if p.startswith("hold:")}
        best = max(holds, key=lambda p: (wins(holds[p]), median(holds[p], score)), default=None)
        h1, lanes = by.get("human:1", []), by.get("lanes", [])
        row = {"scene": scene, "number": number, "best_hold": best,
               "hold": wins(holds[best]) if best else None,
               "lanes": wins(lanes), "human1": wins(h1), "human2": wins(by.get("human:2", [])),
               "human3": wins(by.get("human:3", [])), "steer": wins(by.get("steer", [])),
               "changes": median(h1, lambda r: r.get("laneChanges")),
               "seconds": median(h1 or by.get("steer", []), lambda r: r.get("seconds")),
               "runout": median(h1 or by.get("steer", []), lambda r: runout(r, rate))}
        hs = median(holds[best], score) if best else None
        s1 = median(h1, score)
        row["ratio"] = None if hs is None or s1 is None else float("inf") if hs == 0 else s1 / hs
        lane_by_seed = {r["seed"]: score(r) for r in lanes}
        paired = [(score(r), lane_by_seed[r["seed"]]) for r in h1 if r["seed"] in lane_by_seed]
        row["beats_lanes"] = 100.0 * sum(a > b for a, b in paired) / len(paired) if paired else None
        rows.append(row)
    return rows


def misses(rows):
    out = []
    prev = None
    for row in rows:
        b = band(row["number"])
        name = f"{row['scene']} ({row['number']})"

        def check(key, ok, what):
            if row.get(key) is not None and b.get(key) is not None and not ok(row[key], b[key]):
                out.append(f"{name}: {what} {row[key]:.1f} against {b[key]}")
        check("hold", lambda v, lim: v <= lim, f"best hold ({row['best_hold']}) wins %")
        check("lanes", lambda v, lim: v <= lim, "lanes wins %")
        check("human1", lambda v, lim: v >= lim, "human:1 wins %")
        check("human3", lambda v, lim: v >= lim, "human:3 wins %")
        if b["human3_at_20"] is not None and row["human3"] is not None and row["human3"] > b["human3_at_20"]:
            out.append(f"{name}: human:3 wins {row['human3']:.1f} % against at most {b['human3_at_20']}")
        check("steer", lambda v, lim: v >= lim, "steer wins %")
        check("ratio", lambda v, lim: v >= lim, "human:1 / best hold median score")
        check("changes", lambda v, lim: v >= lim, "human:1 median lane changes")
        check("beats_lanes", lambda v, lim: v >= lim, "human:1 scores above lanes on % of seeds")
        if row["seconds"] is not None and not b["seconds"][0] <= row["seconds"] <= b["seconds"][1]:
            out.append(f"{name}: median length {row['seconds']:.1f} s outside {b['seconds']}")
        check("runout", lambda v, lim: v <= lim, "last shot to hand-over, % of phase one")
        if prev and prev["human2"] is not None and row["human2"] is not None and \
                prev["human2"] - row["human2"] > b["human2_drop"]:
            out.append(f"{name}: human:2 falls {prev['human2'] - row['human2']:.1f} points from {prev['scene']}")
        prev = row
    return out


def fmt(v, pct=False, digits=0):
    if v is None:
        return "-"
    if v == float("inf"):
        return "inf"
    return f"{v:.{digits}f}" + (" %" if pct else "")


def table(path):
    rows = level_rows(path)
    print("| level | best hold wins | lanes wins | human:1 | human:2 | human:3 | steer | human:1 / hold score "
          "| human:1 lane changes | human:1 beats lanes | median s | run-out / phase one |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        hold = fmt(r["hold"], True) + (f" ({r['best_hold'][5:]})" if r["best_hold"] else "")
        print(f"| {r['scene']} | {hold} | {fmt(r['lanes'], True)} | {fmt(r['human1'], True)} | "
              f"{fmt(r['human2'], True)} | {fmt(r['human3'], True)} | {fmt(r['steer'], True)} | "
              f"{fmt(r['ratio'], digits=1)} | {fmt(r['changes'])} | {fmt(r['beats_lanes'], True)} | "
              f"{fmt(r['seconds'], digits=1)} | {fmt(r['runout'], True)} |")
    missed = misses(rows)
    print()
    print(f"{len(missed)} bands missed" + (":" if missed else ""))
    for m in missed:
        print("  " + m)
    return 0



if __name__ == "__main__":
    sys.exit(main())
