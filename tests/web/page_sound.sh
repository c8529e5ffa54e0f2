#!/usr/bin/env bash
# End to end: the page's sound out of a real sound server.
#   page_sound.sh <webdir> <audio_align> [busy]
# A PulseAudio server of this test's own (tests/e2e/e2e_lib.sh: private runtime folder and home)
# plays into a null sink whose monitor is recorded. Headless Chromium (a profile of its own, its
# DevTools port handed out by the system) loads the page, is clicked as a user clicks, and plays
# the intro for at least 30 s of music; with "busy", while both processor cores are kept busy.
# From its first sound to its last the recording must be the decoded track (audio_align
# --correlation: the browser's float audio may round the samples again): at the lag that fits best,
# no gap, correlation at least 0.99 over the whole and over every second. The browser's own output
# period is 16,384 frames, so the page's worklet must have a long period ready at once (page_sound.py
# says why).
# Exit 77 (skipped) where the page is not built (1 with INTRO_WEB_REQUIRED=1) or a tool or the
# sound server cannot run.
set -u
source "$(dirname "$0")/../e2e/e2e_lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
web=${1:?webdir} align=${2:?audio_align} load=${3:-}
python=/usr/bin/python3 # Debian's, with python3-websockets
if [ ! -f "$web/index.html" ]; then
  [ "${INTRO_WEB_REQUIRED:-}" = 1 ] && fail "no page in $web (make web builds it)"
  skip "no page in $web (make web builds it)"
fi
[ -x "$align" ] || fail "no executable at $align"
need_tools parec chromium
"$python" -c 'import websockets' 2>/dev/null || skip "python3-websockets is not installed (scripts/web-setup.sh)"
seconds=30  # of music that must be heard at least

start_sound_server pulseaudio page_test
in_background parec -d page_test.monitor --raw --format=s16le --rate=44100 --channels=2 \
  >"$work/heard.raw" 2>"$work/parec.err"
# The monitor gives silence until the page plays: bytes arriving mean the recorder runs.
size() { stat -c %s "$work/heard.raw" 2>/dev/null || echo 0; }
wait_until 20 eval '[ "$(size)" -gt 0 ]' || fail "parec records nothing"
if [ "$load" = busy ]; then
  busy() { while :; do :; done; }
  for _ in 1 2; do in_background busy; done
fi

# One second more than is checked: the recording starts before the click.
"$python" "$here/page_sound.py" "$web" "$work/heard.raw" $((seconds + 1)) || fail "the page did not play its sound"
stop_background
"$align" --correlation 0.99 "$work/heard.raw" "$seconds" || {
  grep -i "underrun" "$work/sound.err" | head -5 >&2
  fail "the sound heard is not the track"
}
exit 0
