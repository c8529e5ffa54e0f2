#!/usr/bin/env bash
# End to end: the intro's sound out of a real device, on a busy machine.
#   pulseaudio_sound.sh <intro> <audio_align>
# A PulseAudio server of this test's own plays into a null sink whose monitor is recorded. The
# intro runs on an X server of its own (Xvfb) while both processor cores are kept busy, for at
# least 20 s of music. The recording, from its first sound to its last, must be the decoded track
# sample for sample: no gap, no drift, nothing lost at the start.
# Exit 77 (skipped) only where the sound server, Xvfb or a tool cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_lib.sh"
binary=${1:?intro} align=${2:?audio_align}
[ -x "$binary" ] || fail "no executable at $binary"
[ -x "$align" ] || fail "no executable at $align"
need_tools pulseaudio pactl parec Xvfb import timeout
seconds=20  # of music that must be heard at least
recorded=27  # seconds recorded, start-up included
work=$(mktemp -d)
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  pids=()
}
cleanup() {
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT

# --- The sound server: its own runtime folder, socket and configuration; no other sink -------
mkdir -p "$work/pulse" "$work/home"
export HOME=$work/home XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse
export PULSE_SERVER=unix:$work/pulse/native PULSE_SINK=intro_test PULSE_CLIENTCONFIG=/dev/null
# -n: no default script; as root it warns that it is meant for --system, and runs all the same.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target=stderr --log-level=debug \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=intro_test rate=44100 format=s16le channels=2" \
  2>"$work/pulse.err" &
pids+=($!)
disown
if ! wait_until 20 pactl list short sinks >/dev/null 2>&1; then
  sed -n '1,5p' "$work/pulse.err"
  echo "SKIP: the PulseAudio server cannot start here"
  exit 77
fi
pactl list short sinks | grep -q intro_test || fail "the null sink is missing"

# --- An X server of the test's own -----------------------------------------------------------
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
disown
wait_until 20 grep -q . "$work/display" || { echo "SKIP: Xvfb cannot start here"; exit 77; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# --- Record, load both cores, play ------------------------------------------------------------
parec -d intro_test.monitor --raw --format=s16le --rate=44100 --channels=2 >"$work/heard.raw" 2>"$work/parec.err" &
pids+=($!)
disown
# The recorder must be running before the intro, whose start-up may take only a fraction of a
# second: the null sink's monitor gives silence until then, so bytes arriving mean it records.
size() { stat -c %s "$work/heard.raw" 2>/dev/null || echo 0; }
wait_until 20 eval '[ "$(size)" -gt 0 ]' || fail "parec records nothing"
for _ in 1 2; do
  (while :; do :; done) &
  pids+=($!)
  disown
done
SDL_AUDIODRIVER=pulseaudio "$binary" >"$work/run.out" 2>"$work/run.err" &
pid=$!
pids+=($pid)
# The recording holds silence until the intro's start-up ends; then the music.
bytes=$((recorded * 44100 * 4))
wait_until 60 eval '[ "$(size)" -ge "$bytes" ] || ! kill -0 "$pid" 2>/dev/null'
kill -0 "$pid" 2>/dev/null || { cat "$work/run.err" >&2; fail "the intro ended early"; }
kill -TERM "$pid"
wait_until 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "the intro did not end on SIGTERM"
# Frames the server had already mixed reach the monitor a moment later; whatever is recorded is
# checked, so this only keeps the tail from being cut short.
sleep 0.5
stop_all
[ -s "$work/run.err" ] && { echo "intro said:"; cat "$work/run.err"; }

if ! "$align" "$work/heard.raw" "$seconds"; then
  # What the server saw of the stream running dry (its first one is the start).
  grep -i "underrun" "$work/pulse.err" >&2
  fail "the sound heard is not the track"
fi
exit 0
