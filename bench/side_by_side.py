#!/usr/bin/env python3
"""Every speed target of the game in one run, side by side: today's figure, the goal, met or not.

    bench/side_by_side.py [--build build/release] [--quick]

Runs, from the build folder:
  bench_level    Level01 and Level10 headless with the `steer` player: game seconds per CPU second
  timberyard     the start of `--scene Level10` headless, process start to its first frame
                 (best of 20 runs of `--max-seconds 0`: the whole process, its exit included)
  bench_physics  the log pile through the engine and on raw Bullet: engine / raw at 4,000 logs
  Godot 3        the same 1,000-log pile (bench/peer/log_pile.gd in godot3-server): engine / Godot
                 in ms per step; skipped with a note where godot3-server is not installed
  bench_window   every shipped level in a 540x960 window (--quick: Level08, whose item phase was
                 the slowest) on a virtual display, LP_NUM_THREADS=2, pinned with taskset to
                 --window-cpus (default 3 of the cores this process may use), after Level01
                 played once to warm the GL driver: the 99th percentile frame of each level's
                 slowest phase (menu, First, Second, Third); skipped with a note where Xvfb is
                 missing
  first frame    the game started in a window as a player starts it (the splash), on the same
                 display and cores: when its first frame was on screen, the best and the median
                 of 10 starts (--quick: 5), after one start that fills the GL driver's cache
  callgrind      Level01 and Level10 headless with `steer`, the whole process: instructions per
                 game second, the mean over seeds 1-5 (--quick: seed 1), each seed's figure and
                 the share of Bullet's step; a count, which a loaded machine cannot spoil; skipped
                 with a note where valgrind is missing
  balance        the mix of players over every level, runs forked from the loaded level and runs
                 started as programs of their own (--binary): runs per CPU second of the batch
                 and its runs, at 1 job and at 8 (the CPU a run costs as the jobs grow)

Timings on a shared machine are noisy: each figure is the best of its runs (--quick: fewer runs),
and the piles run in turns with Godot's.
Nothing here fails a build; it measures and prints.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def run(cmd, env=None, timeout=1800, cwd=None):
    e = dict(os.environ)
    e.setdefault("SDL_AUDIODRIVER", "dummy")
    if env:
        e.update(env)
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=e, timeout=timeout, cwd=cwd)
    return p.stdout


def table_rows(text, header_word):
    """The rows under the printed table whose header starts with header_word."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.split()[:1] == [header_word]:
            rows = []
            for row in lines[i + 1:]:
                if not row.strip() or not row.split()[0][0].isalnum():
                    break
                rows.append(row.split())
            return rows
    return []


def levels(build, runs):
    best = {}
    for _ in range(runs):
        out = run([os.path.join(build, "bench", "bench_level")])
        for r in table_rows(out, "level"):
            # level runs wins game_s loop_cpu_s game_s/cpu_s load_cpu_ms peak_logs
            name, ratio, load = r[0], float(r[5]), float(r[6])
            old = best.get(name)
            best[name] = (max(ratio, old[0]) if old else ratio, min(load, old[1]) if old else load, r[2] + "/" + r[1])
    return best


