#!/usr/bin/env python3
"""Draws the modules and the links each may use, from the table the build writes from its CMake
targets (BUILD_DIR/modules.json), as an SVG picture: each module a box, a row per layer (a module
sits above everything it links), an arrow per link, solid for PUBLIC and dashed for PRIVATE.
Third-party libraries are listed in each box.

    draw_modules.py BUILD_DIR/modules.json docs/modules.svg           write the picture
    draw_modules.py --check BUILD_DIR/modules.json docs/modules.svg   fail if it is not up to date"""
import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(__file__))
import module_table  # noqa: E402

BOX_W, BOX_H, GAP_X, GAP_Y, MARGIN = 200, 54, 40, 90, 30


def layers(table):
    depth = {}

    def level(folder, seen=()):
        if folder in depth:
            return depth[folder]
        mods, _ = module_table.module_links(table, folder)
        d = 1 + max((level(m, seen + (folder,)) for m in mods if m not in seen), default=-1)
        depth[folder] = d
        return d

    for folder in table:
        level(folder)
    rows = {}
    for folder in table:
        rows.setdefault(depth[folder], []).append(folder)
    return [rows[d] for d in sorted(rows, reverse=True)]


def draw(table):
    rows = layers(table)
    width = max(len(r) for r in rows) * (BOX_W + GAP_X) - GAP_X + 2 * MARGIN
    height = len(rows) * (BOX_H + GAP_Y) - GAP_Y + 2 * MARGIN + 30
    at = {}
    for y, row in enumerate(rows):
        row_w = len(row) * (BOX_W + GAP_X) - GAP_X
        x0 = (width - row_w) / 2
        for i, folder in enumerate(row):
            at[folder] = (x0 + i * (BOX_W + GAP_X), MARGIN + y * (BOX_H + GAP_Y))
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height:.0f}" '
           f'viewBox="0 0 {width:.0f} {height:.0f}" font-family="sans-serif" font-size="13">',
           '<defs><marker id="a" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" markerHeight="7" '
           'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z" fill="#555"/></marker></defs>',
           '<rect width="100%" height="100%" fill="white"/>']
    for folder in table:
        mods, _ = module_table.module_links(table, folder)
        x1, y1 = at[folder]
        for other, public in mods.items():
            x2, y2 = at[other]
            dash = "" if public else ' stroke-dasharray="5,4"'
            out.append(f'<line x1="{x1 + BOX_W / 2:.1f}" y1="{y1 + BOX_H:.1f}" x2="{x2 + BOX_W / 2:.1f}" '
                       f'y2="{y2:.1f}" stroke="#555" stroke-width="1.2"{dash} marker-end="url(#a)"/>')
    for folder in table:
        x, y = at[folder]
        _, third = module_table.module_links(table, folder)
        fill = "#e8f0fb" if folder.startswith("engine/") else "#fbeee0"
        out.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{BOX_W}" height="{BOX_H}" rx="6" fill="{fill}" '
                   'stroke="#333"/>')
        out.append(f'<text x="{x + BOX_W / 2:.1f}" y="{y + 22:.1f}" text-anchor="middle" '
                   f'font-weight="bold">{escape(folder)}</text>')
        if any(n not in ("threads", "simdjson") for n in third):
            # Optional ones left out: the picture is the same on every machine.
            libs = ", ".join(n for n in third if n not in ("threads", "simdjson"))
            out.append(f'<text x="{x + BOX_W / 2:.1f}" y="{y + 41:.1f}" text-anchor="middle" font-size="10" '
                       f'fill="#555">{escape(libs)}</text>')
    out.append(f'<text x="{MARGIN}" y="{height - 14:.0f}" font-size="11" fill="#555">Arrows: what a module may '
               'call. Solid: PUBLIC (its headers use it); dashed: PRIVATE (its sources only). Grey: libraries.</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    picture = draw(module_table.load(args[0]))
    if check:
        try:
            with open(args[1], encoding="utf-8") as f:
                current = f.read()
        except OSError as e:
            print(f"draw_modules: cannot read {args[1]}: {e.strerror}", file=sys.stderr)
            return 1
        if current != picture:
            print(f"draw_modules: {args[1]} is not what the build's modules draw; run "
                  f"tools/modules/draw_modules.py {args[0]} {args[1]}", file=sys.stderr)
            return 1
        print(f"draw_modules: {args[1]} is up to date")
        return 0
    with open(args[1], "w", encoding="utf-8") as f:
        f.write(picture)
    print(f"draw_modules: wrote {args[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
