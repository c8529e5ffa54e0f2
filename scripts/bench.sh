#!/usr/bin/env bash
# Every benchmark of bench/ (never part of the tests), then one table: the frame cost of each part
# of the intro with the CPU driver beside OpenGL against the 16.67 ms frame budget (and GL's
# against the renderer's own limit), start-up against oggdec, peak memory of a whole run against
# the decoded data, the two drivers' agreement over the whole run, capture throughput; last, the
# browser page beside the native CPU driver on one thread (bench/web/page_bench.sh, its own table).
# Usage: scripts/bench.sh [build-dir]   (about 10 minutes on a quiet machine, 25 under a load of 10;
# the figures need a quiet machine)
# BENCH_FRAMES (default 300) frames are timed per part with the CPU driver, BENCH_GL_FRAMES
# (default 60) with OpenGL (Mesa needs 0.3 to 1.5 s for a frame of scene 3); BENCH_LIMIT_FRAMES
# (default 30) per part in OpenGL's renderer-limit run, every tenth of them recorded and replayed
# five times.
# Installs libpixman-1-dev for bench_pixman_vs_spans (the comparison only; the intro never uses it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

if ! dpkg-query -W -f='${Status}' libpixman-1-dev 2>/dev/null | grep -q "install ok installed"; then
  echo "bench: installing libpixman-1-dev (for the pixman comparison only)"
  source scripts/apt_lib.sh
  apt_get bench install -y -q --no-install-recommends libpixman-1-dev >/dev/null ||
    echo "bench: libpixman-1-dev not installed; the pixman comparison is skipped"
fi
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target intro_frames intro_renderer_limit intro_startup intro_whole_run intro-capture >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_pixman_vs_spans >/dev/null 2>&1 || true

for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in bench_capture_throughput*) continue ;; esac
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    bench_pixman_vs_spans) "$b" | tee "$out/pixman" ;;
    *) "$b" ;;
  esac
done
touch "$out/pixman"
bash bench/ogg_decode_vs_oggdec.sh "$build"

echo "== intro_frames, CPU driver then OpenGL (about 1 to 3 minutes)"
"$build/bench/intro_frames" --measured "${BENCH_FRAMES:-300}" --gl-measured "${BENCH_GL_FRAMES:-60}" | tee "$out/frames"
echo "== intro_renderer_limit (about 1 to 2 minutes)"
"$build/bench/intro_renderer_limit" --frames "${BENCH_LIMIT_FRAMES:-30}" | tee "$out/limit"
echo "== intro_startup"
"$build/bench/intro_startup" --track assets/eggi2.ogg | tee "$out/startup"
echo "== intro_whole_run --memory (every frame of the whole run drawn by the CPU driver; 1.5 to 6 minutes)"
"$build/bench/intro_whole_run" --memory | tee "$out/whole" || echo "intro_whole_run --memory failed" >&2
echo "== intro_whole_run --agreement 100 (about a minute)"
"$build/bench/intro_whole_run" --agreement 100 >"$out/agreement.log" || echo "intro_whole_run --agreement failed" >&2
grep -v '^#' "$out/agreement.log" | tee "$out/agreement" || true
echo "  the five frames least alike:"
grep '^#' "$out/agreement.log" | sort -k5,5n | head -5 | sed 's/^#/ /' || true
echo "== capture throughput"
if [ -f bench/capture_throughput.sh ]; then
  bash bench/capture_throughput.sh "$build" | grep '^capture ' | tee "$out/capture" || true
elif [ -x "$build/bench/bench_capture_throughput" ]; then
  "$build/bench/bench_capture_throughput" | grep '^capture ' | tee "$out/capture" || true
fi
[ -s "$out/capture" ] || echo "capture throughput: see intro-capture (not built)" > "$out/capture"

echo
echo "== Table ($(nproc) cores; load average at the start $load_at_start, at the end $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC'))"
awk -v budget=16.6667 -f bench/table.awk "$out/frames" "$out/limit" "$out/startup" "$out/capture" "$out/whole" \
  "$out/agreement" "$out/pixman"

echo
echo "== The browser page beside the native CPU driver on one thread (bench/web/page_bench.sh; make web, about 3 minutes more)"
bash bench/web/page_bench.sh "$build" || echo "the browser page's benchmark failed" >&2
