#!/usr/bin/env bash
# Every benchmark of bench/ (never part of the tests), then one table: the frame cost of each part
# of the intro against the 16.67 ms frame budget and against the renderer's own limit, start-up
# against oggdec, peak memory against the decoded data, capture throughput.
# Usage: scripts/bench.sh [build-dir]   (takes several minutes; the figures need a quiet machine)
# BENCH_FRAMES (default 300) frames are timed per part; BENCH_LIMIT_FRAMES (default 60) per part
# in the renderer-limit run, every tenth of them recorded and replayed five times.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in bench_capture_throughput*) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
bash bench/ogg_decode_vs_oggdec.sh "$build"

echo "== intro_frames (about 2 to 4 minutes)"
"$build/bench/intro_frames" --measured "${BENCH_FRAMES:-300}" | tee "$out/frames"
echo "== intro_renderer_limit (about 2 to 4 minutes)"
"$build/bench/intro_renderer_limit" --frames "${BENCH_LIMIT_FRAMES:-60}" | tee "$out/limit"
echo "== intro_startup"
"$build/bench/intro_startup" --track assets/eggi2.ogg | tee "$out/startup"
echo "== capture throughput"
if [ -f bench/capture_throughput.sh ]; then
  bash bench/capture_throughput.sh "$build" | grep '^capture ' | tee "$out/capture" || true
elif [ -x "$build/bench/bench_capture_throughput" ]; then
  "$build/bench/bench_capture_throughput" | grep '^capture ' | tee "$out/capture" || true
fi
[ -s "$out/capture" ] || echo "capture throughput: see intro-capture (not built)" > "$out/capture"

echo
echo "== Table ($(nproc) cores; load average at the start $load_at_start, at the end $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC'))"
awk -v budget=16.6667 -f bench/table.awk "$out/frames" "$out/limit" "$out/startup" "$out/capture"
