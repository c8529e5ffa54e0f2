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
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_lib.sh"
binary=${1:?binary} kind=${2:?probe or intro}
[ -x "$binary" ] || fail "no executable at $binary"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# In a sanitized build, a leak report at exit would add lines of its own; SDL's are listed here.
[ -n "${LSAN_OPTIONS:-}${ASAN_OPTIONS:-}" ] && export LSAN_OPTIONS="suppressions=$here/lsan_platform.supp:print_suppressions=0"

# expect_refusal NAME PATTERN: the run just made ended non-zero, in time, with one line
# matching PATTERN.
expect_refusal() {
  local name=$1 pattern=$2 code
  code=$(cat "$work/code")
  [ "$code" != 124 ] || fail "$name: hung"
  [ "$code" != 0 ] || fail "$name: exit code 0"
  [ "$(lines "$work/err")" = 1 ] || { cat "$work/err" >&2; fail "$name: expected one line on stderr"; }
  grep -q -- "$pattern" "$work/err" || { cat "$work/err" >&2; fail "$name: the line does not say \"$pattern\""; }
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
need_tools xvfb-run Xvfb xauth
server="-screen 0 800x600x24 -extension GLX"
need_xvfb "$server"
# Inside xvfb-run, DISPLAY is set. The intro is told to draw with OpenGL: by itself it would
# draw on the CPU, which needs no GLX (checked below).
xvfb-run -a -s "$server" bash -c \
  'env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy INTRO_RENDERER=gl timeout 60 "$1" >/dev/null 2>"$2/err"; echo $? >"$2/code"' \
  refusal "$binary" "$work"
expect_refusal "no GLX" "GLX"
[ "$kind" = intro ] && { grep -q "^intro: " "$work/err" || fail "the intro's line does not start with \"intro: \""; }
if [ "$kind" = intro ]; then
  # Left to choose, the intro draws without GL: still running after 5 s, nothing said.
  xvfb-run -a -s "$server" bash -c \
    'env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u INTRO_RENDERER SDL_AUDIODRIVER=dummy timeout 5 "$1" >/dev/null 2>"$2/err"; echo $? >"$2/code"' \
    plays "$binary" "$work"
  [ "$(cat "$work/code")" = 124 ] || { cat "$work/err" >&2; fail "no GLX, no INTRO_RENDERER: exit $(cat "$work/code"), expected still running"; }
  [ "$(lines "$work/err")" = 0 ] || { cat "$work/err" >&2; fail "no GLX, no INTRO_RENDERER: said something"; }
  echo "no GLX, left to choose: plays on the CPU driver"
fi
echo "passed"
