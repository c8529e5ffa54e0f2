#!/usr/bin/python3
"""Plays the intro's page in headless Chromium until a recording of its sound is long enough.

    page_sound.py WEBDIR RECORDING SECONDS

Loads WEBDIR/index.html (tests/web/cdp.py), clicks as a user does, checks that the page says its
sound plays, and keeps the intro playing until the file RECORDING (written by a recorder of the
sound server's monitor, started before) has grown by SECONDS of 44.1 kHz 16-bit stereo since the
click. Then the browser is closed. Exits 1 with one line when the page fails or stays silent.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

BYTES_PER_SECOND = 44100 * 4


def recorded(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web, recording, seconds = argv[0], argv[1], float(argv[2])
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
        # The recorder writes in real time: the intro plays until it has heard enough.
        wanted = before + int(seconds * BYTES_PER_SECOND)
        deadline = time.monotonic() + seconds * 2 + 30
        while recorded(recording) < wanted:
            if time.monotonic() > deadline:
                raise cdp.Failure(f"the recording grew by {(recorded(recording) - before) / BYTES_PER_SECOND:.1f} s "
                                  f"of sound in {seconds * 2 + 30:g} s")
            status = s.status()
            if status["state"] != "playing":
                raise cdp.Failure(f"the intro stopped playing: window.intro is {status}")
            time.sleep(0.2)
        s.assert_no_console_errors()
        print(f"page_sound: played {seconds:g} s with sound {status['sound']}, frame {status['frame']}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except cdp.Failure as e:
        print(f"page_sound: {e}", file=sys.stderr)
        sys.exit(1)
