#!/usr/bin/python3
"""Where a part's frames spend the page's time: Chromium's sampling profiler over the module's
intro_bench (intro/web_main.cpp), self time by function, the heaviest first.

    page_profile.py WEBDIR FIRST [--frames N] [--top K]

Draws frames FIRST .. FIRST + N - 1 (after 10 of warm-up) in a fresh page of WEBDIR and prints
"self% function (script)" lines. Without a name section the module's functions show as numbers;
the page's JavaScript (emscripten's glue, SDL's canvas code) shows by name.
"""
import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_bench  # noqa: E402
from page_bench import cdp  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web")
    parser.add_argument("first", type=int)
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args(argv)
    with cdp.Session(args.web) as s:
        s.open("index.html?bench")
        page_bench.wait_ready(s)
        s.cdp.call("Profiler.enable")
        s.cdp.call("Profiler.setSamplingInterval", interval=200)
        # From the first counted frame on: the frames skipped on the way there run the intro's logic
        # only, thousands of them, and would swamp the profile.
        page_bench.run_plan(s, [[args.first - 10, 10, args.frames]], False, timeout=600,
                            on_first_counted=lambda: s.cdp.call("Profiler.start"))
        profile = s.cdp.call("Profiler.stop", timeout=120)["profile"]
    nodes = {n["id"]: n for n in profile["nodes"]}
    counts = collections.Counter(profile["samples"])
    self_time = collections.Counter()
    for node_id, count in counts.items():
        frame = nodes[node_id]["callFrame"]
        name = frame["functionName"] or "(anonymous)"
        script = os.path.basename(frame.get("url", "")) or "-"
        self_time[(name, script)] += count
    total = sum(self_time.values()) or 1
    for (name, script), count in self_time.most_common(args.top):
        print(f"{100.0 * count / total:5.1f}% {name} ({script})")
    return 0


if __name__ == "__main__":
    cdp.run_script("page_profile", main)
