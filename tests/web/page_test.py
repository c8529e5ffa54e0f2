#!/usr/bin/python3
"""End-to-end checks of the intro's web page (make web's out/web) in headless Chromium.

    page_test.py WEBDIR CHECK

CHECK is one of:
    files          the folder holds index.html, intro.js and intro.wasm, nothing else
    play_escape    the page loads without a console error and waits; a click starts the intro in
                   full screen with sound; frames follow the 60 Hz rules; a held Escape ends it
                   after the 200-frame fade; the page says so and offers to play again
    play_fullscreen  the same, ended by leaving full screen, in a browser without AudioWorklet:
                   the sound through SDL's Web Audio device instead of the page's worklet
    hidden         a hidden page runs no frames; shown again, the intro goes on as after a late
                   frame: its clock has run on, frames pick up from now without catching up
    bad_inputs     each input the page cannot play gives state "error" and one line on the page

Every check starts its own static server and browser (tests/web/cdp.py), on ports the system
hands out, so any number of checks can run at once. The captured frames are checked against
intro-capture by capture_agrees.py. Exits 0 when the check passes, 1 with one line on stderr when
it fails, and 77 (skipped) when WEBDIR has no page built, unless INTRO_WEB_REQUIRED=1.
"""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from cdp import Failure, Session  # noqa: E402

PAGE_FILES = ["index.html", "intro.js", "intro.wasm"]
FRAME_MS = 1000.0 / 60.0
FADE_FRAMES = 200  # Escape's fade to white: 0.005 of alpha a frame
SAMPLE_MS = 1500   # how much of the page's time the frame samples span
# Patience for things that take frames (the fade is 200 of them): generous, since the machine
# may be busy; never a goal.
FRAMES_PATIENCE = 120


def check_files(web):
    present = sorted(os.listdir(web))
    if present != sorted(PAGE_FILES):
        raise Failure(f"{web} holds {present}, expected exactly {PAGE_FILES}")
    for name in PAGE_FILES:
        if os.path.getsize(os.path.join(web, name)) == 0:
            raise Failure(f"{web}/{name} is empty")
    total = sum(os.path.getsize(os.path.join(web, name)) for name in PAGE_FILES)
    print(f"files: ok, {', '.join(PAGE_FILES)} ({total} bytes)")


# Frames in real time.

SAMPLER = """new Promise((resolve) => {
  const samples = [];
  let start = null;
  function tick(time) {
    if (start === null) start = time;
    samples.push([time, performance.now(), intro.frame, intro.state, Module._intro_clock()]);
    if (time - start >= %d || intro.state !== "playing") resolve(samples);
    else requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})""" % SAMPLE_MS


def sample_frames(session):
    """[animation frame time, page clock, frame, state, intro clock] at each animation frame over
    SAMPLE_MS of the page's time."""
    return session.evaluate(SAMPLER, timeout=FRAMES_PATIENCE)


def check_frame_rules(samples, what):
    """The frames of a real-time run: one at most per animation frame, never more than a 60 Hz
    schedule allows, at least half of what the animation frames and the schedule let through (a
    loose lower bound, never a speed goal), and the intro's clock running with the page's.
    Returns (frames run, animation frames, milliseconds)."""
    states = sorted({s[3] for s in samples})
    if states != ["playing"]:
        raise Failure(f"{what}: the state went {states} while sampling frames")
    frames = [s[2] for s in samples]
    for before, after in zip(frames, frames[1:]):
        if after - before not in (0, 1):
            raise Failure(f"{what}: the frame went from {before} to {after} in one animation frame")
    elapsed = samples[-1][0] - samples[0][0]
    ticks = len(samples) - 1
    ran = frames[-1] - frames[0]
    most = elapsed / FRAME_MS + 2
    if ran > most:
        raise Failure(f"{what}: {ran} frames ran in {elapsed:.0f} ms, more than a 60 Hz schedule allows "
                      f"({most:.1f})")
    least = max(1.0, min(ticks, elapsed / FRAME_MS) / 2 - 1)
    if ran < least:
        raise Failure(f"{what}: only {ran} frames ran in {ticks} animation frames over {elapsed:.0f} ms")
    clock = samples[-1][4] - samples[0][4]
    page = samples[-1][1] - samples[0][1]
    if abs(clock - page) > 50:
        raise Failure(f"{what}: the intro's clock moved {clock} ms while the page's moved {page:.0f} ms")
    return ran, ticks, elapsed


