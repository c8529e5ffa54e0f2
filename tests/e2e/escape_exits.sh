#!/usr/bin/env bash
# End to end: the real binary on a real X server (Xvfb with Mesa's software GL).
#   escape_exits.sh <binary> <probe|intro>
# 1. With no display at all, the binary fails at once with one line naming what is missing.
# 2. Under Xvfb it draws; a held Escape makes it exit with code 0 (the intro after its
#    200-frame white fade). The probe also reports its frame rate, which must not exceed
#    60 Hz: Xvfb has no vertical blank, so the timed schedule must pace it.
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=${1:?binary}
kind=${2:-intro}
[ -x "$binary" ] || fail "no executable at $binary"

# --- 1. No display ---------------------------------------------------------------------------
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 60 "$binary" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
[ "$code" -ne 124 ] || fail "hung without a display"
[ "$code" -ne 0 ] || fail "exited 0 without a display"
count=$(lines "$work/nodisplay.err")
[ "$count" -eq 1 ] || fail_showing "$work/nodisplay.err" "expected one line on stderr without a display, got $count"
grep -q "DISPLAY" "$work/nodisplay.err" || fail_showing "$work/nodisplay.err" "the message does not name DISPLAY"
echo "no display: exit $code: $(cat "$work/nodisplay.err")"

# --- 2. Under Xvfb -----------------------------------------------------------------------------
need_tools xdotool import
start_xvfb -screen 0 800x600x24
SDL_AUDIODRIVER=dummy timeout 300 "$binary" >"$work/run.out" 2>"$work/run.err" &
# Something other than black on the screen (llvmpipe starts slowly), then Escape; the intro fades
# for 200 frames and a software renderer may be slow, so allow generous wall time.
escape_after_drawing $! "$work/run.err" 60 60
[ "$exit_code" = 0 ] || fail_showing "$work/run.err" "exit code $exit_code after Escape"
echo "xvfb: exit 0 after Escape"

if [ "$kind" = probe ]; then
  read -r frames ms < <(sed -n 's/.*: \([0-9]*\) frames in \([0-9]*\) ms.*/\1 \2/p' "$work/run.err")
  [ -n "${frames:-}" ] || fail_showing "$work/run.err" "the probe reported no frame count"
  echo "probe: $frames frames in $ms ms"
  # At most 60 frames a second (3 frames of slack for the clock's granularity).
  [ $((frames * 1000)) -le $(((ms + 50) * 60 + 3000)) ] || fail "faster than 60 Hz: $frames frames in $ms ms"
fi
exit 0
