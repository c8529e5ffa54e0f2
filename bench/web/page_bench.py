#!/usr/bin/python3
"""The intro's web page measured in headless Chromium, beside the native CPU driver on one thread.

    page_bench.py WEBDIR NATIVE [--warm-up N] [--real-time-frames N]

NATIVE is the output of `intro_frames --driver cpu --threads 1 --warm-up N ...` from the same run:
its "cpuframes PART COUNT FIRST | ..." lines give each part's frames, which the page draws too.
In three fresh pages of WEBDIR (a static server, Chromium and the page from tests/web/cdp.py):

1. every part's frames through the module's intro_bench (intro/web_main.cpp): the timeline up to
   each part runs without drawing at the virtual 60 Hz clock, then the warm-up and the counted frames
   are drawn onto the canvas by the CPU driver, one per animation frame, each timed inside the page
   from the start of its frame to the picture on the canvas;
2. scene 3's counted frames played on the page's own clock, as a user's page plays them: frames
   shown per second, from the animation frames that showed them;
3. the page as a user meets it: once it is loaded (and has done the start-up work nobody sees), a
   click, and the time from the click event to the first frame on the canvas (what is left of
   start-up runs inside the click, so that sound may start), then a few seconds of the opening
   with sound.

Prints "page ..." lines, then a table with the goals. Needs Debian's python3-websockets and
chromium (scripts/web-setup.sh). Timing figures belong to make bench, never to a test.
"""
import argparse
import json
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402

PARTS = ["opening", "scene0", "scene1", "scene2", "scene3", "scene4", "scene5"]
GOAL_P99_MS, MOONSHOT_P99_MS = 12.0, 8.0
GOAL_NATIVE_RATIO = 1.3
GOAL_FPS = 59.0
GOAL_GESTURE_MS = 300.0
GOAL_SIZE_BYTES = 3_000_000
FRAME_MS = 1000.0 / 60.0


def spread(values):
    """(median, p99 by nearest rank), as the native runner computes them."""
    if not values:
        return 0.0, 0.0
    v = sorted(values)
    n = len(v)
    median = v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2
    p99 = v[min(max(math.ceil(0.99 * n), 1), n) - 1]
    return median, p99


def read_native(path):
    """{part: (count, first counted frame, finished ms median, p99, CPU ms median, p99)} from intro_frames'
    output (with one thread its CPU time is the whole frame's work)."""
    parts = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) >= 13 and w[0] == "cpuframes":
                parts[w[1]] = (int(w[2]), int(w[3]), float(w[11]), float(w[12]), float(w[5]), float(w[6]))
    missing = [p for p in PARTS if p not in parts]
    if missing:
        raise cdp.Failure(f"{path} has no cpuframes line for {', '.join(missing)}")
    return parts


def wait_until(value, timeout, what):
    """Polls value() every 0.1 s until it gives something true, which it returns."""
    deadline = time.monotonic() + timeout
    while not (result := value()):
        if time.monotonic() > deadline:
            raise cdp.Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(0.1)
    return result


def wait_ready(s):
    """Waits until the module has run main() (emscripten sets Module.calledRun just before)."""
    wait_until(lambda: s.evaluate("!!(window.Module && Module.calledRun === true && "
                                 "typeof Module._intro_bench === 'function')"), 60, "the module to be ready")


