"""The browser build's release folder and its server, on a small stand-in build (no Emscripten
needed): versioned names and the hash list, the page and service worker told them, the icons,
precompressed copies that decompress to the file, and a server that answers with the right
encoding and cache rule and never serves anything but the folder's own files; the sounds' own
package, which the page fetches after the menu.

    python3 tests/web/release_test.py
"""

import gzip
import hashlib
import http.client
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RELEASE = os.path.join(ROOT, "tools", "web", "release.py")
SERVE = os.path.join(ROOT, "tools", "web", "serve.py")
LATE_SOUNDS = os.path.join(ROOT, "tools", "web", "late_sounds.py")
HAVE_BROTLI = shutil.which("brotli") is not None


def brotli_decompress(path):
    return subprocess.run(["brotli", "-d", "-c", path], check=True, capture_output=True).stdout


@unittest.skipUnless(HAVE_BROTLI, "brotli is missing (scripts/web-setup.sh installs it)")
class ReleaseFolder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="timberyard-release-")
        stage = os.path.join(cls.tmp, "stage")
        os.makedirs(stage)
        cls.built = {
            "timberyard.js": b"var wasm = 'timberyard.wasm';\n" * 200,
            "timberyard.wasm": bytes(range(256)) * 300,
            "content.js": b"var REMOTE_PACKAGE_BASE = 'content.data';\n" * 50,
            "content.data": b'{"logs": [1, 2, 3]}\n' * 5000,
            "sounds.data": b"RIFF" + bytes(4000),
        }
        for name, data in cls.built.items():
            with open(os.path.join(stage, name), "wb") as f:
                f.write(data)
        cls.out = os.path.join(cls.tmp, "out")
        subprocess.run([sys.executable, RELEASE, stage, cls.out], check=True)
        with open(os.path.join(cls.out, "files.json")) as f:
            cls.listing = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_every_built_file_has_a_name_from_its_hash(self):
        files = self.listing["files"]
        for name, data in self.built.items():
            entry = files[name]
            digest = hashlib.sha256(data).hexdigest()
            stem, ext = name.split(".", 1)
            self.assertEqual(entry["name"], f"{stem}.{digest[:10]}.{ext}")
            self.assertEqual(entry["sha256"], digest)
            self.assertEqual(entry["bytes"], len(data))
            with open(os.path.join(self.out, entry["name"]), "rb") as f:
                self.assertEqual(f.read(), data)
            self.assertFalse(os.path.exists(os.path.join(self.out, name)), "no unversioned copy to pair wrongly")

    def test_page_and_worker_are_told_the_release(self):
        for page in ("index.html", "sw.js"):
            with open(os.path.join(self.out, page)) as f:
                text = f.read()
            self.assertNotIn("/*RELEASE*/null", text, page)
            for entry in self.listing["files"].values():
                self.assertIn(entry["name"], text, page)
            self.assertIn(self.listing["version"], text, page)

    def test_the_manifest_makes_the_game_installable(self):
        with open(os.path.join(self.out, "manifest.webmanifest")) as f:
            manifest = json.load(f)
        self.assertEqual(manifest["display"], "standalone")
        self.assertEqual(manifest["orientation"], "portrait")
        self.assertTrue(manifest["name"] and manifest["start_url"])
        sizes = set()
        for icon in manifest["icons"]:
            path = os.path.join(self.out, icon["src"])
            with open(path, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", icon["src"])
            width, height = int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
            self.assertEqual(f"{width}x{height}", icon["sizes"])
            sizes.add(width)
        self.assertTrue({192, 512} <= sizes)

    def test_precompressed_copies_hold_the_file(self):
        for name in os.listdir(self.out):
            path = os.path.join(self.out, name)
            if name.endswith((".gz", ".br", ".png")) or name == "_headers":
                continue
            with open(path, "rb") as f:
                data = f.read()
            with gzip.open(path + ".gz") as f:
                self.assertEqual(f.read(), data, name + ".gz")
            self.assertEqual(brotli_decompress(path + ".br"), data, name + ".br")

    def test_a_stage_without_the_program_is_refused_by_name(self):
        stage = os.path.join(self.tmp, "half")
        os.makedirs(stage, exist_ok=True)
        with open(os.path.join(stage, "timberyard.js"), "w") as f:
            f.write("x")
        r = subprocess.run([sys.executable, RELEASE, stage, os.path.join(self.tmp, "half-out")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("timberyard.wasm is missing", r.stderr)


def wav(channels, frequency, bits, frames, tag=1, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, frequency, frequency * block, block, bits)
    data = bytes(range(256)) * (frames * block // 256) + bytes(frames * block % 256)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + extra + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


class LateSounds(unittest.TestCase):
    """The sounds' own package: the files back to back, and the listing the game times them by."""

    def pack(self, files):
        tmp = tempfile.mkdtemp(prefix="timberyard-sounds-")
        self.addCleanup(shutil.rmtree, tmp, True)
        sounds, stage = os.path.join(tmp, "sounds"), os.path.join(tmp, "stage")
        os.makedirs(sounds)
        for name, data in files.items():
            with open(os.path.join(sounds, name), "wb") as f:
                f.write(data)
        r = subprocess.run([sys.executable, LATE_SOUNDS, sounds, stage], capture_output=True, text=True)
        return r, stage

    def test_each_sound_is_found_in_the_package_with_its_shape(self):
        # A chunk before the format (LIST) must not be taken for sound data.
        files = {"music.wav": wav(1, 22050, 16, 5000, extra=b"LIST" + struct.pack("<I", 3) + b"abc\0"),
                 "bang.wav": wav(2, 44100, 8, 301), "soft.wav": wav(2, 48000, 32, 7, tag=3),
                 "notes.txt": b"not a sound"}
        r, stage = self.pack(files)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(stage, "late-sounds.json")) as f:
            listing = json.load(f)["sounds"]
        with open(os.path.join(stage, "sounds.data"), "rb") as f:
            blob = f.read()
        shapes = {s["name"]: (s["frames"], s["channels"], s["frequency"]) for s in listing}
        self.assertEqual(shapes, {"music": (5000, 1, 22050), "bang": (301, 2, 44100), "soft": (7, 2, 48000)})
        for s in listing:
            self.assertEqual(blob[s["offset"]:s["offset"] + s["bytes"]], files[s["name"] + ".wav"], s["name"])
        self.assertEqual(len(blob), sum(s["bytes"] for s in listing))

    def test_a_sound_it_cannot_time_is_refused_by_name(self):
        cases = [("adpcm.wav", wav(1, 22050, 4, 100, tag=2), "only plain PCM or float"),
                 ("cut.wav", wav(1, 22050, 16, 100)[:60], "runs past the end"),
                 ("text.wav", b"hello there, not a wave", "not a WAV file")]
        for name, data, fault in cases:
            with self.subTest(name=name):
                r, _ = self.pack({name: data})
                self.assertEqual(r.returncode, 1)
                self.assertIn(name, r.stderr)
                self.assertIn(fault, r.stderr)


@unittest.skipUnless(HAVE_BROTLI, "brotli is missing (scripts/web-setup.sh installs it)")
class Server(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="timberyard-serve-")
        cls.folder = os.path.join(cls.tmp, "web")
        os.makedirs(cls.folder)
        cls.secret = os.path.join(cls.tmp, "secret.txt")
        with open(cls.secret, "w") as f:
            f.write("not for the page")
        files = {"index.html": b"<!doctype html>" + b"x" * 2000, "timberyard.0123456789.wasm": b"\0asm" + b"y" * 5000,
                 "sw.js": b"self.addEventListener('fetch', () => {});" * 10}
        for name, data in files.items():
            path = os.path.join(cls.folder, name)
            with open(path, "wb") as f:
                f.write(data)
            with open(path + ".gz", "wb") as f:
                f.write(gzip.compress(data))
            subprocess.run(["brotli", "-f", "-o", path + ".br", path], check=True)
        cls.files = files
        os.symlink(cls.secret, os.path.join(cls.folder, "link.txt"))
        cls.server = subprocess.Popen([sys.executable, SERVE, cls.folder, "--port", "0"], stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("127.0.0.1:")[1].split("/")[0])
        # A file that comes after the start is not in the list either.
        with open(os.path.join(cls.folder, "late.html"), "w") as f:
            f.write("late")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(5)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def get(self, path, encoding=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        c.putrequest("GET", path, skip_accept_encoding=True)
        if encoding is not None:
            c.putheader("Accept-Encoding", encoding)
        c.endheaders()
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_encodings_and_cache_rules(self):
        cases = [
            ("/", "gzip, deflate, br", "br", "no-cache", "index.html"),
            ("/index.html", "gzip", "gzip", "no-cache", "index.html"),
            ("/timberyard.0123456789.wasm", "br;q=0, gzip", "gzip", "public, max-age=31536000, immutable", "timberyard.0123456789.wasm"),
            ("/timberyard.0123456789.wasm?v=2", None, None, "public, max-age=31536000, immutable", "timberyard.0123456789.wasm"),
            ("/sw.js", "identity", None, "no-cache", "sw.js"),
        ]
        for path, accept, want, cache, name in cases:
            with self.subTest(path=path, accept=accept):
                r, body = self.get(path, accept)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Encoding"), want)
                self.assertEqual(r.getheader("Cache-Control"), cache)
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                data = self.files[name]
                if want == "br":
                    with tempfile.NamedTemporaryFile(suffix=".br", delete=False) as f:
                        f.write(body)
                    self.assertEqual(brotli_decompress(f.name), data)
                    os.unlink(f.name)
                elif want == "gzip":
                    self.assertEqual(gzip.decompress(body), data)
                else:
                    self.assertEqual(body, data)
        r, _ = self.get("/timberyard.0123456789.wasm", "br")
        self.assertEqual(r.getheader("Content-Type"), "application/wasm")

    def test_nothing_outside_the_list_is_served(self):
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/link.txt", "/late.html", "//etc/passwd",
                     "/web/../secret.txt", "/index.html/", "/.", "/index.html.br/../../secret.txt"):
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 404)
                self.assertNotIn(b"not for the page", body)


if __name__ == "__main__":
    unittest.main()
