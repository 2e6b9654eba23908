"""Makes the browser build's release folder from what the compiler and the content packer wrote.

    python3 tools/web/release.py STAGE OUT

STAGE holds timberyard.js, timberyard.wasm, content.js, content.data and sounds.data
(scripts/web.sh writes them); OUT is emptied and receives a folder any static host can serve as
it is:

  - the five files under names that carry their content's hash (timberyard.3f2a9c01d4.wasm), so
    a browser caches them for good and an update never pairs an old .js with a new .wasm;
  - index.html (from app/web/index.html) told those names, their sizes and the hash of each;
  - files.json: the same list, for tools and the service worker's version;
  - manifest.webmanifest and the icons phones ask for (from content/icon.png), sw.js (the service
    worker that keeps the versioned files for offline play, from app/web/sw.js);
  - beside every file but the pictures, a .gz and a .br of it, for hosts that serve precompressed
    files (scripts/web.sh --serve does, with Content-Encoding), and _headers with the cache rules
    for hosts that read such a file.
"""

import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE_DIR = os.path.join(ROOT, "app", "web")
ICON = os.path.join(ROOT, "content", "icon.png")
# What phones ask for: 192 and 512 for Android's home screen and splash, 180 for iOS.
ICON_SIZES = (192, 512, 180)
BUILT = ("timberyard.js", "timberyard.wasm", "content.js", "content.data", "sounds.data")
HASH_CHARS = 10
# Kept for a year and never asked again: the name changes with the content.
IMMUTABLE = "public, max-age=31536000, immutable"
# Asked again on every visit (a small answer when nothing changed).
REVALIDATE = "no-cache"


class ReleaseError(Exception):
    pass


# --- PNG: just what the icon needs (8-bit RGBA, not interlaced) -------------------------------

def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ReleaseError(f"{path}: not a PNG file")
    at, idat, width = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace:
                raise ReleaseError(f"{path}: the icon must be 8-bit RGBA without interlacing")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if width is None:
        raise ReleaseError(f"{path}: no image header")
    raw, stride = zlib.decompress(idat), width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def resize(width, height, rows, n):
    """The picture at n x n: each new pixel the average of the source area it covers (weighted by
    alpha, so transparent corners leave no dark fringe); bilinear where it grows."""
    out = []
    sx, sy = width / n, height / n
    for y in range(n):
        line = bytearray(n * 4)
        for x in range(n):
            if sx <= 1:
                fx, fy = (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5
                x0, y0 = max(0, min(width - 1, int(fx // 1))), max(0, min(height - 1, int(fy // 1)))
                x1, y1 = min(width - 1, x0 + 1), min(height - 1, y0 + 1)
                tx, ty = min(max(fx - x0, 0), 1), min(max(fy - y0, 0), 1)
                taps = [(x0, y0, (1 - tx) * (1 - ty)), (x1, y0, tx * (1 - ty)), (x0, y1, (1 - tx) * ty), (x1, y1, tx * ty)]
            else:
                xa, xb = int(x * sx), max(int(x * sx) + 1, int((x + 1) * sx))
                ya, yb = int(y * sy), max(int(y * sy) + 1, int((y + 1) * sy))
                w = 1 / ((xb - xa) * (yb - ya))
                taps = [(i, j, w) for j in range(ya, yb) for i in range(xa, xb)]
            acc = [0.0] * 4
            for i, j, w in taps:
                p = rows[j][i * 4:i * 4 + 4]
                wa = w * p[3]
                acc[0] += p[0] * wa
                acc[1] += p[1] * wa
                acc[2] += p[2] * wa
                acc[3] += wa
            a = acc[3]
            line[x * 4:x * 4 + 4] = bytes([round(acc[k] / a) if a else 0 for k in range(3)] + [round(a)])
        out.append(line)
    return out


# --- The folder ---------------------------------------------------------------------------------

def digest(data):
    return hashlib.sha256(data).hexdigest()


def versioned(name, data):
    stem, ext = name.split(".", 1)
    return f"{stem}.{digest(data)[:HASH_CHARS]}.{ext}"


def compress(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))
    try:
        subprocess.run(["brotli", "-f", "-q", "11", "-o", path + ".br", path], check=True)
    except FileNotFoundError:
        raise ReleaseError("brotli is missing (scripts/web-setup.sh installs it)")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    stage, out = argv[1], argv[2]
    for name in BUILT:
        if not os.path.isfile(os.path.join(stage, name)):
            raise ReleaseError(f"{os.path.join(stage, name)} is missing (scripts/web.sh builds it)")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)

    files = {}  # the name the program asks for -> what the folder holds

    def put(logical, data):
        name = versioned(logical, data)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        files[logical] = {"name": name, "bytes": len(data), "sha256": digest(data)}
        return name

    for name in BUILT:
        with open(os.path.join(stage, name), "rb") as f:
            put(name, f.read())

    width, height, rows = read_png(ICON)
    icons = []
    for n in ICON_SIZES:
        icons.append((n, put(f"icon-{n}.png", write_png(n, n, resize(width, height, rows, n)))))

    version = digest("".join(files[k]["sha256"] for k in sorted(files)).encode())[:HASH_CHARS]
    manifest = {
        "id": "./",
        "name": "Timberyard",
        "short_name": "Timberyard",
        "description": "Shoot logs through the gates, build the item, stack the tallest tower.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#6fb7e8",
        "theme_color": "#6fb7e8",
        "icons": [{"src": name, "sizes": f"{n}x{n}", "type": "image/png", "purpose": "any"}
                  for n, name in icons if n != 180],
    }
    with open(os.path.join(out, "manifest.webmanifest"), "w") as f:
        json.dump(manifest, f, indent=1)
    with open(os.path.join(out, "files.json"), "w") as f:
        json.dump({"version": version, "files": files}, f, indent=1)

    listing = json.dumps({"version": version, "files": files}, separators=(",", ":"))
    with open(os.path.join(PAGE_DIR, "index.html")) as f:
        page = f.read()
    if "/*RELEASE*/null" not in page:
        raise ReleaseError("app/web/index.html has no /*RELEASE*/null to fill in")
    page = page.replace("/*RELEASE*/null", listing)
    for logical, entry in files.items():
        page = page.replace(f'href="{logical}"', f'href="{entry["name"]}"')
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(page)
    with open(os.path.join(PAGE_DIR, "sw.js")) as f:
        worker = f.read()
    if "/*RELEASE*/null" not in worker:
        raise ReleaseError("app/web/sw.js has no /*RELEASE*/null to fill in")
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker.replace("/*RELEASE*/null", listing))

    with open(os.path.join(out, "_headers"), "w") as f:
        f.write("# Cache rules for static hosts that read this file (the names with a hash never change).\n")
        for entry in files.values():
            f.write(f"/{entry['name']}\n  Cache-Control: {IMMUTABLE}\n")
        for name in ("/", "/index.html", "/sw.js", "/manifest.webmanifest", "/files.json"):
            f.write(f"{name}\n  Cache-Control: {REVALIDATE}\n")

    for name in sorted(os.listdir(out)):
        if not name.endswith(".png") and name != "_headers":
            compress(os.path.join(out, name))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ReleaseError as e:
        print(f"release: {e}", file=sys.stderr)
        sys.exit(1)
