#!/usr/bin/env python3
"""Writes a contact sheet: one PNG with every shipped level at five moments (the main menu, the
middle of phase one, phase two with logs in flight, phase three's climb, and the win screen), and
a last row of the ends a good player rarely meets (a lost level's screen, a hidden item's win),
from seeded window runs under Xvfb at 540 x 960.

    tools/contact_sheet/contact_sheet.py                       # docs/contact-sheet.png
    tools/contact_sheet/contact_sheet.py --levels Level01 Level07 --out /tmp/sheet.png

Each level is played by the built-in good player (`steer`) at its own level number, as a player
meets it. Needs a built game (build/release/timberyard, or --binary), xvfb-run and Pillow (Debian:
python3-pil, xvfb, xauth).

Sections:
    timing      a headless run of each level says when its phases begin and end
    frames      one window run per frame, stopped by --max-seconds and captured by --screenshot;
                a run whose phase at the stop is not the one wanted is retimed from its own trace
    sheet       the frames in a grid, a level a row
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # Pillow from Debian lives with the system's Python; another python3 first on PATH lacks it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("contact_sheet: needs Pillow (apt-get install python3-pil)")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREEN = (540, 960)
MOMENTS = ["start", "phase one", "phase two", "phase three", "win"]
# The last row: (caption, level, seed, player, moment). The loss is the first of these runs that
# loses headless (a truck held in the middle sends its logs into a middle pit; a random player);
# seed 11 gives Level10 its hidden item (a chest that rises a step per log).
LOSSES = [("Level08", 3, "hold:0"), ("Level10", 3, "hold:0"), ("Level12", 3, "hold:0"), ("Level09", 3, "hold:0"),
          ("Level20", 7, "random"), ("Level19", 7, "random")]
EXTRAS = [("lose", None, None, None, "end"), ("hidden item", "Level10", 11, "steer", "phase two"),
          ("hidden-item win", "Level10", 11, "steer", "end")]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# ---------------------------------------------------------------------------------------------
# timing
# ---------------------------------------------------------------------------------------------


def read_trace(path):
    rows = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                try:
                    rows.append(json.loads(line))
                except ValueError:
                    pass
    return rows


def phase_times(rows):
    """{"InGame", "Second", "Third", "Win", "Lose"}: the run's seconds at which each began."""
    times = {}
    for e in rows:
        if e.get("ev") in ("state", "phase"):
            times.setdefault(e.get("value"), e.get("t"))
    return times


def moments(times):
    """The run's seconds of the five frames, and what each should show: a phase, "End" (the level
    is over) or None (anything)."""
    start = times.get("InGame", 0.5)
    second = times.get("Second")
    third = times.get("Third")
    end = times.get("Win", times.get("Lose"))
    out = {"start": (0.3, None)}
    if second:
        out["phase one"] = ((start + second) / 2, "First")
        # The player touches 2.5 s after the hand-over; the truck's first shot comes a second
        # later, and then one every half second.
        touch = second + 2.5
        out["phase two"] = (min(touch + 2.2, (touch + third) / 2) if third else touch + 2.2, "Second")
    if third and end:
        # Once the view has blended over to the tower (1.5 s), if the climb lasts that long.
        out["phase three"] = (third + 1.7 if end - third > 2.5 else (third + end) / 2, "Third")
    if end:
        out["win"] = (end + 1.3, "End")
    return out


def level_number(level):
    """A shipped level's own number: its place in the catalogue (Level07 is level 7)."""
    return shipped_levels().index(level) + 1 if level in shipped_levels() else 1


