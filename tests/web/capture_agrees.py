#!/usr/bin/python3
"""Checks that the web page's captured frames equal intro-capture's, byte for byte.

    capture_agrees.py WEBDIR INTRO_CAPTURE PICK...

For each PICK (a frame number, or sceneN for the frame intro-capture picks in scene N), loads
WEBDIR/index.html?capture=N in headless Chromium (tests/web/cdp.py), reads the canvas, and
compares its RGB bytes with intro-capture --renderer cpu --pick N's PNG. Prints one line per
frame; exits 1 on the first difference, naming the first pixel that differs (77, skipped, when
WEBDIR has no page built, unless INTRO_WEB_REQUIRED=1).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402


def read_png_rgb(path):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG, without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise cdp.Failure(f"{path}: not a PNG")
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise cdp.Failure(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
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
        out += line if channels == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3)
        previous = line
    return width, height, bytes(out)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web, tool, picks = argv[0], argv[1], argv[2:]
    missing = cdp.page_missing(web)
    if missing:
        return missing
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([tool, "--renderer", "cpu", "--pick", ",".join(picks), "--out", tmp],
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise cdp.Failure("intro-capture failed: " + run.stderr.strip())
        frames = sorted(int(m.group(1)) for name in os.listdir(tmp) if (m := re.match(r"frame-(\d+)\.png$", name)))
        for frame in frames:
            width, height, expected = read_png_rgb(os.path.join(tmp, f"frame-{frame:06d}.png"))
            with cdp.Session(web) as s:
                s.open(f"index.html?capture={frame}")
                status = s.wait_for(lambda st: st["state"] in ("captured", "error", "ended"), timeout=300,
                                    what="state captured")
                if status["state"] != "captured" or status["frame"] != frame:
                    raise cdp.Failure(f"frame {frame}: expected state captured, got {status}")
                w, h, rgba = s.canvas_pixels()
                s.assert_no_console_errors()
            got = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
            if (w, h) != (width, height):
                raise cdp.Failure(f"frame {frame}: the canvas is {w} x {h}, intro-capture's {width} x {height}")
            if got != expected:
                first = next(i for i in range(len(got)) if got[i] != expected[i]) // 3
                differing = sum(1 for i in range(0, len(got), 3) if got[i:i + 3] != expected[i:i + 3])
                raise cdp.Failure(f"frame {frame}: {differing} pixels differ, the first at "
                                  f"({first % width}, {first // width})")
            print(f"frame {frame}: equal ({width} x {height})")
    return 0


if __name__ == "__main__":
    cdp.run_script("capture_agrees", main)
