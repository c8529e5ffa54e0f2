#!/usr/bin/env bash
# End to end: which drawing driver the intro picks on a real X server without a GPU (Xvfb,
# whose GL could only be Mesa's software renderer), and that either driver shows the intro.
#   drawing_driver.sh <intro>
# 1. By itself the intro draws on the CPU: no GL driver library is ever loaded into it (its
#    memory map has no Mesa driver, no LLVM), the picture appears, Escape ends it with code 0.
# 2. INTRO_RENDERER=gl forces OpenGL: Mesa's renderer is in the map (so the check above can
#    see one), the picture appears, Escape ends it with code 0.
# 3. INTRO_RENDERER with any other value: one line naming the variable, exit code 1.
# Exit 77 (skipped) only where Xvfb cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_lib.sh"
binary=${1:?intro binary}
[ -x "$binary" ] || fail "no executable at $binary"
need_tools xvfb-run Xvfb xdotool import xauth pgrep
need_xvfb "-screen 0 800x600x24"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
# Inside xvfb-run: runs the intro once with INTRO_RENDERER=$4 (empty: unset).
set -u
source "$1"
binary=$2 out=$3 renderer=$4
if [ -n "$renderer" ]; then export INTRO_RENDERER=$renderer; else unset INTRO_RENDERER; fi
SDL_AUDIODRIVER=dummy timeout 120 "$binary" >"$out.out" 2>"$out.err" &
pid=$!
drawn() { ! kill -0 "$pid" 2>/dev/null || screen_drawn; }
wait_until 60 drawn
# The intro is timeout's child.
intro_pid=$(pgrep -P "$pid" | head -n 1)
[ -n "$intro_pid" ] && cp "/proc/$intro_pid/maps" "$out.maps" 2>/dev/null
if ! kill -0 "$pid" 2>/dev/null || ! screen_drawn; then
  echo "never drew" >"$out.why"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 0
fi
if ! hold_escape_until_gone "$pid" 30; then
  echo "still running 30 s after Escape" >"$out.why"
  kill "$pid"; wait "$pid" 2>/dev/null
  exit 0
fi
wait "$pid"
echo $? >"$out.code"
INNER

mesa='libgallium|swrast_dri|_dri\.so|libGLX_mesa|libEGL_mesa|libLLVM'
for renderer in "" gl; do
  name=${renderer:-auto}
  xvfb-run -a -s "-screen 0 800x600x24" bash "$work/inner.sh" "$here/x_lib.sh" "$binary" "$work/$name" "$renderer"
  [ -f "$work/$name.why" ] && { cat "$work/$name.err" >&2; fail "$name: $(cat "$work/$name.why")"; }
  code=$(cat "$work/$name.code" 2>/dev/null || echo missing)
  [ "$code" = 0 ] || { cat "$work/$name.err" >&2; fail "$name: exit code $code after Escape"; }
  [ -s "$work/$name.maps" ] || fail "$name: could not read the running intro's memory map"
  loaded=$(grep -oE "[^/ ]*($mesa)[^/ ]*" "$work/$name.maps" | sort -u | tr '\n' ' ')
  if [ "$name" = auto ]; then
    [ -z "$loaded" ] || fail "the CPU driver's intro loaded a GL driver: $loaded"
    echo "auto: drew on the CPU, no GL driver loaded, exit 0 after Escape"
  else
    [ -n "$loaded" ] || fail "INTRO_RENDERER=gl: no GL driver in the memory map"
    echo "gl: drew with $loaded, exit 0 after Escape"
  fi
done

# A value that names no driver is refused before anything opens.
env INTRO_RENDERER=vulkan SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 800x600x24" \
  timeout 60 "$binary" >"$work/bad.out" 2>"$work/bad.err"
code=$?
[ "$code" -eq 1 ] || { cat "$work/bad.err" >&2; fail "INTRO_RENDERER=vulkan: exit code $code, expected 1"; }
lines=$(grep -c . "$work/bad.err")
grep -q "INTRO_RENDERER" "$work/bad.err" && [ "$lines" -eq 1 ] ||
  { cat "$work/bad.err" >&2; fail "INTRO_RENDERER=vulkan: expected one line naming the variable"; }
echo "bad value: exit 1: $(cat "$work/bad.err")"
exit 0