def run_plan(s, plan, real_time, timeout, on_first_counted=None):
    """Runs intro_bench with `plan` in a loaded page: the frames [[stretch, frame, start, work]], the
    animation frames' times and the time of every putImageData on the canvas, all in ms.
    on_first_counted() is called once the first counted frame is in, within a tenth of a second."""
    wait_ready(s)
    s.evaluate("""(() => {
      const r = {frames: [], animationFrames: [], puts: [], done: null};
      window.introBench = r;
      // The canvas's own copy of each picture, timed apart: the rest of a frame is the module's.
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function () {
        const t = performance.now();
        const result = put.apply(this, arguments);
        r.puts.push(performance.now() - t);
        return result;
      };
      Module.benchPlan = %s;
      Module.benchFrame = (stretch, frame, start, work) => r.frames.push([stretch, frame, start, work]);
      Module.benchDone = (error) => { r.done = error; };
      const tick = (t) => { r.animationFrames.push(t); if (r.done === null) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      Module._intro_bench(%d);
      return true;
    })()""" % (json.dumps(plan), 1 if real_time else 0))
    # The page's main thread and renderer process CPU time against the frames timed so far, sampled
    # while the plan runs: CPU time is what a loaded machine leaves alone.
    s.cdp.call("Performance.enable")
    samples = []
    deadline = time.monotonic() + timeout
    while True:
        state = s.evaluate("[introBench.done, introBench.frames.length]")
        metrics = {m["name"]: m["value"] for m in s.cdp.call("Performance.getMetrics")["metrics"]}
        samples.append((state[1], metrics.get("ThreadTime", 0.0) * 1000, metrics.get("ProcessTime", 0.0) * 1000))
        if on_first_counted and state[1] > 0:
            on_first_counted()
            on_first_counted = None
        if state[0] is not None:
            done = state
            break
        if time.monotonic() > deadline:
            raise cdp.Failure(f"timed out after {timeout:g} s waiting for the benchmark's plan to end")
        time.sleep(0.1)
    if done[0]:
        raise cdp.Failure(f"the page's benchmark failed: {done[0]}")
    result = s.evaluate("({frames: introBench.frames, animationFrames: introBench.animationFrames, "
                        "puts: introBench.puts})")
    return result["frames"], result["animationFrames"], result["puts"], samples


def cpu_per_frame(samples, first, end):
    """Mean (main thread, renderer process) CPU ms a frame over the timed frames first..end - 1 (indices
    in the order they were timed), from the samples taken strictly inside that stretch."""
    inside = [x for x in samples if first < x[0] < end]
    if len(inside) < 2 or inside[-1][0] == inside[0][0]:
        return None, None
    frames = inside[-1][0] - inside[0][0]
    return (inside[-1][1] - inside[0][1]) / frames, (inside[-1][2] - inside[0][2]) / frames


def measure_parts(web, native, warm_up):
    plan = [[native[p][1] - warm_up, warm_up, native[p][0]] for p in PARTS]
    with cdp.Session(web) as s:
        s.open("index.html?bench")
        frames, _, puts, samples = run_plan(s, plan, False, timeout=1200)
        errors = s.console_errors()
    work = {p: [f[3] for f in frames if f[0] == i] for i, p in enumerate(PARTS)}
    cpu, at = {}, 0
    for p in PARTS:
        cpu[p] = cpu_per_frame(samples, at, at + native[p][0])
        at += native[p][0]
    for p in PARTS:
        if len(work[p]) != native[p][0]:
            raise cdp.Failure(f"{p}: the page timed {len(work[p])} frames, the plan had {native[p][0]}")
    return work, cpu, spread(puts), errors


def measure_real_time(web, native, warm_up, part, count):
    first = native[part][1]
    with cdp.Session(web) as s:
        s.open("index.html?bench")
        frames, animation, _, _ = run_plan(s, [[first - warm_up, warm_up, count]], True, timeout=600)
    starts = [f[2] for f in frames]
    if len(starts) < 2:
        raise cdp.Failure("the real-time stretch showed fewer than two frames")
    # The animation frame that showed each intro frame: the last one that began before its work did.
    shown = []
    for t in starts:
        began = [a for a in animation if a <= t + 0.001]
        shown.append(began[-1] if began else t)
    span = shown[-1] - shown[0]
    fps = (len(shown) - 1) * 1000.0 / span if span > 0 else 0.0
    gaps = [b - a for a, b in zip(shown, shown[1:])]
    in_span = [a for a in animation if shown[0] < a <= shown[-1]]
    late = sum(1 for g in gaps if g > 1.5 * FRAME_MS)
    work = spread([f[3] for f in frames])
    return {"frames": len(shown), "first": first, "seconds": span / 1000.0, "fps": fps,
            "animation_fps": len(in_span) * 1000.0 / span if span > 0 else 0.0,
            "longest_ms": max(gaps), "late": late, "work": work}


def thread_millis(s):
    """The CPU time of the page's main thread so far, ms (Performance.enable first)."""
    metrics = {m["name"]: m["value"] for m in s.cdp.call("Performance.getMetrics")["metrics"]}
    return metrics.get("ThreadTime", 0.0) * 1000


