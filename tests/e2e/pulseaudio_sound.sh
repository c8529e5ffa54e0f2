#!/usr/bin/env bash
# End to end: the intro's sound out of a real device, on a busy machine.
#   pulseaudio_sound.sh <intro> <audio_align> [pulseaudio|pipewire]
# A sound server of this test's own (PulseAudio, or PipeWire with its session manager and its
# PulseAudio protocol server, which the intro talks to as desktops have it) plays into a null sink
# whose monitor is recorded. The intro runs on an X server of its own (Xvfb) while both processor
# cores are kept busy, for at least 20 s of music. The recording, from its first sound to its last,
# must be the decoded track sample for sample: no gap, no drift, nothing lost at the start.
# Exit 77 (skipped) only where the sound server, Xvfb or a tool cannot run.
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=${1:?intro} align=${2:?audio_align} server=${3:-pulseaudio}
[ -x "$binary" ] || fail "no executable at $binary"
[ -x "$align" ] || fail "no executable at $align"
need_tools parec import timeout
seconds=20  # of music that must be heard at least

# --- The sound server and the X server, the test's own ----------------------------------------
start_sound_server "$server" intro_test
start_xvfb -screen 0 800x600x24

# --- Record, load both cores, play ------------------------------------------------------------
in_background parec -d intro_test.monitor --raw --format=s16le --rate=44100 --channels=2 \
  >"$work/heard.raw" 2>"$work/parec.err"
# The recorder must be running before the intro, whose start-up may take only a fraction of a
# second: the null sink's monitor gives silence until then, so bytes arriving mean it records.
size() { stat -c %s "$work/heard.raw" 2>/dev/null || echo 0; }
wait_until 20 eval '[ "$(size)" -gt 0 ]' || fail "parec records nothing"
busy() { while :; do :; done; }
for _ in 1 2; do in_background busy; done
in_background env SDL_AUDIODRIVER=pulseaudio "$binary" >"$work/run.out" 2>"$work/run.err"
pid=$!
# The recording holds silence until the intro's start-up ends, however long a loaded machine makes
# it; then the music. It goes on until it holds 2 s more than the music that must be heard: the
# first byte that is not 0 (cmp against zeros names it) is where the music starts.
first_sound() { cmp "$work/heard.raw" /dev/zero 2>/dev/null | sed -n 's/.*differ: byte \([0-9]*\).*/\1/p'; }
heard_enough() {
  local first
  first=$(first_sound)
  [ -n "$first" ] && [ "$(size)" -ge $((first + (seconds + 2) * 44100 * 4)) ]
}
wait_until 180 eval 'heard_enough || ! kill -0 "$pid" 2>/dev/null'
alive "$pid" || fail_showing "$work/run.err" "the intro ended early"
kill -TERM "$pid"
wait_until 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "the intro did not end on SIGTERM"
# Frames the server had already mixed reach the monitor a moment later; whatever is recorded is
# checked, so this only keeps the tail from being cut short.
sleep 0.5
stop_background
[ -s "$work/run.err" ] && { echo "intro said:"; cat "$work/run.err"; }

if ! "$align" "$work/heard.raw" "$seconds"; then
  # What the server saw of the stream running dry (its first one is the start), and how much it
  # could take back; PulseAudio stamps each line with its seconds since it started and since the
  # line before.
  grep -i -E "underrun|rewound" "$work/sound.err" >&2
  fail "the sound heard is not the track"
fi
exit 0
