#!/usr/bin/env bash
# intro.exe end to end under Wine (Debian's wine64) on Xvfb with Mesa, from an empty folder:
# 1. With no X server it fails with one line that says there is no display, and a non-zero code, and
#    leaves no process behind.
# 2. On Xvfb it opens its 800 x 600 picture; the header band and the logo appear on the screen; it
#    plays silent (Wine has no sound driver here); a held Escape fades the picture to white and
#    ends it with exit code 0.
#   intro_under_wine.sh WINEPREFIX intro.exe
# Exit 77 (skipped) only where Wine or Xvfb cannot start, with the reason.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_lib.sh"
source "$here/wine_lib.sh"
prefix=${1:?wine prefix} exe=${2:?intro.exe}
[ -f "$exe" ] || fail "no $exe"
use_wine_prefix "$prefix"
need_tools xdotool import convert
# From a folder with nothing else in it: everything the intro needs is inside the program.
mkdir "$work/empty"
cp "$exe" "$work/empty/intro.exe"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# wine_gone SECONDS: true once every Windows process of the prefix has ended (the server goes
# a few seconds after its last client).
wine_gone() { timeout "$1" "$wineserver" -w; }

# --- 1. No X server ---------------------------------------------------------------------------
(cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$WINE" intro.exe \
  >"$work/nox.out" 2>"$work/nox.err")
code=$?
[ "$code" -ne 124 ] || fail "hung without an X server"
[ "$code" -ne 0 ] || fail "exited 0 without an X server"
[ "$(lines "$work/nox.err")" -eq 1 ] || fail_showing "$work/nox.err" "expected one line on stderr, got $(lines "$work/nox.err")"
grep -q "^intro: " "$work/nox.err" || fail_showing "$work/nox.err" "the line is not the intro's"
grep -q "no display: set DISPLAY or WAYLAND_DISPLAY" "$work/nox.err" || fail_showing "$work/nox.err" "the line does not say there is no display"
wine_gone 30 || fail "Windows processes left behind after the failure"
echo "no X server: exit $code: $(cat "$work/nox.err")"

# --- 2. On Xvfb --------------------------------------------------------------------------------
start_xvfb -screen 0 800x600x24
# Its own output file: Wine keeps writing there after the program ends.
(cd "$work/empty" && exec timeout 600 "$WINE" intro.exe >"$work/run.out" 2>"$work/run.err") &
pid=$!
shot() { import -window root "$work/shot.png" 2>/dev/null; }
# The header band's colour at its left end, where the logo never is: blue above red and green.
band() {
  convert "$work/shot.png" -crop 1x1+8+60 -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: |
    awk '{ exit !($3 > 60 && $3 > $1 + 20 && $3 > $2 + 20) }'
}
# The logo over the band: bright pixels across the top of the picture.
logo() {
  convert "$work/shot.png" -crop 660x70+70+10 -colorspace gray -threshold 60% -format "%[fx:mean]" info: |
    awk '{ exit !($1 > 0.05) }'
}
opening() { shot && band && logo; }
if ! wait_drawn "$pid" 180 opening; then
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  fail_showing "$work/run.err" "the band and the logo never appeared"
fi
# Held until the program is gone; the picture must turn white on the way.
whitest=0
brightest() {
  local mean
  mean=$(import -window root -colorspace gray -format "%[fx:mean]" info: 2>/dev/null || echo 0)
  whitest=$(awk -v a="$whitest" -v b="$mean" 'BEGIN { print (b > a ? b : a) }')
}
if ! hold_escape_until_gone "$pid" 60 brightest; then
  kill "$pid"; wait "$pid" 2>/dev/null
  fail_showing "$work/run.err" "still running 60 s after Escape"
fi
wait "$pid"
code=$?
[ "$code" = 0 ] || fail_showing "$work/run.err" "exit code $code after Escape"
awk -v m="$whitest" 'BEGIN { exit !(m > 0.7) }' || fail "no white fade before the end (brightest screen $whitest)"
wine_gone 30 || fail "Windows processes left behind after Escape"
echo "xvfb: band and logo on the screen, white fade (brightness $whitest), exit 0 after Escape"
