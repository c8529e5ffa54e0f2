#!/usr/bin/env bash
# End to end: on a screen that has no 800 x 600 mode, full screen covers the desktop and the
# picture is scaled to fit with black bars, top side up.
#   scaled_fullscreen.sh <display_probe>
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
probe=${1:?display_probe}
[ -x "$probe" ] || fail "no executable at $probe"
need_tools xdotool import convert
start_xvfb -screen 0 1280x800x24

SDL_AUDIODRIVER=dummy timeout 120 "$probe" 2>"$work/run.err" &
pid=$!
# Until a whole frame is on the screen: the probe's colour in the centre and its red band at the
# top. A grab can catch the screen halfway through an update (seen under the sanitizers, where
# frames are slow), so one that shows only part of a frame is taken again.
whole_frame() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  local seen
  seen=$(convert "$work/shot.png" -format "%[fx:p{640,400}.g] %[fx:p{640,30}.r]" info: 2>/dev/null || echo "0 0")
  awk -v seen="$seen" 'BEGIN { split(seen, v, " "); exit !(v[1] > 0.3 && v[2] > 0.8) }'
}
escape_after_drawing "$pid" "$work/run.err" 60 30 whole_frame
[ -f "$work/shot.png" ] || fail "no screenshot"
[ "$exit_code" = 0 ] || fail_showing "$work/run.err" "exit code $exit_code after Escape"

# 800 x 600 scaled by 4/3 is 1067 x 800, centred: bars 106 pixels wide at each side.
pixel() { convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:; }
check() {  # x y predicate-on-"r g b" what
  local rgb
  rgb=$(pixel "$1" "$2")
  awk -v rgb="$rgb" "BEGIN { split(rgb, c, \" \"); r = c[1]; g = c[2]; b = c[3]; exit !($3) }" ||
    fail "pixel ($1, $2) is ($rgb), expected $4"
}
check 20 400 "r < 10 && g < 10 && b < 10" "a black bar on the left"
check 1260 400 "r < 10 && g < 10 && b < 10" "a black bar on the right"
check 640 400 "g > 100 && b < 100" "the picture's colour in the middle"
check 640 30 "r > 200 && g < 60" "the red band at the top (rows 0-79 once scaled)"
check 640 780 "g > 100" "no red band at the bottom"
check 120 400 "g > 100" "the picture just inside its left edge"
echo "scaled full screen: bars and picture in place"
