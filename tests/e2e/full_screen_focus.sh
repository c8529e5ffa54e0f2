#!/usr/bin/env bash
# End to end on a 1024 x 768 X desktop that also offers 800 x 600 at RATE hertz (a real mode
# switch through the X server's RandR):
#   full_screen_focus.sh <binary> <probe|intro> <x_control> <RATE> [SDL_AUDIODRIVER]
# 1. Start-up switches the screen to 800 x 600 at RATE: at 60 Hz when offered, else (60 Hz
#    refused) at the rate there is.
# 2. Another window takes the focus: the desktop mode comes back.
# 3. The focus returns: 800 x 600 at RATE again.
# 4. The window's close button: the program goes on drawing.
# 5. Escape: exit code 0, the desktop mode is back.
# 6. Started again, SIGTERM: the process ends by the signal, the desktop mode is back.
# 7. (probe) Started again; while another window has the focus, the 800 x 600 mode leaves the
#    server (as when a monitor is changed). Focus back: no switch to the vanished mode (which
#    would leave the screen dark), but the scaled desktop full screen; Escape still ends it.
# An audio driver that opens no device may be given; the program must then run silent.
# Exit 77 (skipped) only where Xvfb or a tool cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
binary=${1:?binary} kind=${2:?probe or intro} xcontrol=${3:?x_control} rate=${4:?rate} audio=${5:-dummy}
[ -x "$binary" ] || fail "no executable at $binary"
[ -x "$xcontrol" ] || skip "x_control was not built (no X11 or RandR headers)"
need_tools xdotool import convert timeout
# No reset when the last client goes: the added mode would go with it.
start_xvfb -screen 0 1024x768x24 -noreset

# Bounded: a program stuck with the server grabbed would block every other client.
mode() { timeout 10 "$xcontrol" mode; }
mode_is() { [ "$(mode)" = "$1" ]; }
running() { alive "$pid"; }
in_log() { grep -q "$1" "$work/run.err"; }
count_in_log() { grep -c "$1" "$work/run.err"; }
shot() { import -window root -format "%#" info: 2>/dev/null; }
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; [ -n "${focuspid:-}" ] && kill "$focuspid" 2>/dev/null; }
die() { stop; fail_showing "$work/run.err" "$*"; }
# Holds Escape until the program is gone (it asks once per frame), then expects exit code 0 and
# the desktop's mode back.
escape_ends_it() {
  hold_escape_until_gone "$pid" 60 || die "still running 60 s after Escape"
  wait "$pid"
  code=$?
  [ "$code" = 0 ] || fail_showing "$work/run.err" "exit code $code after Escape"
  mode_is "$desktop" || fail "after Escape the screen is $(mode)"
}

desktop=$(mode)
"$xcontrol" add-mode 800 600 "$rate" || fail "cannot add the 800 x 600 mode at $rate Hz"
want="800x600@$rate"

start() {
  SDL_AUDIODRIVER=$audio "$binary" >"$work/run.out" 2>"$work/run.err" &
  pid=$!
  # Start-up decodes the music and llvmpipe is slow: allow time, but stop as soon as it ends.
  wait_until 90 eval 'mode_is "$want" || ! running' || die "the mode never switched (screen $(mode))"
  running || fail_showing "$work/run.err" "ended during start-up"
  echo "start-up: $(mode)"
}

# --- 1. Start-up --------------------------------------------------------------------------------
start
# The probe loses the focus once it has been told it has it. The intro loses it at once, while
# still starting: SDL holds back focus changes for a moment after a mode switch and then drops a
# loss whose gain it had not reported, yet the mode must still be given back.
if [ "$kind" = probe ]; then
  wait_until 10 in_log "focus gained" || die "the window never got the focus"
fi
window=""
wait_until 10 eval 'window=$(xdotool search --name "^Intro$" | head -1); [ -n "$window" ]' || die "no window named Intro"

