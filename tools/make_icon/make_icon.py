"""Draws the game's icon (three log ends stacked on a sky-blue tile) and writes content/icon.png,
which the window shows and the installer puts among the desktop's icons.

    python3 tools/make_icon/make_icon.py [--size 256]
"""

import argparse
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SKY_TOP, SKY_BOTTOM = (110, 190, 245), (60, 140, 215)
GRASS = (86, 170, 80)
BARK, WOOD, RING = (112, 70, 38), (226, 178, 112), (190, 136, 78)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(x, y, n):
    """RGBA of the icon at pixel centre (x, y) of an n-by-n tile, 4x supersampled by the caller."""
    u, v = x / n, y / n
    # A tile with rounded corners.
    r = 0.18
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if math.hypot(u - cx, v - cy) > r:
        return (0, 0, 0, 0)
    colour = mix(SKY_TOP, SKY_BOTTOM, v) if v < 0.74 else GRASS
    # Log ends: two below, one on top, as a stack stands in the yard.
    for lx, ly in ((0.32, 0.62), (0.68, 0.62), (0.5, 0.33)):
        d = math.hypot(u - lx, v - ly)
        if d < 0.19:
            if d > 0.165:
                colour = BARK
            else:
                colour = RING if int(d / 0.04) % 2 else WOOD
    return colour + (255,)


def render(n):
    rows = []
    for y in range(n):
        row = bytearray([0])
        for x in range(n):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    p = pixel(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, n)
                    for i in range(4):
                        acc[i] += p[i] * (p[3] / 255 if i < 3 else 1)
            a = acc[3] / 16
            row += bytes([round(acc[i] / 16 / (a / 255)) if a else 0 for i in range(3)] + [round(a)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(n, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size", type=int, default=256)
    ap.add_argument("--out", default=os.path.join(ROOT, "content", "icon.png"))
    args = ap.parse_args()
    with open(args.out, "wb") as f:
        f.write(png(args.size, render(args.size)))
    print(f"wrote {os.path.relpath(args.out, ROOT)}")


if __name__ == "__main__":
    main()
