# Shared by the end-to-end scripts that drive a program on a virtual X server. Source it first:
#   source "$(dirname "$0")/e2e_lib.sh"     (or tests/e2e/e2e_lib.sh from elsewhere)
# It makes the script's private folder $work, removed at exit together with every server the
# script started here. Servers are the script's own: an X server on a display number the system
# hands out (Xvfb -displayfd), never a number guessed ahead (two servers starting at the same
# moment would take the same one), and a sound server in a runtime folder of its own.
# Waiting is bounded polling of something observable, never a fixed pause taken as the answer.
# A failure ends the script with one line, "FAIL: ...", last.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A sanitized program's leak report would add lines of its own at exit: leaks inside the
# system's libraries (listed with reasons there) are suppressed, as in the other tests.
export LSAN_OPTIONS="suppressions=$e2e_here/../../scripts/lsan.supp:print_suppressions=0"

work=$(mktemp -d)
e2e_pids=()
# stop_background: ends every server and background run started here, and waits for them.
stop_background() {
  local pid
  for pid in "${e2e_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null; done
  e2e_pids=()
  XVFB_PID=""
}
e2e_cleanup() {
  stop_background
  rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
# fail_showing FILE MESSAGE: FILE (the program's stderr) first, then the one line.
fail_showing() {
  [ -s "$1" ] && sed 's/^/  | /' "$1" >&2
  fail "$2"
}

# need_tools TOOL...: exit 77 (skipped) when one is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
  done
}

# wait_until SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds; false if it never did.
wait_until() {
  local limit=$(($1 * 10)) i
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# lines FILE: the number of non-empty lines.
lines() { grep -c . "$1"; }

# alive PID: the process is still running.
alive() { kill -0 "$1" 2>/dev/null; }

# --- The X server ---------------------------------------------------------------------------

# x_answers: a client can talk to the server at DISPLAY.
x_answers() {
  if command -v xdotool >/dev/null; then
    xdotool getdisplaygeometry >/dev/null 2>&1
  elif command -v xdpyinfo >/dev/null; then
    xdpyinfo >/dev/null 2>&1
  else
    true  # the server wrote its number once it listened
  fi
}

# start_xvfb SERVER_ARGS...: starts an X server of the script's own (e.g. -screen 0 800x600x24)
# and exports DISPLAY once it answers; XVFB_PID is its process. Exit 77 where it cannot start.
start_xvfb() {
  need_tools Xvfb
  local fifo=$work/xvfb.display.$RANDOM
  : >"$fifo"
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$fifo" 2>"$work/xvfb.err" &
  XVFB_PID=$!
  e2e_pids+=("$XVFB_PID")
  if ! wait_until 20 grep -q . "$fifo"; then
    sed -n '1,3p' "$work/xvfb.err"
    skip "Xvfb cannot start here"
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$fifo")"
  wait_until 20 x_answers || fail "Xvfb at $DISPLAY does not answer"
}

# stop_xvfb [SIGNAL]: ends the server started last (with TERM, or SIGNAL: KILL takes it away
# as a crash would) and waits until it has gone. DISPLAY still names it.
stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill -"${1:-TERM}" "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  local kept=() pid
  for pid in "${e2e_pids[@]}"; do [ "$pid" = "$XVFB_PID" ] || kept+=("$pid"); done
  e2e_pids=("${kept[@]}")
  XVFB_PID=""
}

# screen_drawn: something other than black is on the root window (needs import).
screen_drawn() {
  local mean
  mean=$(import -window root -colorspace gray -format "%[fx:mean]" info: 2>/dev/null || echo 0)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.01) }'
}

# wait_drawn PID SECONDS [COMMAND...]: waits until the program PID has drawn (COMMAND succeeds;
# by default screen_drawn). False if it never did, or ended first.
wait_drawn() {
  local pid=$1 limit=$2
  shift 2
  [ "$#" -gt 0 ] || set -- screen_drawn
  drawn_or_gone() { ! alive "$pid" || "$@"; }
  wait_until "$limit" drawn_or_gone "$@" && alive "$pid"
}

# hold_escape_until_gone PID SECONDS [COMMAND...]: holds Escape down until PID has ended, running
# COMMAND (if given) every 0.1 s meanwhile; false if PID still runs after SECONDS. Held rather than
# tapped: the program asks once per frame whether Escape is held, so a press and release that both
# fall between two slow frames would go unseen. Pressed again every 5 s, as a user would: a press
# made while SDL is still handing the window the focus after start-up can go unseen (a probe once
# never saw an Escape held for 60 s).
hold_escape_until_gone() {
  local pid=$1 limit=$2 gone=0 polls=0
  shift 2
  gone_yet() {
    if [ "$#" -gt 0 ]; then "$@"; fi
    polls=$((polls + 1))
    if [ $((polls % 50)) = 0 ]; then xdotool keyup Escape; xdotool keydown Escape; fi
    ! alive "$pid"
  }
  xdotool keydown Escape
  wait_until "$limit" gone_yet "$@" || gone=1
  xdotool keyup Escape
  return "$gone"
}

# escape_after_drawing PID ERR DRAW_SECONDS ESCAPE_SECONDS [COMMAND...]: the program PID (its
# stderr in ERR) has drawn (COMMAND succeeds; by default screen_drawn), then Escape is held until
# it is gone; sets exit_code. Fails (after ending it) when it never drew or outlived the Escape.
escape_after_drawing() {
  local pid=$1 err=$2 draw=$3 escape=$4
  shift 4
  if ! wait_drawn "$pid" "$draw" "$@"; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    fail_showing "$err" "never drew"
  fi
  if ! hold_escape_until_gone "$pid" "$escape"; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    fail_showing "$err" "still running $escape s after Escape"
  fi
  wait "$pid"
  exit_code=$?
}