def headless_times(binary, level, seed, work, policy="steer"):
    trace = os.path.join(work, f"{level}-{seed}-{policy}-headless.jsonl")
    subprocess.run([binary, "--headless", "--scene", level, "--seed", str(seed), "--autoplay", policy,
                    "--level-number", str(level_number(level)),
                    "--until", "end", "--max-seconds", "180", "--data-dir", tempfile.mkdtemp(dir=work),
                    "--trace", trace], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return phase_times(read_trace(trace))

# ---------------------------------------------------------------------------------------------
# frames
# ---------------------------------------------------------------------------------------------


def shows(rows, wanted):
    phase, over = None, False
    for e in rows:
        if e.get("ev") == "phase":
            phase = e.get("value")
        if e.get("ev") == "state" and e.get("value") in ("Win", "Lose"):
            over = True
    return wanted is None or (over if wanted == "End" else (phase == wanted and not over))


ORDER = ["InGame", "Second", "Third", "End"]


def reached(rows):
    """How far a run got: the index in ORDER of its last phase (3 once the level is over)."""
    times = phase_times(rows)
    if "Win" in times or "Lose" in times:
        return 3
    return max(i for i, key in enumerate(ORDER[:3]) if key in times or i == 0)


def lag(rows, reference):
    """Seconds by which a window run is behind the headless one at the latest moment both reached:
    a window's frames are real time, so its logs do not roll exactly as the headless ones."""
    mine = phase_times(rows)
    for key in ("Lose", "Win", "Third", "Second", "InGame"):
        if key in mine and key in reference:
            return mine[key] - reference[key]
    return 0.0


def retime(rows, reference, wanted, seconds):
    """Where to stop the next run: later by the run's lag, and at least a step further on (or
    back) when the lag alone would not move it past the phase it stopped in."""
    shift = lag(rows, reference)
    want = {"First": 0, "Second": 1, "Third": 2, "End": 3}[wanted]
    got = reached(rows)
    if got < want:
        shift = max(shift, 1.0)
    elif got > want:
        shift = min(shift, -0.5)
    return seconds + shift


def window_frame(binary, level, seed, seconds, work, tag, policy="steer"):
    png = os.path.join(work, f"{level}-{seed}-{policy}-{tag}.png")
    trace = os.path.join(work, f"{level}-{seed}-{policy}-{tag}.jsonl")
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", binary, "--scene", level, "--seed", str(seed),
           "--autoplay", policy, "--level-number", str(level_number(level)),
           "--screen", f"{SCREEN[0]}x{SCREEN[1]}", "--max-seconds", f"{seconds:.2f}",
           "--data-dir", tempfile.mkdtemp(dir=work), "--trace", trace, "--screenshot", png]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    return png if os.path.exists(png) else None, read_trace(trace)


def capture(binary, level, seed, moment, plan, reference, work, policy="steer"):
    """One frame; a run that stopped in another phase than wanted is run again, later or earlier
    by as much as it was behind or ahead of the headless run (three times at most)."""
    seconds, wanted = plan
    tag = moment.replace(" ", "-")
    png, rows = window_frame(binary, level, seed, seconds, work, tag, policy)
    for attempt in range(3):
        if shows(rows, wanted):
            break
        seconds = retime(rows, reference, wanted, seconds)
        png, rows = window_frame(binary, level, seed, seconds, work, f"{tag}-{attempt + 2}", policy)
    return level, moment, png


def extra_plan(times, moment):
    """When to take an extra row's frame: the end screen a moment after the end, or phase two's
    middle (a hidden item's chest part way up)."""
    end = times.get("Win", times.get("Lose"))
    if moment == "end":
        return (end + 1.3, "End") if end else None
    second = times.get("Second")
    if not second:
        return None
    touch = second + 2.5
    return ((touch + end) / 2 if end else touch + 2.5, "Second")

# ---------------------------------------------------------------------------------------------
# sheet
# ---------------------------------------------------------------------------------------------


