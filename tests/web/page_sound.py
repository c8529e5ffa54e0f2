#!/usr/bin/python3
"""Plays the intro's page in headless Chromium until a recording of its sound is long enough.

    page_sound.py WEBDIR RECORDING SECONDS

Loads WEBDIR/index.html (tests/web/cdp.py), clicks as a user does, checks that the page says its
sound plays, and keeps the intro playing until the file RECORDING (written by a recorder of the
sound server's monitor, started before; 44.1 kHz 16-bit stereo) holds SECONDS from the first sound
after the click on. Then the browser is closed. Exits 1 with one line when the page fails or stays
silent.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

BYTES_PER_SECOND = 44100 * 4
# The browser's own output stream to the sound server: by default 512 frames (11.6 ms) a period,
# which runs dry on a loaded machine (gaps of 512 frames and multiples; between them the page's
# sound is the track). Periods of 16 384 frames keep the machine's load on the browser's own
# audio thread out of what is checked here: the page's sound. They are also the hard case for the
# page: the browser renders each period in one burst of 128 steps of 128 frames, so the page's
# worklet must hold a whole period when the burst begins.
BROWSER_FLAGS = ["--audio-buffer-size=16384"]


def recorded(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


class FirstSound:
    """Finds where the sound begins in a growing recording, reading only what is new."""

    def __init__(self, path, start):
        self.path, self.read, self.at = path, start - start % 4, None

    def __call__(self):
        if self.at is None:
            with open(self.path, "rb") as f:
                f.seek(self.read)
                data = f.read()
            whole = len(data) - len(data) % 4
            for i in range(0, whole, 4):
                if data[i:i + 4] != b"\0\0\0\0":
                    self.at = self.read + i
                    break
            else:
                self.read += whole
        return self.at


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web, recording, seconds = argv[0], argv[1], float(argv[2])
    cdp.CHROMIUM_FLAGS.extend(f for f in BROWSER_FLAGS if f not in cdp.CHROMIUM_FLAGS)
    with cdp.Session(web) as s:
        s.open("index.html")
        s.wait_for(lambda st: st["state"] == "waiting", what="state waiting")
        before = recorded(recording)
        s.click(cdp.VIEWPORT[0] // 2, cdp.VIEWPORT[1] // 2)
        s.wait_for(lambda st: st["state"] == "playing" and st["frame"] > 0, timeout=30, what="state playing")
        s.wait_for(lambda st: st["sound"] == "playing" or st["state"] != "playing", timeout=10,
                   what="sound playing")
        status = s.status()
        if status["state"] != "playing" or status["sound"] != "playing":
            raise cdp.Failure(f"the page plays no sound: window.intro is {status}")
        # The recorder writes in real time, silence until the sound comes: the intro plays until the
        # recording holds `seconds` from its first sound on.
        first_sound = FirstSound(recording, before)
        patience = seconds * 2 + 30
        deadline = time.monotonic() + patience
        while first_sound() is None or recorded(recording) < first_sound() + seconds * BYTES_PER_SECOND:
            if time.monotonic() > deadline:
                heard = 0 if first_sound() is None else (recorded(recording) - first_sound()) / BYTES_PER_SECOND
                raise cdp.Failure(f"the recording holds {heard:.1f} s from the first sound after {patience:g} s")
            status = s.status()
            if status["state"] != "playing":
                raise cdp.Failure(f"the intro stopped playing: window.intro is {status}")
            time.sleep(0.2)
        s.assert_no_console_errors()
        print(f"page_sound: played {seconds:g} s with sound {status['sound']}, frame {status['frame']}")
    return 0


if __name__ == "__main__":
    cdp.run_script("page_sound", main)