# --- The Wayland compositor -------------------------------------------------------------------

# start_weston WIDTH HEIGHT: a Wayland compositor shown in a WIDTH x HEIGHT window of the X server
# at DISPLAY (its x11 back end, which also hands the X keyboard and pointer on as its seat), in a
# runtime folder of its own. Exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY once its socket takes
# clients. --debug lets any client take screenshots (weston-screenshooter); without it only
# clients the compositor started itself may. Exit 77 where it cannot start.
start_weston() {
  need_tools weston
  local runtime
  runtime=$(mktemp -d -p "$work" weston.XXXXXX)
  chmod 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket=intro-test --width="$1" --height="$2" \
    --idle-time=0 --debug --log="$work/weston.log" >"$work/weston.out" 2>&1 &
  e2e_pids+=($!)
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=intro-test
  # The desktop is ready once its shell has drawn the background into the output.
  if ! wait_until 60 grep -qs "launching '.*weston-desktop-shell'" "$work/weston.log"; then
    sed -n '1,5p' "$work/weston.log" "$work/weston.out" 2>/dev/null
    skip "weston cannot start here"
  fi
  wait_until 20 test -S "$runtime/intro-test" || fail "weston has no socket"
}

# wayland_screenshot FILE: the compositor's output, read back through its screenshooter, as PNG.
wayland_screenshot() {
  local dir
  dir=$(mktemp -d -p "$work" shot.XXXXXX)
  (cd "$dir" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls "$dir"/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] || return 1
  mv "$shot" "$1"
  rm -rf "$dir"
}

# --- The sound server -------------------------------------------------------------------------

# start_sound_server KIND SINK: a sound server of the script's own (KIND pulseaudio, or pipewire
# with its session manager and its PulseAudio protocol server), its runtime folder, home and
# sockets inside $work, playing into a null sink SINK at 44.1 kHz, 16-bit stereo, the only sink
# there. Exports what its PulseAudio-protocol clients need. Exit 77 where it cannot start.
start_sound_server() {
  local kind=$1 sink=$2
  need_tools pactl
  mkdir -m 700 -p "$work/sound" "$work/home"
  export HOME=$work/home XDG_RUNTIME_DIR=$work/sound XDG_CONFIG_HOME=$work/home/.config
  export PULSE_RUNTIME_PATH=$work/sound/pulse PULSE_SERVER=unix:$work/sound/pulse/native PULSE_SINK=$sink
  export PULSE_CLIENTCONFIG=/dev/null
  mkdir -m 700 -p "$PULSE_RUNTIME_PATH"
  case "$kind" in
    pulseaudio)
      need_tools pulseaudio
      # -n: no default script; as root it warns that it is meant for --system, and runs all the same.
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --log-level=debug --log-time=1 \
        -L "module-native-protocol-unix socket=$work/sound/pulse/native auth-anonymous=1" \
        -L "module-null-sink sink_name=$sink rate=44100 format=s16le channels=2" 2>"$work/sound.err" &
      e2e_pids+=($!)
      ;;
    pipewire)
      need_tools pipewire wireplumber pipewire-pulse dbus-daemon
      # The session manager wants a session bus: a private one.
      dbus-daemon --session --nofork --address="unix:path=$work/sound/bus" 2>"$work/dbus.err" &
      e2e_pids+=($!)
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/sound/bus
      wait_until 20 test -S "$work/sound/bus" || skip "no session bus for PipeWire's session manager"
      # The graph runs at the track's rate: at PipeWire's usual 48 kHz the sound would be
      # resampled on its way in and out, and could not come back sample for sample. Its cycle
      # may be as long as a client asks for (up to 8192 frames): capped at 2048 frames, a cycle
      # that one of the server's own processes finishes late on a loaded machine is heard as
      # 2048 frames of silence though the client's stream still holds data.
      mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
      printf '%s\n' 'context.properties = {' '  default.clock.rate = 44100' \
        '  default.clock.allowed-rates = [ 44100 ]' '  default.clock.max-quantum = 8192' '}' \
        >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/test.conf"
      pipewire 2>"$work/sound.err" &
      e2e_pids+=($!)
      wait_until 20 test -S "$work/sound/pipewire-0" || { sed -n '1,5p' "$work/sound.err"; skip "PipeWire cannot start here"; }
      wireplumber 2>"$work/wireplumber.err" &
      e2e_pids+=($!)
      pipewire-pulse 2>"$work/pipewire-pulse.err" &
      e2e_pids+=($!)
      ;;
    *) fail "no sound server called $kind" ;;
  esac
  if ! wait_until 20 pactl info >/dev/null 2>&1; then
    sed -n '1,5p' "$work/sound.err"
    skip "the $kind server cannot start here"
  fi
  if [ "$kind" = pipewire ]; then
    pactl load-module module-null-sink sink_name="$sink" rate=44100 format=s16le channels=2 >/dev/null ||
      fail "PipeWire made no null sink"
  fi
  wait_until 10 eval 'pactl list short sinks | grep -q "$sink"' || fail "the null sink $sink is missing"
}

# in_background COMMAND...: runs it until the script ends (ended at exit with the servers).
in_background() {
  "$@" &
  e2e_pids+=($!)
}