def compose(levels, frames, out, scale, extras=()):
    tw, th = int(SCREEN[0] * scale), int(SCREEN[1] * scale)
    pad, left, top = 6, 110, 40
    extra_rows = 1 if extras else 0
    sheet = Image.new("RGB", (left + len(MOMENTS) * (tw + pad) + pad,
                              top + (len(levels) + extra_rows) * (th + pad) + pad + extra_rows * 30), "#1E2630")
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(FONT, 18) if os.path.exists(FONT) else ImageFont.load_default()
    for c, name in enumerate(MOMENTS):
        x = left + pad + c * (tw + pad)
        draw.text((x + tw / 2, top / 2), name, fill="#F2F2F2", font=font, anchor="mm")
    for r, level in enumerate(levels):
        y = top + pad + r * (th + pad)
        draw.text((left / 2, y + th / 2), level, fill="#F2F2F2", font=font, anchor="mm")
        for c, moment in enumerate(MOMENTS):
            x = left + pad + c * (tw + pad)
            png = frames.get((level, moment))
            if png:
                sheet.paste(Image.open(png).convert("RGB").resize((tw, th), Image.LANCZOS), (x, y))
            else:
                draw.rectangle([x, y, x + tw - 1, y + th - 1], outline="#55606B")
                draw.text((x + tw / 2, y + th / 2), "none", fill="#8A949E", font=font, anchor="mm")
    if extras:
        small = ImageFont.truetype(FONT, 13) if os.path.exists(FONT) else font
        y = top + pad + len(levels) * (th + pad) + 30
        draw.text((left / 2, y + th / 2), "other\nends", fill="#F2F2F2", font=font, anchor="mm", align="center")
        for c, (caption, level, png) in enumerate(extras):
            x = left + pad + c * (tw + pad)
            draw.text((x + tw / 2, y - 15), f"{caption}, {level}", fill="#F2F2F2", font=small, anchor="mm")
            if png:
                sheet.paste(Image.open(png).convert("RGB").resize((tw, th), Image.LANCZOS), (x, y))
            else:
                draw.rectangle([x, y, x + tw - 1, y + th - 1], outline="#55606B")
                draw.text((x + tw / 2, y + th / 2), "none", fill="#8A949E", font=font, anchor="mm")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    sheet.save(out, optimize=True)


def shipped_levels():
    names = sorted(f[:-5] for f in os.listdir(os.path.join(ROOT, "content", "levels")) if f.endswith(".json"))
    return [n for n in names if n.startswith("Level")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "timberyard"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "contact-sheet.png"))
    ap.add_argument("--levels", nargs="*", default=None, help="scenes to show (default: every shipped level)")
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=8, help="window runs at once (at most 8)")
    ap.add_argument("--scale", type=float, default=0.3, help="size of a frame on the sheet")
    ap.add_argument("--keep", help="keep the frames and traces in this folder")
    ap.add_argument("--no-extras", action="store_true", help="leave out the last row (a loss, a hidden item)")
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"contact_sheet: {args.binary}: no game binary (build it first, or pass --binary)")
    if not shutil.which("xvfb-run"):
        sys.exit("contact_sheet: needs xvfb-run (apt-get install xvfb xauth)")
    levels = args.levels or shipped_levels()
    jobs = max(1, min(args.jobs, 8))
    work = args.keep or tempfile.mkdtemp(prefix="contact-sheet-")
    os.makedirs(work, exist_ok=True)
    try:
        with ThreadPoolExecutor(jobs) as pool:
            times = dict(zip(levels, pool.map(lambda l: headless_times(args.binary, l, args.seed, work), levels)))
            tasks = [(level, moment, plan) for level in levels for moment, plan in moments(times[level]).items()]
            # Longest runs first, so the pool ends together.
            tasks.sort(key=lambda t: -t[2][0])
            done = list(pool.map(lambda t: capture(args.binary, t[0], args.seed, t[1], t[2], times[t[0]], work),
                                 tasks))
            extras = []
            if not args.no_extras:
                def one(extra):
                    caption, level, seed, policy, moment = extra
                    if level is None:  # the first of the losses that loses
                        for level, seed, policy in LOSSES:
                            ref = headless_times(args.binary, level, seed, work, policy)
                            if "Lose" in ref and "Win" not in ref:
                                break
                    ref = headless_times(args.binary, level, seed, work, policy)
                    plan = extra_plan(ref, moment)
                    png = capture(args.binary, level, seed, caption, plan, ref, work, policy)[2] if plan else None
                    return caption, level, png
                extras = list(pool.map(one, EXTRAS))
        frames = {(level, moment): png for level, moment, png in done if png}
        compose(levels, frames, args.out, args.scale, extras)
        shown = sum(1 for e in extras if e[2])
        print(f"wrote {os.path.relpath(args.out)}: {len(frames)} frames of {len(levels) * len(MOMENTS)}"
              + (f", and {shown} of {len(extras)} other ends" if extras else ""))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