def startup(build, runs):
    """Best wall ms of the start of Level10, and of `--version` (the floor: loading the program
    and its libraries), runs taken in turns so that machine load hits both alike."""
    exe = os.path.join(build, "timberyard")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    best, floor = None, None
    for _ in range(runs):
        data = tempfile.mkdtemp(prefix="timberyard-start-")
        t0 = time.perf_counter()
        subprocess.run([exe, "--headless", "--scene", "Level10", "--seed", "1", "--max-seconds", "0", "--data-dir", data],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        t1 = time.perf_counter()
        subprocess.run([exe, "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        t2 = time.perf_counter()
        shutil.rmtree(data, ignore_errors=True)
        best = (t1 - t0) * 1000 if best is None else min(best, (t1 - t0) * 1000)
        floor = (t2 - t1) * 1000 if floor is None else min(floor, (t2 - t1) * 1000)
    return best, floor


def physics_once(build, best, fastest):
    """One run of the log piles: keeps, per pile size, the run with the best engine / raw, and the
    engine's quickest run of each size."""
    out = run([os.path.join(build, "bench", "bench_physics"), "--benchmark_filter=BM_LogPile/(1000|4000)"])
    for r in table_rows(out, "logs"):
        # logs engine raw eng/raw bullet_in eng/bullet awake_eng awake_raw
        n, engine, raw = int(r[0]), float(r[1]), float(r[2])
        old = best.get(n)
        if not old or engine / raw < old[0] / old[1]:
            best[n] = (engine, raw)
        fastest[n] = min(fastest.get(n, engine), engine)


def godot_once(exe):
    """Godot's ms per step on the 1,000 pile, or None."""
    # Godot writes a logs/ folder where it runs: a scratch folder, never the source tree.
    with tempfile.TemporaryDirectory(prefix="timberyard-godot-") as scratch:
        out = run([exe, "--no-window", "--fixed-fps", "50", "-s", os.path.join(HERE, "peer", "log_pile.gd"), "--", "1000"],
                  env={"LC_ALL": "C.UTF-8"}, cwd=scratch)
    m = re.search(r"ms_per_step=([0-9.]+)", out)
    return float(m.group(1)) if m else None


def piles(build, runs):
    """The engine's piles and Godot's, run in turns: the machine's slow spells (the same pile has
    run twice as long from one minute to the next here) then fall on both alike, and each side's
    quickest run is compared."""
    best, fastest, gd = {}, {}, None
    exe = shutil.which("godot3-server")
    for _ in range(runs):
        physics_once(build, best, fastest)
        if exe:
            ms = godot_once(exe)
            if ms is not None:
                gd = ms if gd is None else min(gd, ms)
    why = None
    if not exe:
        why = "godot3-server is not installed (apt-get install godot3-server): skipped"
    elif gd is None:
        why = "the Godot script printed no figure"
    return best, fastest, gd, why


def window_cpus(asked):
    """The cores the window cases are pinned to: those asked for, else the last three this process
    may use (a shared machine's other work tends to start on the first ones)."""
    if asked:
        return asked
    try:
        mine = sorted(os.sched_getaffinity(0))
    except AttributeError:
        return None
    return ",".join(str(c) for c in mine[-3:])


def on_display(cmd, cpus):
    """cmd on a virtual display of its own (scripts/virtual-display.sh), pinned to cpus."""
    pin = ["taskset", "-c", cpus] if cpus and shutil.which("taskset") else []
    return pin + [os.path.join(ROOT, "scripts", "virtual-display.sh")] + cmd


def window(build, levels, runs, cpus):
    """Per level: the phase with the highest 99th percentile frame, as (phase, p50, p99, frames
    over 16.7 ms), the best of the runs; None and a note without a display."""
    if not shutil.which("Xvfb"):
        return None, "Xvfb is missing (Debian: xvfb): skipped"
    best = {}
    for _ in range(runs):
        # Level01 played first and left out: the first level a process draws also pays for the GL
        # driver's first compiles, which a player's splash screen and first level pay once.
        cmd = [os.path.join(build, "bench", "bench_window"), "--warm-up=Level01"] + (["--levels=" + ",".join(levels)] if levels else [])
        out = run(on_display(cmd, cpus), env={"LP_NUM_THREADS": os.environ.get("LP_NUM_THREADS", "2")}, timeout=3600)
        worst = {}
        for r in table_rows(out, "level"):
            # level phase frames mean p50 p90 p99 worst over cpu [won]
            if len(r) < 10 or r[1] == "all":
                continue
            level, phase, p50, p99, over = r[0], r[1], float(r[4]), float(r[6]), int(r[8])
            if level not in worst or p99 > worst[level][2]:
                worst[level] = (phase, p50, p99, over)
        for level, w in worst.items():
            if level not in best or w[2] < best[level][2]:
                best[level] = w
    if not best:
        return None, "no display with OpenGL 3.3: skipped"
    return best, None


def first_frame(build, starts, cpus):
    """The best and the median ms from the program's start to its first frame on screen, over
    `starts` starts of the game in a window, on one virtual display; None without one."""
    if not shutil.which("Xvfb"):
        return None, None
    exe = os.path.join(build, "timberyard")
    data = tempfile.mkdtemp(prefix="timberyard-first-frame-")
    # The first start fills the GL driver's shader cache, as a player's first start does once.
    loop = ('for i in $(seq 0 "$1"); do "$2" --max-seconds 0.02 --data-dir "$3/$i" 2>&1 | grep "first frame on screen"; done')
    out = run(on_display(["sh", "-c", loop, "sh", str(starts), exe, data], cpus),
              env={"LP_NUM_THREADS": os.environ.get("LP_NUM_THREADS", "2")}, timeout=600)
    shutil.rmtree(data, ignore_errors=True)
    ms = [float(m) for m in re.findall(r"first frame on screen ([0-9.]+) ms", out)][1:]
    if not ms:
        return None, None
    ms.sort()
    return ms[0], ms[len(ms) // 2]


def instructions(build, scene, seed):
    """Instructions of a whole headless `steer` run under callgrind, its game seconds, and the
    instructions inside Bullet's step (None where callgrind_annotate is missing)."""
    exe = os.path.join(build, "timberyard")
    with tempfile.TemporaryDirectory(prefix="timberyard-count-") as scratch:
        profile = os.path.join(scratch, "cg.out")
        out = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, exe,
                   "--headless", "--scene", scene, "--seed", str(seed), "--autoplay", "steer", "--until", "end",
                   "--data-dir", os.path.join(scratch, "data")], timeout=3600)
        bullet = None
        if shutil.which("callgrind_annotate") and os.path.exists(profile):
            table = run(["callgrind_annotate", "--inclusive=yes", profile])
            m = re.search(r"^\s*([0-9,]+) .*btDiscreteDynamicsWorld::stepSimulation", table, re.M)
            bullet = int(m.group(1).replace(",", "")) if m else None
    refs = re.search(r"Collected : ([0-9]+)", out)
    game = re.search(r"after ([0-9.]+) game s", out)
    if not refs or not game or float(game.group(1)) <= 0:
        return None
    return int(refs.group(1)), float(game.group(1)), bullet


def counts(build, seeds):
    """Per level: the mean millions of instructions per game second over the seeds, each seed's
    figure, and Bullet's share of all the instructions (None without callgrind_annotate); None
    without valgrind."""
    if not shutil.which("valgrind"):
        return None
    out = {}
    for scene in ("Level01", "Level10"):
        runs = [r for r in (instructions(build, scene, s) for s in seeds) if r]
        if runs:
            per = [i / g / 1e6 for i, g, _ in runs]
            share = None
            if all(b is not None for _, _, b in runs):
                share = sum(b for _, _, b in runs) / sum(i for i, _, _ in runs)
            out[scene] = (sum(per) / len(per), per, share)
    return out


def balance_rate(build, jobs, own, runs):
    """Runs per CPU second (the batch and every run it started) of the mix over every level."""
    exe = os.path.join(build, "timberyard")
    args = [exe, "balance", "--all", "--policy", "none,tap,sweep,steer", "--runs", str(runs), "--jobs", str(jobs)]
    if own:
        args += ["--binary", exe]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = run(args)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    m = re.search(r"([0-9]+)/\1 runs", out)
    return int(m.group(1)) / cpu if m and cpu > 0 else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--quick", action="store_true", help="one run of each slow case")
    ap.add_argument("--window-cpus", default=None, help="cores for the window cases (taskset list; default the last 3 allowed)")
    a = ap.parse_args()
    n = 1 if a.quick else 2
    rows, notes = [], []

    def add(target, figure, goal, met):
        rows.append((target, figure, goal, "-" if met is None else ("yes" if met else "NO")))

    lv = levels(a.build, n)
    # Level01 is printed without a goal: Bullet's own step on its sliding logs caps it near 450x.
    for name, goal in (("Level01", None), ("Level10", 300)):
        if name in lv:
            ratio, load, wins = lv[name]
            add(f"{name} headless, steer, game s per CPU s", f"{ratio:.0f}x (won {wins})",
                "-" if goal is None else f">= {goal}x", None if goal is None else ratio >= goal)
        else:
            add(f"{name} headless, steer, game s per CPU s", "no figure", "-" if goal is None else f">= {goal}x", None)
    st, floor = startup(a.build, 10 if a.quick else 20)
    load10 = lv.get("Level10", (0, 0))[1]
    add("start of --scene Level10 headless (whole process)", f"{st:.1f} ms (in-process load {load10:.1f} ms)", "<= 15 ms", st <= 15)
    notes.append(f"the bare program (timberyard --version: its libraries loaded, nothing else) takes {floor:.1f} ms here")

    ph, fastest, gd, why = piles(a.build, 1 if a.quick else 3)
    if 4000 in ph:
        e, r = ph[4000]
        add("engine / raw Bullet, 4,000 capsules", f"{e / r:.3f} ({e:.2f} / {r:.2f} ms)", "<= 1.03", e / r <= 1.03)
    if gd is not None and 1000 in fastest:
        e, r = fastest[1000], ph[1000][1]
        add("engine / Godot 3, 1,000 capsules, ms per step", f"{e / gd:.2f} ({e:.2f} / {gd:.2f} ms)", "<= 0.3", e / gd <= 0.3)
        notes.append(f"raw Bullet on the 1,000 pile: {r:.2f} ms per step (raw / Godot {r / gd:.2f})")
    else:
        add("engine / Godot 3, 1,000 capsules, ms per step", "skipped", "<= 0.3", None)
        notes.append(why or "no engine figure for 1,000 logs")
    cpus = window_cpus(a.window_cpus)
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else None
    best, median = first_frame(a.build, 5 if a.quick else 10, cpus)
    if best is not None:
        add("first frame in a window after the start (splash)", f"{best:.0f} ms (median {median:.0f})", "<= 150 ms", best <= 150)
    else:
        add("first frame in a window after the start (splash)", "skipped", "<= 150 ms", None)
    per_level, why = window(a.build, ["Level08"] if a.quick else None, 1, cpus)
    if per_level:
        for level in sorted(per_level):
            phase, p50, p99, over = per_level[level]
            add(f"{level} in a window, slowest phase ({phase}), p99 frame", f"{p99:.1f} ms (p50 {p50:.1f}, {over} over)", "<= 16.7 ms",
                p99 <= 16.7)
    else:
        add("levels in a window, LP_NUM_THREADS=2, p99 frame", "skipped", "<= 16.7 ms", None)
        notes.append(why)
    notes.append(f"window cases: 540x960 on Xvfb, llvmpipe with LP_NUM_THREADS={os.environ.get('LP_NUM_THREADS', '2')}, "
                 f"pinned to cores {cpus or 'any'}; load average {load:.1f} on {os.cpu_count()} cores at their start"
                 if load is not None else "window cases: load average unknown")

    cs = counts(a.build, [1] if a.quick else [1, 2, 3, 4, 5])
    for name, goal in (("Level01", 26), ("Level10", 15)):
        what = f"{name} headless, steer, instructions per game s"
        if cs is None or name not in cs:
            add(what, "skipped", f"<= {goal} M", None)
        else:
            mean, per, share = cs[name]
            add(what, f"{mean:.1f} M" + ("" if share is None else f" (Bullet's step {100 * share:.0f} %)"), f"<= {goal} M",
                mean <= goal)
            notes.append(f"{name} instructions per game s, seed by seed: " + ", ".join(f"{x:.1f} M" for x in per))
    if cs is None:
        notes.append("valgrind is not installed: no instruction counts")

    runs = 2 if a.quick else 5
    rate = {(j, own): balance_rate(a.build, j, own, runs) for j in (1, 8) for own in (False, True)}
    if rate[(8, False)] and rate[(8, True)]:
        add("balance mix, runs per CPU s (8 jobs)", f"{rate[(8, False)]:.1f} (own programs {rate[(8, True)]:.1f})",
            ">= 23.7 (16,000 in 45 s on 15 cores)", rate[(8, False)] * 15 * 45 >= 16000)
    if rate[(1, False)] and rate[(8, False)]:
        eff = rate[(8, False)] / rate[(1, False)]
        add("balance, CPU per run at 1 job / at 8", f"{eff:.2f}", ">= 0.85", eff >= 0.85)
        notes.append("the balance scaling is the CPU a run costs, not wall time: on a shared machine the wall clock "
                     "measures the neighbours")

    w = [max(len(r[i]) for r in rows + [("target", "today", "goal", "met")]) for i in range(4)]
    line = lambda r: "  ".join(r[i].ljust(w[i]) for i in range(4))
    print()
    print(line(("target", "today", "goal", "met")))
    print(line(tuple("-" * x for x in w)))
    for r in rows:
        print(line(r))
    for note in notes:
        print("note: " + note)
    return 0


if __name__ == "__main__":
    sys.exit(main())
