# Servers of a script's own for the end-to-end scripts that run the intro on a desktop: an X
# server, a Wayland compositor nested in it, a sound server. Source it after x_lib.sh.
# It makes the script's private folder $work, removed at exit together with every server started
# here. Each server has its own runtime folder and socket inside $work, never a user's or another
# test's, and the X server's display number is handed out by the system (Xvfb -displayfd).

work=$(mktemp -d)
desktop_pids=()
# stop_background: ends every server and background run started here, and waits for them.
stop_background() {
  local pid
  for pid in "${desktop_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
  desktop_pids=()
}
trap 'stop_background; rm -rf "$work"' EXIT

# in_background COMMAND...: runs it until the script ends (ended at exit with the servers).
in_background() {
  "$@" &
  desktop_pids+=($!)
}

skip() { echo "SKIP: $*"; exit 77; }

# start_xvfb SERVER_ARGS...: an X server of the script's own (e.g. -screen 0 800x600x24); exports
# DISPLAY once it has written its number. Exit 77 where it cannot start.
start_xvfb() {
  need_tools Xvfb
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$work/xvfb.display" 2>"$work/xvfb.err" &
  desktop_pids+=($!)
  wait_until 20 grep -q . "$work/xvfb.display" || { sed -n '1,3p' "$work/xvfb.err"; skip "Xvfb cannot start here"; }
  export DISPLAY=":$(tr -d '[:space:]' <"$work/xvfb.display")"
}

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
  desktop_pids+=($!)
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
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr --log-level=debug \
        -L "module-native-protocol-unix socket=$work/sound/pulse/native auth-anonymous=1" \
        -L "module-null-sink sink_name=$sink rate=44100 format=s16le channels=2" 2>"$work/sound.err" &
      desktop_pids+=($!)
      ;;
    pipewire)
      need_tools pipewire wireplumber pipewire-pulse dbus-daemon
      # The session manager wants a session bus: a private one.
      dbus-daemon --session --nofork --address="unix:path=$work/sound/bus" 2>"$work/dbus.err" &
      desktop_pids+=($!)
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
      desktop_pids+=($!)
      wait_until 20 test -S "$work/sound/pipewire-0" || { sed -n '1,5p' "$work/sound.err"; skip "PipeWire cannot start here"; }
      wireplumber 2>"$work/wireplumber.err" &
      desktop_pids+=($!)
      pipewire-pulse 2>"$work/pipewire-pulse.err" &
      desktop_pids+=($!)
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
