#!/usr/bin/env python3
"""Reads the run lines of `timberyard balance --out FILE` (players steer and tap) and prints, for
each level, what its bands ask (docs/level-design.md): the win rates, the ratio of median scores,
the median length of a good player's level and how much of phase one the track takes to empty
after truck one's last shot.

    build/rel/timberyard balance --all --runs 200 --policy steer,tap --out runs.jsonl
    python3 tools/levelgen/bands.py runs.jsonl
"""

import json
import statistics
import sys


def main(path):
    import os
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import levels
    runs = {}
    for line in open(path):
        r = json.loads(line)
        runs.setdefault(r["scene"], {}).setdefault(r["policy"], []).append(r)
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
    sys.exit(main(sys.argv[1]))