def measure_gesture(web, seconds):
    with cdp.Session(web) as s:
        s.open("index.html")
        wait_ready(s)
        s.evaluate("""(() => {
          const g = {click: null, playing: null, first: null};
          window.introGesture = g;
          window.addEventListener("click", (e) => { if (g.click === null) g.click = e.timeStamp; }, true);
          const report = Module.introStatus;
          Module.introStatus = function (state, frame, sound, error) {
            const now = performance.now();
            if (state === "playing" && g.playing === null) g.playing = now;
            if (frame >= 1 && g.first === null) g.first = now;
            return report.apply(this, arguments);
          };
          return true;
        })()""")
        s.cdp.call("Performance.enable")
        cpu_before = thread_millis(s)
        s.click(cdp.VIEWPORT[0] // 2, cdp.VIEWPORT[1] // 2)
        g = wait_until(lambda: s.evaluate("introGesture.first === null ? null : introGesture"), 60,
                      "the first frame after the click")
        startup_cpu = thread_millis(s) - cpu_before
        first, start = s.status()["frame"], time.monotonic()
        while time.monotonic() < start + seconds:
            time.sleep(0.1)
        status = s.status()
        fps = (status["frame"] - first) / (time.monotonic() - start)
        errors = s.console_errors()
    return {"gesture_ms": g["first"] - g["click"], "startup_ms": g["playing"] - g["click"], "startup_cpu_ms": startup_cpu,
            "fps": fps, "sound": status["sound"], "state": status["state"], "errors": errors}


def folder_bytes(web):
    total = 0
    for root, _, files in os.walk(web):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    return total


def fmt(value, places=3):
    return "-" if value is None else f"{value:.{places}f}"


def verdict(ok):
    return "met" if ok else "MISSED"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web", help="the page's folder (out/web)")
    parser.add_argument("native", help="intro_frames --driver cpu --threads 1 output")
    parser.add_argument("--warm-up", type=int, default=10, help="as given to intro_frames")
    parser.add_argument("--real-time-part", default="scene3")
    parser.add_argument("--real-time-frames", type=int, default=300)
    parser.add_argument("--sound-seconds", type=float, default=3.0)
    args = parser.parse_args(argv)
    native = read_native(args.native)

    work, cpu, puts, errors = measure_parts(args.web, native, args.warm_up)
    rows = []
    for p in PARTS:
        med, p99 = spread(work[p])
        nmed, np99, ncpu = native[p][2], native[p][3], native[p][4]
        thread, process = cpu[p]
        rows.append({"part": p, "med": med, "p99": p99, "nmed": nmed, "np99": np99,
                     "rmed": med / nmed if nmed else math.inf, "rp99": p99 / np99 if np99 else math.inf,
                     "cpu": thread, "process": process, "ncpu": ncpu,
                     "rcpu": thread / ncpu if thread is not None and ncpu else None})
        r = rows[-1]
        print(f"page frames {p} {len(work[p])} {native[p][1]} | {med:.3f} {p99:.3f} | native {nmed:.3f} {np99:.3f} "
              f"| ratio {r['rmed']:.3f} {r['rp99']:.3f} | cpu {fmt(thread)} {fmt(process)} | native_cpu {ncpu:.3f} "
              f"| cpu_ratio {fmt(r['rcpu'])}", flush=True)
    print(f"page putimagedata {puts[0]:.3f} {puts[1]:.3f}", flush=True)
    for e in errors:
        print(f"page console: {e}")
    rt = measure_real_time(args.web, native, args.warm_up, args.real_time_part, args.real_time_frames)
    print(f"page realtime {args.real_time_part} {rt['frames']} {rt['first']} | fps {rt['fps']:.2f} "
          f"| seconds {rt['seconds']:.2f} | animation_fps {rt['animation_fps']:.2f} | late {rt['late']} "
          f"| longest_ms {rt['longest_ms']:.1f} | work {rt['work'][0]:.3f} {rt['work'][1]:.3f}", flush=True)
    g = measure_gesture(args.web, args.sound_seconds)
    print(f"page gesture | first_frame_ms {g['gesture_ms']:.1f} | startup_ms {g['startup_ms']:.1f} "
          f"| fps {g['fps']:.1f} | sound {g['sound']} | state {g['state']}", flush=True)
    for e in g["errors"]:
        print(f"page console: {e}")
    size = folder_bytes(args.web)
    print(f"page size {size} | " + " ".join(f"{f} {os.path.getsize(os.path.join(args.web, f))}"
                                          for f in sorted(os.listdir(args.web))), flush=True)

    print()
    print("The page in headless Chromium beside the native CPU driver on one thread, the same frames in "
          "the same run (page: from the start of the frame to the picture on the canvas; native: the "
          "finished frame):")
    print()
    print("| Part | Page: frame ms, median / p99 | Native, one thread: finished frame ms, median / p99 "
          "| Page / native, median / p99 | Page: main thread CPU ms a frame (renderer process) "
          "| Native: CPU ms, median | Page / native, CPU |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['part']} | {r['med']:.2f} / {r['p99']:.2f} | {r['nmed']:.2f} / {r['np99']:.2f} "
              f"| {r['rmed']:.2f} / {r['rp99']:.2f} | {fmt(r['cpu'], 2)} ({fmt(r['process'], 2)}) | {r['ncpu']:.2f} "
              f"| {fmt(r['rcpu'], 2)} |")
    print()
    print(f"Of each page frame, the canvas's putImageData: median {puts[0]:.2f} ms, p99 {puts[1]:.2f} ms")
    worst = max(rows, key=lambda r: r["p99"])
    print(f"Goal every part's p99 in the page < {GOAL_P99_MS:g} ms (moonshot {MOONSHOT_P99_MS:g}): worst "
          f"{worst['p99']:.2f} ms ({worst['part']}) -> {verdict(worst['p99'] < GOAL_P99_MS)} "
          f"(moonshot {verdict(worst['p99'] < MOONSHOT_P99_MS)})")
    worst_ratio = max(rows, key=lambda r: r["rmed"])
    worst_p99_ratio = max(rows, key=lambda r: r["rp99"])
    cpu_ratios = [r for r in rows if r["rcpu"] is not None]
    worst_cpu = max(cpu_ratios, key=lambda r: r["rcpu"]) if cpu_ratios else None
    print(f"Goal page <= {GOAL_NATIVE_RATIO:g} x native one thread (frame medians): worst {worst_ratio['rmed']:.2f} "
          f"({worst_ratio['part']}) -> {verdict(worst_ratio['rmed'] <= GOAL_NATIVE_RATIO)}; p99s: worst "
          f"{worst_p99_ratio['rp99']:.2f} ({worst_p99_ratio['part']}); CPU a frame: worst "
          + (f"{worst_cpu['rcpu']:.2f} ({worst_cpu['part']})" if worst_cpu else "-"))
    print(f"Goal {args.real_time_part} played in real time >= {GOAL_FPS:g} frames/s: {rt['fps']:.2f} "
          f"({rt['frames']} frames in {rt['seconds']:.2f} s; animation frames {rt['animation_fps']:.2f}/s, "
          f"{rt['late']} frames later than 1.5 frame times, longest {rt['longest_ms']:.1f} ms) "
          f"-> {verdict(rt['fps'] >= GOAL_FPS)}")
    print(f"Goal from the click to the first frame on the canvas < {GOAL_GESTURE_MS / 1000:g} s: "
          f"{g['gesture_ms'] / 1000:.3f} s (start-up inside the click {g['startup_ms'] / 1000:.3f} s, of which the page's "
          f"thread had {g['startup_cpu_ms'] / 1000:.3f} s of CPU) "
          f"-> {verdict(g['gesture_ms'] < GOAL_GESTURE_MS)}")
    print(f"Goal out/web <= {GOAL_SIZE_BYTES / 1e6:g} MB: {size / 1e6:.3f} MB -> {verdict(size <= GOAL_SIZE_BYTES)}")
    print(f"The opening after the click, with sound {g['sound']}: {g['fps']:.1f} frames/s over "
          f"{args.sound_seconds:g} s")
    return 0


if __name__ == "__main__":
    cdp.run_script("page_bench", main)
