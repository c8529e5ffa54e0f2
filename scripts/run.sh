#!/usr/bin/env bash
# Plays the intro on the display. Where there is no display server (neither DISPLAY nor
# WAYLAND_DISPLAY is set) it renders a preview offscreen instead, under out/preview/: the first
# 30 s as a video with its sound (intro.mp4), and one frame of every scene.
set -euo pipefail
build=${1:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "./$build/bin/intro"
fi

out=out/preview
capture="./$build/bin/intro-capture"
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): rendering a preview offscreen into $out/ instead."
rm -rf "$out/frames" "$out/scenes" "$out/intro.wav" "$out/intro.mp4" "$out/intro.mp4.log"
mkdir -p "$out"
"$capture" --seconds 30 --video "$out/intro.mp4" >/dev/null
"$capture" --pick scene0,scene1,scene2,scene3,scene4,scene5 --out "$out/scenes" >/dev/null
echo "Preview written:"
echo "  $out/intro.mp4   the first 30 s with sound (H.264 and AAC, 800 x 600 at 60 frames/s, $(du -h "$out/intro.mp4" | cut -f1))"
echo "  $out/scenes/     one frame of every scene: $(cd "$out/scenes" && ls | tr '\n' ' ')"
echo "Play it with any video player or web browser, e.g. on a machine with a display: ffplay $out/intro.mp4"
