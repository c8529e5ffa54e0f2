#!/usr/bin/env bash
# Throughput of intro-capture, one line per way of running it:
#   capture <mode>: <fps> frames/s (<x> real time; renderer alone <fps>)
# "real time" is against the intro's 60 frames a second; "renderer alone" is the rate of the
# offscreen intro producing finished frames (running, drawing, reading back) without anything
# being encoded or written, measured in the same run, so the cost of writing pictures shows.
# no-pictures runs the first 6000 frames with the trace and the WAV; png and y4m draw 120 frames
# of scene 0 (from frame 3000, the frames before it run without drawing and are not counted).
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
measure png --from 3000 --frames 120 --out "$scratch/png"
measure y4m --from 3000 --frames 120 --video "$scratch/v.y4m"
