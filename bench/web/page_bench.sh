#!/usr/bin/env bash
# The browser page's benchmark: builds out/web (make web) and the native runner, runs the native
# CPU driver on one thread (intro_frames --driver cpu --threads 1), then the same frames in the page
# in headless Chromium (bench/web/page_bench.py), and prints the page's table with its goals.
# Usage: bench/web/page_bench.sh [build-dir] [web-build-dir]   (about 3 minutes once both are built)
# BENCH_FRAMES (default 300) frames are timed per part, in both.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
web_build=${2:-build-web}
warm_up=10
frames=${BENCH_FRAMES:-300}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

bash scripts/web-setup.sh >"$out/setup.log" 2>&1 || { cat "$out/setup.log" >&2; exit 1; }
make --no-print-directory web WEB="$web_build" >"$out/web.log" 2>&1 || { tail -20 "$out/web.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" --target intro_frames >/dev/null

echo "native CPU driver, one thread: intro_frames --driver cpu --threads 1 --warm-up $warm_up --measured $frames"
"$build/bench/intro_frames" --driver cpu --threads 1 --warm-up "$warm_up" --measured "$frames" | tee "$out/native"
echo "the page in headless Chromium: bench/web/page_bench.py out/web"
/usr/bin/python3 bench/web/page_bench.py out/web "$out/native" --warm-up "$warm_up"
