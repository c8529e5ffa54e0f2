#!/usr/bin/env bash
# End to end: the intro on a Wayland desktop, with either drawing driver.
#   wayland_desktop.sh <intro>
# A Wayland compositor (weston) runs nested in an X server of the test's own (Xvfb), with its
# own runtime folder and socket. The intro is started with SDL_VIDEODRIVER=wayland,
# WAYLAND_DISPLAY set and no DISPLAY, once with INTRO_RENDERER=cpu and once with =gl (Mesa's
# software renderer through EGL). Each time its window must be mapped and show the intro, read
# back through the compositor's screenshooter: the dark-blue header band at both edges, then the
# logo in its place once it has dropped in (frames 400-680). Escape, pressed on the X server's
# keyboard (which the compositor hands on to its focused window) and held, must end it with exit
# code 0 after the fade.
# Then a compositor with no seat (headless, nothing to type on): the intro must refuse it with one
# line and exit code 1, not crash.
# Exit 77 (skipped) only where weston, Xvfb or a tool is missing or cannot start.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
binary=${1:?intro binary}
[ -x "$binary" ] || fail "no executable at $binary"
need_tools weston weston-screenshooter xdotool convert timeout

start_xvfb -screen 0 800x600x24
start_weston 800 600

shot=$work/shot.png
# look: a screenshot, measured in one pass: the colours at the band's left and right edges
# (x 20 and 780, row 60) and at its middle (x 400, row 5), and the mean grey over the logo's two
# lines (rows 15-85 and 90-115).
look() {
  wayland_screenshot "$shot" || return 1
  local px='%[fx:int(255*p{X,Y}.r)] %[fx:int(255*p{X,Y}.g)] %[fx:int(255*p{X,Y}.b)]' left right middle
  left=${px//X/20} right=${px//X/780} middle=${px//X/400}
  measured=$(convert "$shot" -format "${left//Y/60} ${right//Y/60} ${middle//Y/5} " -write info: \
    \( +clone -crop 640x70+80+15 -colorspace gray -format "%[fx:mean] " -write info: +delete \) \
    -crop 640x25+80+90 -colorspace gray -format "%[fx:mean]" info: 2>/dev/null) || return 1
}
# band_at FIRST...: the header band's colour, 50 50 105 give or take a little, at each of the
# measured points whose red value is the FIRSTth number.
band_at() {
  awk -v m="$measured" -v points="$*" 'BEGIN {
    if (split(m, v, " ") != 11) exit 1
    n = split(points, at, " ")
    for (k = 1; k <= n; k++) {
      i = at[k]
      if (v[i] < 40 || v[i] > 60 || v[i + 1] < 40 || v[i + 1] > 60 || v[i + 2] < 95 || v[i + 2] > 115) exit 1
    } }'
}
# The window is mapped and the intro's first frames show: the band, growing from the top (the
# falling logo may cover its middle for a moment).
first_drawn() { look && { band_at 7 || band_at 1; }; }
# The band grown to its full height, and the logo in its place: its letters brighten the band
# over the logo's first line (mean grey 0.21 with the band alone, 0.32 with the logo in place)
# and its second (0.21, and 0.26).
logo_shown() {
  look && band_at 1 4 && awk -v m="$measured" 'BEGIN { split(m, v, " "); exit !(v[10] > 0.28 && v[11] > 0.235) }'
}

for renderer in cpu gl; do
  started=$(date +%s.%N)
  env -u DISPLAY SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy INTRO_RENDERER=$renderer \
    timeout 300 "$binary" >"$work/$renderer.out" 2>"$work/$renderer.err" &
  pid=$!
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  if ! wait_until 60 eval 'first_drawn || gone' || gone; then
    kill "$pid" 2>/dev/null
    cat "$work/$renderer.err" >&2
    fail "$renderer: the intro's window never showed the header band (measured: ${measured:-nothing})"
  fi
  shown=$(date +%s.%N)
  # The logo is in place from frame 680, 11.3 s after the first frame.
  if ! wait_until 60 eval 'logo_shown || gone' || gone; then
    kill "$pid" 2>/dev/null
    fail "$renderer: the logo never settled in the header (measured: ${measured:-nothing})"
  fi
  hold_escape_until_gone "$pid" 60 || { kill "$pid"; fail "$renderer: still running 60 s after Escape"; }
  wait "$pid"
  code=$?
  [ "$code" = 0 ] || { cat "$work/$renderer.err" >&2; fail "$renderer: exit code $code after Escape, not 0"; }
  [ -s "$work/$renderer.err" ] && { echo "$renderer: the intro said:"; cat "$work/$renderer.err"; }
  echo "$renderer: first frames shown $(awk -v a="$started" -v b="$shown" 'BEGIN { printf "%.1f", b - a }') s" \
    "after start (one screenshot a poll), header and logo in place, exit 0 after Escape"
done

# --- A compositor with no seat ------------------------------------------------------------------
runtime=$(mktemp -d -p "$work" headless.XXXXXX)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime in_background weston --backend=headless-backend.so --socket=intro-headless \
  --idle-time=0 --log="$work/headless.log"
wait_until 30 test -S "$runtime/intro-headless" || skip "headless weston cannot start here"
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=intro-headless SDL_VIDEODRIVER=wayland \
  SDL_AUDIODRIVER=dummy timeout 60 "$binary" >"$work/headless.out" 2>"$work/headless.err"
code=$?
[ "$code" = 1 ] || { cat "$work/headless.err" >&2; fail "no seat: exit code $code, not 1"; }
[ "$(lines "$work/headless.err")" = 1 ] && grep -q "offers no seat" "$work/headless.err" ||
  { cat "$work/headless.err" >&2; fail "no seat: expected one line saying so"; }
echo "no seat: exit 1: $(cat "$work/headless.err")"
exit 0
