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
echo "== Table ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC'))"
awk -v budget=16.6667 '
  FNR == 1 { file++ }
  file == 1 && $1 == "frames" {
    part[++n] = $2; frames[$2] = $3; cm[$2] = $5; cp[$2] = $6; fm[$2] = $11; fp[$2] = $12
  }
  file == 1 && $1 == "memory" { rss = $3; heap = $5; music = $7; pictures = $9; kept = $11 }
  file == 2 && $1 == "limit" { lm[$2] = $7; lc[$2] = $8; here[$2] = $10; same[$2] = $5 "/" $4 }
  file == 3 && $1 == "startup" { st = $5; od = $7; empty = $13; bare = $15; noGL = $16 }
  file == 4 { cap = cap "  " $0 "\n" }
  END {
    printf "| Part | Frames | Logic+submission CPU ms, median / p99 | p99 of budget | Finished frame ms, median / p99 | Median of budget | Renderer limit ms (same pixels) | Ours / limit |\n"
    printf "|---|---|---|---|---|---|---|---|\n"
    worstLogic = 0; worstRatio = 0
    for (i = 1; i <= n; i++) {
      p = part[i]
      ratio = (lm[p] > 0) ? here[p] / lm[p] : 0
      if (cp[p] / budget > worstLogic) worstLogic = cp[p] / budget
      if (ratio > worstRatio) worstRatio = ratio
      printf "| %s | %d | %.3f / %.3f | %.1f %% | %.1f / %.1f | %.0f %% | %.1f (%s) | %.2f |\n", p, frames[p], cm[p], cp[p],
             100 * cp[p] / budget, fm[p], fp[p], 100 * fm[p] / budget, lm[p], same[p], ratio
    }
    printf "\n"
    printf "Goal logic+submission p99 < 10 %% of the budget: worst %.1f %% -> %s\n", 100 * worstLogic, worstLogic < 0.10 ? "met" : "MISSED"
    printf "Goal finished frame <= 1.15 x renderer limit (ours timed between the recorded frames): worst %.2f -> %s\n", worstRatio, worstRatio <= 1.15 ? "met" : "MISSED"
    printf "Start-up to first presented frame: %.0f ms; oggdec decoding the same track: %.0f ms; ratio %.2f (goal < 1.2) -> %s\n", st, od, st / od, st / od < 1.2 ? "met" : "MISSED"
    decoded = (music + pictures) / 1048576
    printf "Decoded data: music %.1f MiB + pictures %.1f MiB = %.1f MiB\n", music / 1048576, pictures / 1048576, decoded
    printf "Peak resident memory of the run (every part drawn): %.1f MiB = %.2f x decoded (goal < 1.5) -> %s\n", rss / 1024, rss / 1024 / decoded, rss / 1024 / decoded < 1.5 ? "met" : "MISSED"
    printf "  of which an empty GL process (EGL context, one cleared frame): %.1f MiB; the allocator peak while drawing: %.1f MiB\n", empty / 1024, heap / 1024
    printf "Ours without GL: start-up peak %.1f MiB above a bare process = %.2f x decoded; kept after start-up %.1f MiB = %.2f x decoded\n", (noGL - bare) / 1024, (noGL - bare) / 1024 / decoded, kept / 1024, kept / 1024 / decoded
    printf "Capture throughput:\n%s", cap
  }' "$out/frames" "$out/limit" "$out/startup" "$out/capture"
