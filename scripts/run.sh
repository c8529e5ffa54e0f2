#!/usr/bin/env bash
# Plays the intro on the display. Where there is no display server (neither DISPLAY nor
# WAYLAND_DISPLAY is set) it renders a short preview offscreen instead, under out/preview/: the
# first 20 s as every 10th frame, their sound, and one frame of every scene.
set -euo pipefail
build=${1:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "./$build/bin/intro"
fi

out=out/preview
capture="./$build/bin/intro-capture"
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): rendering a preview offscreen into $out/ instead."
rm -rf "$out/frames" "$out/scenes" "$out/intro.wav"
mkdir -p "$out"
"$capture" --seconds 20 --every 10 --out "$out/frames" --audio "$out/intro.wav" >/dev/null
"$capture" --pick scene0,scene1,scene2,scene3,scene4,scene5 --out "$out/scenes" >/dev/null
echo "Preview written:"
echo "  $out/frames/     every 10th frame of the first 20 s ($(ls "$out/frames" | wc -l) PNG files, 800 x 600)"
echo "  $out/intro.wav   the sound of those 20 s"
echo "  $out/scenes/     one frame of every scene: $(cd "$out/scenes" && ls | tr '\n' ' ')"