def start_playing(session, prelude=None):
    """Loads the page (with `prelude`, as cdp.Session.open runs it), checks it waits quietly, clicks,
    and waits for the first frames."""
    session.open("index.html", prelude=prelude)
    # The module's start-up work runs before the click, and none of it may show or sound.
    cdp._wait(lambda: session.evaluate("!!(window.Module && Module.calledRun)"), FRAMES_PATIENCE,
              "the module to load")
    status = session.status()
    if status is None or status != {"state": "waiting", "frame": 0, "sound": "silent", "error": ""}:
        raise Failure(f"expected a waiting, silent page at frame 0 after loading, got {json.dumps(status)}")
    _, _, rgba = session.canvas_pixels()
    lit = sum(1 for i in range(0, len(rgba), 4) if rgba[i] or rgba[i + 1] or rgba[i + 2])
    if lit:
        raise Failure(f"the canvas shows {lit} pixels that are not black before the click")
    if "click or press a key to start" not in session.page_text():
        raise Failure(f"the waiting page does not ask for a click or key: {session.page_text()!r}")
    session.assert_no_console_errors()
    session.click(cdp.VIEWPORT[0] // 2, cdp.VIEWPORT[1] // 2)
    session.wait_for(lambda st: st["state"] == "playing" and st["frame"] > 0, timeout=FRAMES_PATIENCE,
                     what="state playing")


def check_ended(session, escape_frame, how):
    """The end after the fade, as the page shows it."""
    ended = session.wait_for(lambda st: st["state"] != "playing", timeout=FRAMES_PATIENCE,
                             what=f"the end after {how}")
    if ended["state"] != "ended":
        raise Failure(f"expected state ended after {how}, got {json.dumps(ended)}")
    fade = ended["frame"] - escape_frame
    if fade < FADE_FRAMES - 1:
        raise Failure(f"the intro ended {fade} frames after {how}, before the {FADE_FRAMES}-frame fade")
    cdp._wait(lambda: "ended" in session.page_text(), 10, "the page to say the intro has ended")
    if session.evaluate("!!document.querySelector('#message button')") is not True:
        raise Failure("the ended page has no play-again control")
    cdp._wait(lambda: session.evaluate("!document.fullscreenElement"), 10, "the ended page to leave full screen")
    if session.status()["sound"] != "silent":
        raise Failure(f"the sound is not silent after the end: {json.dumps(session.status())}")
    return ended, fade


def check_one_origin(session):
    """Everything the page loaded came from its own folder."""
    origin = session.server.url("")
    foreign = sorted({e["params"]["request"]["url"] for e in session.cdp.events("Network.requestWillBeSent")
                      if not e["params"]["request"]["url"].startswith((origin, "data:"))})
    if foreign:
        raise Failure(f"the page loaded files from outside its folder: {foreign}")


# The page's audio devices: its own worklet, and SDL's where the browser offers no worklet. The page
# keeps the open one as Module.introAudio, SDL's with the id 0 (sound/output/web/web_audio_output.h).
WORKLET = (None, "the page's worklet", "Module.introAudio.id > 0")
NO_WORKLET = ("delete globalThis.AudioWorkletNode;", "SDL's device", "Module.introAudio.id === 0")


def check_play(web, end, audio):
    prelude, device, is_device = audio
    with Session(web) as s:
        s.cdp.call("Network.enable")
        start_playing(s, prelude)
        if s.evaluate("!!document.fullscreenElement") is not True:
            raise Failure("the page did not go full screen on the click")
        ran, ticks, elapsed = check_frame_rules(sample_frames(s), "playing")
        sound = s.status()["sound"]
        if sound != "playing":
            raise Failure(f"the sound is {sound!r} after the click, not playing")
        if s.evaluate(f"!!Module.introAudio && {is_device}") is not True:
            raise Failure(f"the sound does not play through {device}")
        escape_frame = s.status()["frame"]
        if end == "escape":
            s.hold_key_until("Escape", lambda st: st["state"] != "playing", timeout=FRAMES_PATIENCE)
        else:
            s.evaluate("document.exitFullscreen()")
        ended, fade = check_ended(s, escape_frame, "Escape" if end == "escape" else "leaving full screen")
        s.assert_no_console_errors()
        check_one_origin(s)
        print(f"{'play_' + end}: ok, {ran} frames in {ticks} animation frames over {elapsed:.0f} ms "
              f"({ran * 1000 / elapsed:.1f} a second), sound {sound} through {device}, ended {fade} frames after "
              f"{'Escape' if end == 'escape' else 'leaving full screen'}, at frame {ended['frame']}")


# A hidden page.

def _when(value, predicate):
    return value if predicate(value) else None


def page_clocks(session):
    return session.evaluate("({page: performance.now(), intro: Module._intro_clock(), frame: intro.frame,"
                            " state: intro.state, visible: document.visibilityState})")


def check_hidden(web):
    with Session(web) as s:
        start_playing(s)
        check_frame_rules(sample_frames(s), "before hiding")
        browser = cdp.Connection(s.browser.browser_websocket())
        try:
            targets = browser.call("Target.getTargets")["targetInfos"]
            page_id = next(t["targetId"] for t in targets if t["type"] == "page"
                           and t["url"].startswith(s.server.url("")))
            # Another tab in front hides ours, as a user switching tabs does.
            other = browser.call("Target.createTarget", url="about:blank")["targetId"]
            hidden = cdp._wait(lambda: _when(page_clocks(s), lambda c: c["visible"] == "hidden"), 30,
                               "the page to be hidden")
            # No animation frames while hidden: the frame stays while the page's clock runs on for
            # the time of many frames.
            later = cdp._wait(lambda: _when(page_clocks(s), lambda c: c["page"] - hidden["page"] >= 30 * FRAME_MS),
                              30, "time to pass while hidden")
            if later["frame"] > hidden["frame"] + 1 or later["state"] != "playing":
                raise Failure(f"frames ran while the page was hidden: {hidden} then {later}")
            # The animation frames from the moment the page is shown again.
            s.evaluate("window.shownSamples = new Promise((resolve) => {"
                       " document.addEventListener('visibilitychange', () => {"
                       " if (document.visibilityState === 'visible') resolve(%s); }); }); true" % SAMPLER)
            browser.call("Target.activateTarget", targetId=page_id)
            browser.call("Target.closeTarget", targetId=other)
        finally:
            browser.close()
        samples = s.evaluate("window.shownSamples", timeout=FRAMES_PATIENCE)
        ran, ticks, elapsed = check_frame_rules(samples, "shown again")
        first = samples[0]
        # The clock ran on through the hidden time, as the desktop's does through a late frame.
        clock, page = first[4] - hidden["intro"], first[1] - hidden["page"]
        if abs(clock - page) > 50:
            raise Failure(f"over the hidden time the intro's clock moved {clock} ms, the page's {page:.0f} ms")
        # The schedule starts again from now: no frames to catch up.
        if first[2] > later["frame"] + 2:
            raise Failure(f"frames were caught up on showing the page: frame {later['frame']} when hidden, "
                          f"{first[2]} at the first animation frame after")
        s.assert_no_console_errors()
        print(f"hidden: ok, hidden for {later['page'] - hidden['page']:.0f} ms at frame {hidden['frame']}; "
              f"shown again, the clock had moved {clock} ms and {ran} frames ran in {ticks} animation frames")


# Inputs the page cannot play.

# path, page prelude, text the one line holds
BAD_INPUTS = [
    ("index.html?capture=abc", None, "capture must be a whole number"),
    ("index.html?capture=0", None, "capture must be a whole number"),
    ("index.html?capture=1.5", None, "capture must be a whole number"),
    ("index.html?capture=-3", None, "capture must be a whole number"),
    ("index.html?capture=", None, "capture must be a whole number"),
    ("index.html", "delete globalThis.WebAssembly;", "cannot run WebAssembly"),
    ("broken/index.html", None, "could not be loaded"),
    ("no-wasm/index.html", None, "could not be loaded"),
    ("no-js/index.html", None, "intro.js could not be loaded"),
    # A canvas that takes no pictures: the intro fails inside, at its first frame.
    ("index.html?capture=1", "CanvasRenderingContext2D.prototype.putImageData = function () {"
                             " throw new Error('the canvas takes no pictures'); };", "The intro failed"),
]


def bad_page_folders(web, root):
    """root/: the page itself; root/broken: a .wasm that is not one; root/no-wasm and root/no-js: a
    file missing."""
    for name in PAGE_FILES:
        os.symlink(os.path.join(web, name), os.path.join(root, name))
    for folder, files in (("broken", ["index.html", "intro.js"]), ("no-wasm", ["index.html", "intro.js"]),
                          ("no-js", ["index.html", "intro.wasm"])):
        os.mkdir(os.path.join(root, folder))
        for name in files:
            os.symlink(os.path.join(web, name), os.path.join(root, folder, name))
    with open(os.path.join(root, "broken", "intro.wasm"), "wb") as f:
        f.write(b"not a module\n")


def check_bad_inputs(web):
    root = tempfile.mkdtemp(prefix="page-test-")
    try:
        bad_page_folders(web, root)
        with Session(root) as s:
            for path, prelude, expect in BAD_INPUTS:
                s.open(path, prelude=prelude)
                what = path + (" (prelude)" if prelude else "")
                status = s.wait_for(lambda st: st["state"] not in ("waiting", "playing"), timeout=FRAMES_PATIENCE,
                                    what=f"state error for {what}")
                if status["state"] != "error":
                    raise Failure(f"{what}: expected state error, got {json.dumps(status)}")
                text = s.page_text().strip()
                if len(text.splitlines()) != 1:
                    raise Failure(f"{what}: expected one line on the page, got {text!r}")
                if not status["error"] or status["error"] not in text or expect not in text:
                    raise Failure(f"{what}: expected a line with {expect!r} (window.intro.error "
                                  f"{status['error']!r}), the page shows {text!r}")
                print(f"{what}: {text}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"bad_inputs: ok, {len(BAD_INPUTS)} inputs, one line each")


CHECKS = {
    "files": check_files,
    "play_escape": lambda web: check_play(web, "escape", WORKLET),
    "play_fullscreen": lambda web: check_play(web, "fullscreen", NO_WORKLET),
    "hidden": check_hidden,
    "bad_inputs": check_bad_inputs,
}


def main(argv):
    if len(argv) != 2 or argv[1] not in CHECKS:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web, check = os.path.abspath(argv[0]), argv[1]
    missing = cdp.page_missing(web)
    if missing:
        return missing
    try:
        return CHECKS[check](web) or 0
    except Failure as e:
        print(f"page_test {check}: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