# --- 2. Focus lost ------------------------------------------------------------------------------
"$xcontrol" take-focus >"$work/focus.out" &
focuspid=$!
wait_until 10 grep -q focused "$work/focus.out" || die "the other window never got the focus"
wait_until 10 mode_is "$desktop" || die "focus lost, yet the screen stays $(mode)"
running || die "ended on losing the focus"
echo "focus lost: $(mode)"

# --- 3. Focus regained --------------------------------------------------------------------------
"$xcontrol" focus "$window"
wait_until 10 mode_is "$want" || die "focus back, yet the screen stays $(mode)"
if [ "$kind" = probe ]; then
  [ "$(count_in_log "focus lost")" = 1 ] && [ "$(count_in_log "focus gained")" = 2 ] ||
    die "expected one focus loss and two gains"
fi
kill "$focuspid"; wait "$focuspid" 2>/dev/null; focuspid=""
echo "focus regained: $(mode)"

# --- 4. Close button ----------------------------------------------------------------------------
"$xcontrol" close "$window" || die "cannot send the close request"
if [ "$kind" = probe ]; then
  wait_until 10 in_log "close requested" || die "the close request never arrived"
fi
# Still alive and still drawing: the picture keeps changing.
first=$(shot)
wait_until 10 eval '[ "$(shot)" != "$first" ]' || die "the picture stopped after the close request"
running || die "ended on the close request"
mode_is "$want" || die "the close request changed the screen to $(mode)"
echo "close requested: still running"

# --- 5. Escape ----------------------------------------------------------------------------------
escape_ends_it
if [ "$kind" = probe ]; then
  at=$(sed -n 's/.*close requested at frame \([0-9]*\).*/\1/p' "$work/run.err")
  total=$(sed -n 's/.*: \([0-9]*\) frames in.*/\1/p' "$work/run.err")
  [ "${total:-0}" -gt "${at:-0}" ] || fail "no frame drawn after the close request ($at, then $total)"
fi
echo "escape: exit 0, $(mode)"

# --- 6. SIGTERM ---------------------------------------------------------------------------------
start
kill -TERM "$pid"
wait_until 30 eval '! running' || die "still running 30 s after SIGTERM"
wait "$pid"
code=$?
[ "$code" = 143 ] || fail_showing "$work/run.err" "exit code $code after SIGTERM, not 143"
mode_is "$desktop" || fail "after SIGTERM the screen stays $(mode)"
echo "sigterm: exit 143, $(mode)"

# --- 7. The mode leaves the server while the program is away -------------------------------------
if [ "$kind" = probe ]; then
  start
  wait_until 10 in_log "focus gained" || die "the window never got the focus"
  wait_until 10 eval 'window=$(xdotool search --name "^Intro$" | head -1); [ -n "$window" ]' || die "no window named Intro"
  "$xcontrol" take-focus >"$work/focus.out" &
  focuspid=$!
  wait_until 10 mode_is "$desktop" || die "focus lost, yet the screen stays $(mode)"
  "$xcontrol" remove-mode 800 600 "$rate" || die "cannot take the mode back"
  "$xcontrol" focus "$window"
  wait_until 10 eval '[ "$(count_in_log "focus gained")" = 2 ]' || die "the focus never came back"
  # The probe's red band, 60 of 600 rows, reaches row 76 of 768 once scaled to the desktop.
  scaled() {
    import -window root "$work/shot.png" 2>/dev/null &&
      [ "$(convert "$work/shot.png" -format "%[fx:p{512,70}.r > 0.9 && p{512,70}.g < 0.1 ? 1 : 0]" info:)" = 1 ]
  }
  wait_until 10 scaled || die "the picture is not scaled to the desktop (screen $(mode))"
  mode_is "$desktop" || die "the screen is $(mode), not the desktop's $desktop"
  kill "$focuspid"; wait "$focuspid" 2>/dev/null; focuspid=""
  escape_ends_it
  echo "mode gone while away: scaled desktop, exit 0, $(mode)"
fi
echo "passed"
