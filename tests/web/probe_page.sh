#!/usr/bin/env bash
# End-to-end check of the web page with the probe program (web/probe) in headless Chromium: the page
# loads without a console error and waits; a click starts it and goes full screen; frames advance;
# a held Escape ends it, and so does leaving full screen; a capture holds the exact picture of its
# frame; a bad ?capture, a browser without WebAssembly and a .wasm that does not load each give one
# error line. Builds the libraries (reused) and the probe first.
# Usage: tests/web/probe_page.sh [build-web]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(realpath -m "${1:-build-web}")
python=/usr/bin/python3 # Debian's, with python3-websockets
cdp=("$python" "$root/tests/web/cdp.py")

bash scripts/web-setup.sh
bash scripts/web-deps.sh "$build"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S web/probe -B "$build/probe" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
  -DCMAKE_PREFIX_PATH="$build/deps" -DCMAKE_BUILD_TYPE=Release >"$build/probe-configure.log" 2>&1 ||
  { echo "probe_page: configuring the probe failed (see $build/probe-configure.log)" >&2; exit 1; }
cmake --build "$build/probe" >"$build/probe-build.log" 2>&1 ||
  { echo "probe_page: building the probe failed (see $build/probe-build.log)" >&2; exit 1; }
page=$build/probe/page

files=$(cd "$page" && ls -A | tr '\n' ' ')
[ "$files" = "index.html intro.js intro.wasm " ] ||
  { echo "probe_page: expected index.html, intro.js and intro.wasm in $page, found: $files" >&2; exit 1; }

"${cdp[@]}" play "$page" --end escape
"${cdp[@]}" play "$page" --end fullscreen --seconds 1

# A captured frame is exactly the probe's pattern for that frame number (ProbePixel in probe.cpp).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${cdp[@]}" capture "$page" 5 --out "$tmp/frame5.ppm"
"$python" - "$tmp/frame5.ppm" 5 <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
frame = int(sys.argv[2])
magic, size, depth, pixels = data.split(b"\n", 3)  # P6, width height, 255, RGB rows
width, height = map(int, size.split())
for y in range(height):
    for x in range(width):
        want = ((x + frame) & 255, (y + 2 * frame) & 255, (x ^ y) & 255)
        got = tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
        if got != want:
            sys.exit(f"probe_page: capture pixel ({x}, {y}) is {got}, expected {want}")
print(f"capture pixels: ok, {width} x {height} match frame {frame}")
EOF

# Bad captures: one line each.
for query in capture=abc capture=0 capture=1.5 capture=; do
  "${cdp[@]}" error "$page" "$query" --expect "capture must be a whole number"
done
"${cdp[@]}" error "$page" "" --no-wasm --expect "WebAssembly"
# A .wasm that is not one, and one that is missing.
mkdir "$tmp/broken" "$tmp/missing"
cp "$page/index.html" "$page/intro.js" "$tmp/broken/"
cp "$page/index.html" "$page/intro.js" "$tmp/missing/"
echo "not a module" >"$tmp/broken/intro.wasm"
"${cdp[@]}" error "$tmp/broken" "" --expect "could not be loaded"
"${cdp[@]}" error "$tmp/missing" "" --expect "could not be loaded"
echo "probe_page: all checks passed"
