#!/usr/bin/env bash
# End to end: which drawing driver the intro picks on a real X server without a GPU (Xvfb,
# whose GL could only be Mesa's software renderer), and that either driver shows the intro.
#   drawing_driver.sh <intro>
# 1. By itself the intro draws on the CPU: no GL driver library is ever loaded into it (its
#    memory map has no Mesa driver, no LLVM), the picture appears, Escape ends it with code 0.
# 2. INTRO_RENDERER=gl forces OpenGL: Mesa's renderer is in the map (so the check above can
#    see one), the picture appears, Escape ends it with code 0.
# 3. INTRO_RENDERER with any other value: one line naming the variable, exit code 1.
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=${1:?intro binary}
[ -x "$binary" ] || fail "no executable at $binary"
need_tools xdotool import pgrep
start_xvfb -screen 0 800x600x24

mesa='libgallium|swrast_dri|_dri\.so|libGLX_mesa|libEGL_mesa|libLLVM'
for renderer in "" gl; do
  name=${renderer:-auto}
  out=$work/$name
  if [ -n "$renderer" ]; then export INTRO_RENDERER=$renderer; else unset INTRO_RENDERER; fi
  SDL_AUDIODRIVER=dummy timeout 120 "$binary" >"$out.out" 2>"$out.err" &
  pid=$!
  wait_drawn "$pid" 60
  # The intro is timeout's child.
  intro_pid=$(pgrep -P "$pid" | head -n 1)
  [ -n "$intro_pid" ] && cp "/proc/$intro_pid/maps" "$out.maps" 2>/dev/null
  escape_after_drawing "$pid" "$out.err" 1 30
  [ "$exit_code" = 0 ] || fail_showing "$out.err" "$name: exit code $exit_code after Escape"
  [ -s "$out.maps" ] || fail "$name: could not read the running intro's memory map"
  loaded=$(grep -oE "[^/ ]*($mesa)[^/ ]*" "$out.maps" | sort -u | tr '\n' ' ')
  if [ "$name" = auto ]; then
    [ -z "$loaded" ] || fail "the CPU driver's intro loaded a GL driver: $loaded"
    echo "auto: drew on the CPU, no GL driver loaded, exit 0 after Escape"
  else
    [ -n "$loaded" ] || fail "INTRO_RENDERER=gl: no GL driver in the memory map"
    echo "gl: drew with $loaded, exit 0 after Escape"
  fi
done
unset INTRO_RENDERER

# A value that names no driver is refused before anything opens.
env INTRO_RENDERER=vulkan SDL_AUDIODRIVER=dummy timeout 60 "$binary" >"$work/bad.out" 2>"$work/bad.err"
code=$?
[ "$code" -eq 1 ] || fail_showing "$work/bad.err" "INTRO_RENDERER=vulkan: exit code $code, expected 1"
count=$(lines "$work/bad.err")
grep -q "INTRO_RENDERER" "$work/bad.err" && [ "$count" -eq 1 ] ||
  fail_showing "$work/bad.err" "INTRO_RENDERER=vulkan: expected one line naming the variable"
echo "bad value: exit 1: $(cat "$work/bad.err")"
exit 0
