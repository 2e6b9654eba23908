"""Serves the browser build's release folder (tools/web/release.py) as a static host should.

    python3 tools/web/serve.py FOLDER [--port 8080] [--bind 127.0.0.1]

  - Only the files the folder held at start are served: the list is made once, so no request can
    reach a path outside it (no "..", no links out, no listing).
  - A file with a .br or .gz beside it is answered with that, with Content-Encoding, when the
    browser accepts it (brotli first); Vary: Accept-Encoding tells caches.
  - Names with a content hash are cached for a year ("immutable"); the page, the service worker,
    the manifest and files.json are asked again each visit (no-cache).
"""

import argparse
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}
HASHED = re.compile(r"\.[0-9a-f]{10}\.[a-z]+$")
IMMUTABLE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


def catalogue(folder):
    """URL path -> {encoding or '': file} for every regular file of the folder."""
    files = {}
    root = os.path.realpath(folder)
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if not os.path.isfile(path) or os.path.islink(path):
            continue
        base, encoding = name, ""
        if name.endswith(".br"):
            base, encoding = name[:-3], "br"
        elif name.endswith(".gz"):
            base, encoding = name[:-3], "gzip"
        files.setdefault("/" + base, {})[encoding] = path
    # A plain .gz or .br with nothing beside it is served as itself.
    for url, variants in list(files.items()):
        if "" not in variants:
            del files[url]
            for encoding, path in variants.items():
                files[url + (".br" if encoding == "br" else ".gz")] = {"": path}
    if "/index.html" in files:
        files["/"] = files["/index.html"]
    return files


def accepted(header):
    """The encodings the browser takes (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        token, _, params = part.strip().partition(";")
        q = 1.0
        m = re.search(r"q=([0-9.]+)", params)
        if m:
            try:
                q = float(m.group(1))
            except ValueError:
                q = 0.0
        if token and q > 0:
            out.add(token.strip().lower())
    return out


def handler(files):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "timberyard"

        def answer(self, body):
            url = self.path.split("?", 1)[0].split("#", 1)[0]
            variants = files.get(url)
            if variants is None:
                self.send_error(404)
                return
            takes = accepted(self.headers.get("Accept-Encoding"))
            encoding = next((e for e in ("br", "gzip") if e in variants and e in takes), "")
            path = variants[encoding]
            logical = "/index.html" if url == "/" else url
            with open(path, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(logical)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", IMMUTABLE if HASHED.search(logical) else REVALIDATE)
            if len(variants) > 1:
                self.send_header("Vary", "Accept-Encoding")
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if body:
                self.wfile.write(data)

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

        def log_message(self, fmt, *args):
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    return Handler


def main():
    p = argparse.ArgumentParser(description="Serve the browser build's release folder.")
    p.add_argument("folder")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--bind", default="127.0.0.1")
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.folder, "index.html")):
        print(f"serve: {a.folder} holds no index.html (scripts/web.sh builds it)", file=sys.stderr)
        return 1
    files = catalogue(a.folder)
    server = http.server.ThreadingHTTPServer((a.bind, a.port), handler(files))
    print(f"serving {a.folder} on http://{a.bind}:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
