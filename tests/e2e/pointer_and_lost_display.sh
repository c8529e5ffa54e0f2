#!/usr/bin/env bash
# End to end on an X server of this test's own (Xvfb, 800 x 600):
#   pointer_and_lost_display.sh <intro> <x_control>
# 1. The pointer is parked at the screen's centre before the intro starts, so centring it moves
#    nothing and the window system reports no movement: the cursor must be hidden all the same
#    once the intro draws (read back with XFixes).
# 2. In scene 0 the X server is killed: the intro must end within 2 s with exit code 1 and the
#    one line "intro: lost the connection to the display :N", leaving no process behind.
# Exit 77 (skipped) only where Xvfb or a tool cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=${1:?intro} xcontrol=${2:?x_control}
[ -x "$binary" ] || fail "no executable at $binary"
[ -x "$xcontrol" ] || skip "x_control was not built (no X11, RandR or XFixes headers)"
need_tools import timeout setsid
pid=""
# Whatever the intro started goes with it (its own session), should the script end early.
kill_session() { [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null; e2e_cleanup; }
trap kill_session EXIT
start_xvfb -screen 0 800x600x24

# --- 1. The hidden pointer -----------------------------------------------------------------------
"$xcontrol" park-pointer 400 300 || fail "cannot move the pointer"
# Its own session, so that whatever it starts can be found afterwards.
SDL_AUDIODRIVER=dummy setsid "$binary" >"$work/run.out" 2>"$work/run.err" &
pid=$!
running() { alive "$pid"; }
mean() { import -window root -crop "$1" -colorspace gray -format "%[fx:mean]" info: 2>/dev/null || echo 0; }
above() { awk -v m="$(mean "$1")" -v t="$2" 'BEGIN { exit !(m > t) }'; }
# Drawn: the header band and the scroller light the screen (llvmpipe starts slowly).
wait_until 60 eval 'above 800x600+0+0 0.01 || ! running' || fail "the intro never drew"
running || fail_showing "$work/run.err" "the intro ended early"
cursor=$("$xcontrol" cursor) || fail "cannot read the cursor"
[ "$cursor" = hidden ] || fail "the pointer shows over the intro ($cursor)"
echo "pointer: hidden over the intro though it never moved"

# --- 2. The display goes away in scene 0 ------------------------------------------------------
# Scene 0's picture fills the middle of the screen, which the opening leaves black.
wait_until 60 eval 'above 300x200+250+200 0.02 || ! running' || fail "scene 0 never showed"
running || fail_showing "$work/run.err" "the intro ended before scene 0"
stop_xvfb KILL
wait_until 2 eval '! running' || fail "still running 2 s after the display went"
wait "$pid"
code=$?
left=$(ps -o pid=,comm= -s "$pid" 2>/dev/null)
pid=""
[ -z "$left" ] || fail "processes left behind: $left"
[ "$code" = 1 ] || fail_showing "$work/run.err" "exit code $code after the display went, not 1"
[ "$(lines "$work/run.err")" = 1 ] || fail_showing "$work/run.err" "expected one line on stderr"
want="intro: lost the connection to the display $DISPLAY"
[ "$(cat "$work/run.err")" = "$want" ] || fail "stderr says '$(cat "$work/run.err")', not '$want'"
echo "lost display: exit 1, '$want', nothing left behind"
exit 0
