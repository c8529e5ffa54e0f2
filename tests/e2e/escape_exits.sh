#!/usr/bin/env bash
# End to end: the real binary on a real X server (Xvfb with Mesa's software GL).
#   escape_exits.sh <binary> <probe|intro>
# 1. With no display at all, the binary fails at once with one line naming what is missing.
# 2. Under Xvfb it draws; a held Escape makes it exit with code 0 (the intro after its
#    200-frame white fade). The probe also reports its frame rate, which must not exceed
#    60 Hz: Xvfb has no vertical blank, so the timed schedule must pace it.
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
binary=${1:?binary}
kind=${2:-intro}
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$binary" ] || fail "no executable at $binary"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- 1. No display ---------------------------------------------------------------------------
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 60 "$binary" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
code=$?
[ "$code" -ne 124 ] || fail "hung without a display"
[ "$code" -ne 0 ] || fail "exited 0 without a display"
lines=$(grep -c . "$work/nodisplay.err")
[ "$lines" -eq 1 ] || { cat "$work/nodisplay.err" >&2; fail "expected one line on stderr without a display, got $lines"; }
grep -q "DISPLAY" "$work/nodisplay.err" || { cat "$work/nodisplay.err" >&2; fail "the message does not name DISPLAY"; }
echo "no display: exit $code: $(cat "$work/nodisplay.err")"

# --- 2. Under Xvfb -----------------------------------------------------------------------------
for tool in xvfb-run Xvfb xdotool import xauth; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
if ! xvfb-run -a -s "-screen 0 800x600x24" true >/dev/null 2>&1; then
  echo "SKIP: Xvfb cannot start here"
  exit 77
fi

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
# Runs inside xvfb-run: DISPLAY is set.
set -u
source "$1"
binary=$2 work=$3
SDL_AUDIODRIVER=dummy timeout 300 "$binary" >"$work/run.out" 2>"$work/run.err" &
pid=$!
# Wait until something other than black is on the screen (llvmpipe starts slowly).
if ! wait_until 60 eval '! kill -0 "$pid" 2>/dev/null || screen_drawn' || ! kill -0 "$pid" 2>/dev/null; then
  echo "never drew" >"$work/why"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 1
fi
# The intro fades for 200 frames; a software renderer may be slow, so allow generous wall time.
if ! hold_escape_until_gone "$pid" 60; then
  echo "still running 60 s after Escape" >"$work/why"
  kill "$pid"; wait "$pid" 2>/dev/null
  exit 1
fi
wait "$pid"
echo $? >"$work/code"
INNER

xvfb-run -a -s "-screen 0 800x600x24" bash "$work/inner.sh" "$(cd "$(dirname "$0")" && pwd)/x_lib.sh" "$binary" "$work"
if [ -f "$work/why" ]; then
  cat "$work/run.err" >&2
  fail "$(cat "$work/why")"
fi
code=$(cat "$work/code" 2>/dev/null || echo missing)
[ "$code" = 0 ] || { cat "$work/run.err" >&2; fail "exit code $code after Escape"; }
echo "xvfb: exit 0 after Escape"

if [ "$kind" = probe ]; then
  read -r frames ms < <(sed -n 's/.*: \([0-9]*\) frames in \([0-9]*\) ms.*/\1 \2/p' "$work/run.err")
  [ -n "${frames:-}" ] || { cat "$work/run.err" >&2; fail "the probe reported no frame count"; }
  echo "probe: $frames frames in $ms ms"
  # At most 60 frames a second (3 frames of slack for the clock's granularity).
  [ $((frames * 1000)) -le $(((ms + 50) * 60 + 3000)) ] || fail "faster than 60 Hz: $frames frames in $ms ms"
fi
exit 0
