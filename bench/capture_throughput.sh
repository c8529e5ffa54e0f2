#!/usr/bin/env bash
# Throughput of intro-capture, one line per way of running it:
#   capture <mode>: <fps> frames/s (<x> real time; renderer alone <fps>)
# "real time" is against the intro's 60 frames a second; "renderer alone" is the rate of the
# offscreen intro producing finished frames (running, drawing, reading back) without anything
# being encoded or written, measured in the same run, so the cost of writing pictures shows.
# no-pictures runs the first 6000 frames with the trace and the WAV. Where the tool draws with the
# CPU driver (--renderer cpu), y4m is the whole intro (its default span, to 6 s into scene 5)
# written to /dev/null, so the disk is not measured, and png is 1200 frames from frame 3000 (20 s
# of the opening and scene 0, about 1.5 GB of files is what the whole intro would write). With
# OpenGL only (an older tool), png and y4m draw 120 frames of scene 0 from frame 3000. Frames
# before the span run without drawing and are not counted.
set -euo pipefail
build=${1:-build}
tool="$build/bin/intro-capture"
[ -x "$tool" ] || { echo "capture: $tool is not built" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

measure() {
  local mode=$1
  shift
  local summary
  summary=$("$tool" "$@" 2>&1 >/dev/null | grep '^intro-capture: .* frames/s' | tail -1)
  # "N frames in X s, F frames/s (R x real time); the intro alone Y s, G frames/s"
  echo "$summary" | sed -E "s/^intro-capture: [0-9]+ frames in [0-9.]+ s, ([0-9.]+) frames\/s \(([0-9.]+)x real time\); the intro alone [0-9.]+ s, ([0-9.]+) frames\/s.*/capture $mode: \1 frames\/s (\2x real time; renderer alone \3)/"
  rm -rf "${scratch:?}"/*
}

measure no-pictures --no-pictures --frames 6000 --trace "$scratch/t.csv" --audio "$scratch/a.wav"
if "$tool" --help 2>&1 | grep -q -- '--renderer'; then
  measure "y4m, whole intro, CPU driver" --renderer cpu --video /dev/null
  measure "png, 1200 frames, CPU driver" --renderer cpu --from 3000 --frames 1200 --out "$scratch/png"
else
  measure "png, 120 frames, OpenGL" --from 3000 --frames 120 --out "$scratch/png"
  measure "y4m, 120 frames, OpenGL" --from 3000 --frames 120 --video "$scratch/v.y4m"
fi
