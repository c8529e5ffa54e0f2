#!/usr/bin/env bash
# End to end: the platform refuses, and the program stops at once with one line on stderr that
# says what is missing, and a non-zero exit code.
#   platform_refusals.sh <binary> <probe|intro>
# 1. DISPLAY names an X server that is not there.
# 2. An X server without GLX: no OpenGL context can be made (the intro, told to use OpenGL,
#    refuses; left to choose, it plays on the CPU driver).
# (No DISPLAY at all is escape_exits.sh's first case.)
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=${1:?binary} kind=${2:?probe or intro}
[ -x "$binary" ] || fail "no executable at $binary"

# expect_refusal NAME PATTERN: the run just made ended non-zero, in time, with one line
# matching PATTERN.
expect_refusal() {
  local name=$1 pattern=$2 code
  code=$(cat "$work/code")
  [ "$code" != 124 ] || fail "$name: hung"
  [ "$code" != 0 ] || fail "$name: exit code 0"
  [ "$(lines "$work/err")" = 1 ] || fail_showing "$work/err" "$name: expected one line on stderr"
  grep -q -- "$pattern" "$work/err" || fail_showing "$work/err" "$name: the line does not say \"$pattern\""
  echo "$name: exit $code: $(cat "$work/err")"
}

# --- 1. DISPLAY names no server -----------------------------------------------------------------
number=200
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$number" SDL_AUDIODRIVER=dummy \
  timeout 60 "$binary" >/dev/null 2>"$work/err"
echo $? >"$work/code"
expect_refusal "no server at DISPLAY" "DISPLAY=:$number"

# --- 2. No GLX ----------------------------------------------------------------------------------
# The intro is told to draw with OpenGL: by itself it would draw on the CPU, which needs no GLX
# (checked below).
start_xvfb -screen 0 800x600x24 -extension GLX
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy INTRO_RENDERER=gl \
  timeout 60 "$binary" >/dev/null 2>"$work/err"
echo $? >"$work/code"
expect_refusal "no GLX" "GLX"
[ "$kind" = intro ] && { grep -q "^intro: " "$work/err" || fail "the intro's line does not start with \"intro: \""; }
if [ "$kind" = intro ]; then
  # Left to choose, the intro draws without GL: still running after 5 s, nothing said.
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u INTRO_RENDERER SDL_AUDIODRIVER=dummy \
    timeout 5 "$binary" >/dev/null 2>"$work/err"
  code=$?
  [ "$code" = 124 ] || fail_showing "$work/err" "no GLX, no INTRO_RENDERER: exit $code, expected still running"
  [ "$(lines "$work/err")" = 0 ] || fail_showing "$work/err" "no GLX, no INTRO_RENDERER: said something"
  echo "no GLX, left to choose: plays on the CPU driver"
fi
echo "passed"
