"""Packs the game's sounds for the browser, which fetches them after the menu is up:
    python3 tools/web/late_sounds.py SOUNDS_DIR STAGE
writes STAGE/sounds.data (every .wav of SOUNDS_DIR, one after the other) and
STAGE/late-sounds.json, the listing the game and the page read: each sound's name, where its
file lies in sounds.data, and its shape (sample frames, channels, rate), so that the game can
time a sound it has to play before the file has come.
"""
import json
import os
import struct
import sys


class SoundError(Exception):
    pass


def wav_shape(path, data):
    """(frames, channels, frequency) of a plain PCM or float WAV file."""
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SoundError(f"{path}: not a WAV file")
    at, fmt = 12, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if len(body) < size:
            raise SoundError(f"{path}: the {kind.decode('latin-1')!r} chunk runs past the end of the file")
        if kind == b"fmt ":
            if size < 16:
                raise SoundError(f"{path}: its format chunk is too short")
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif kind == b"data":
            if fmt is None:
                raise SoundError(f"{path}: sound data before the format")
            tag, channels, frequency, _, block, bits = fmt
            if tag not in (1, 3) or channels not in (1, 2) or block != channels * bits // 8 or block == 0:
                raise SoundError(f"{path}: only plain PCM or float WAV, mono or stereo, can come late")
            return size // block, channels, frequency
        at += 8 + size + (size & 1)
    raise SoundError(f"{path}: no sound data")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[1].strip(), file=sys.stderr)
        return 2
    sounds_dir, stage = argv[1], argv[2]
    if not os.path.isdir(sounds_dir):
        raise SoundError(f"{sounds_dir}: no such folder")
    names = sorted(n for n in os.listdir(sounds_dir) if n.endswith(".wav"))
    if not names:
        raise SoundError(f"{sounds_dir}: holds no .wav files")
    listing, blob = [], bytearray()
    for file in names:
        path = os.path.join(sounds_dir, file)
        with open(path, "rb") as f:
            data = f.read()
        frames, channels, frequency = wav_shape(path, data)
        listing.append({"name": file[:-4], "offset": len(blob), "bytes": len(data),
                        "frames": frames, "channels": channels, "frequency": frequency})
        blob += data
    os.makedirs(stage, exist_ok=True)
    with open(os.path.join(stage, "sounds.data"), "wb") as f:
        f.write(blob)
    with open(os.path.join(stage, "late-sounds.json"), "w") as f:
        json.dump({"sounds": listing}, f, indent=1)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except SoundError as e:
        print(f"late_sounds: {e}", file=sys.stderr)
        sys.exit(1)
