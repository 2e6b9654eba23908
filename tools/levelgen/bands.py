#!/usr/bin/env python3
"""Reads the run lines of `timberyard balance --out FILE` (players steer and tap) and prints, for
each level, what its bands ask (docs/level-design.md): the win rates, the ratio of median scores,
the median length of a good player's level and how much of phase one the track takes to empty
after truck one's last shot.

    build/release/timberyard balance --all --runs 200 --policy steer,tap --out runs.jsonl
    python3 tools/levelgen/bands.py runs.jsonl

or plays that balance itself first (with the README's build, or --binary), on every core:

    python3 tools/levelgen/bands.py --play --runs 200 [--scene Level07 ...] [--out runs.jsonl]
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


def play(args):
    """Runs the balance the bands are measured with; returns the run file's path."""
    binary = game_binary.find(args.binary)
    out = args.out or os.path.join(tempfile.mkdtemp(prefix="bands-"), "runs.jsonl")
    content = os.path.join(game_binary.ROOT, "content")
    cmd = [binary, "balance", "--content", content, "--runs", str(args.runs), "--policy", "steer,tap", "--out", out,
           "--jobs", str(game_binary.jobs(args.jobs))]
    cmd += ["--scene", ",".join(args.scene)] if args.scene else ["--all"]
    if subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False).returncode != 0:
        raise SystemExit(f"bands.py: {' '.join(cmd)} failed")
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("runs_file", nargs="?", help="run lines of `timberyard balance --out`")
    ap.add_argument("--play", action="store_true", help="play the balance first (steer and tap)")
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


def table(path):
    import levels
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
    print("| level | steer wins | tap wins | steer / tap median score | steer median s | run-out / phase one |")
    print("|---|---|---|---|---|---|")
    for scene in sorted(runs):
        level = levels.LEVELS.get(scene, {})
        rate = level.get("creationRate", 0.5)
        steer, tap = runs[scene].get("steer", []), runs[scene].get("tap", [])

        def wins(rs):
            return 100.0 * sum(r["result"] == "win" for r in rs) / len(rs) if rs else 0.0

        def median(rs, key):
            vals = [key(r) for r in rs if key(r) is not None]
            return statistics.median(vals) if vals else 0.0

        s_score = median(steer, lambda r: r["score"])
        t_score = median(tap, lambda r: r["score"])
        ratio = "inf" if t_score == 0 else f"{s_score / t_score:.1f}"

        def runout(r):
            first = r["phaseSeconds"]["first"]
            if not first or not r["logsShot"]:
                return None
            return (first - (1.0 + rate * (r["logsShot"] - 1))) / first

        print(f"| {scene} | {wins(steer):.1f} % | {wins(tap):.1f} % | {ratio} ({s_score:.0f} / {t_score:.0f}) | "
              f"{median(steer, lambda r: r['seconds']):.1f} | {100 * median(steer, runout):.0f} % |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
