# Shared by the end-to-end scripts that drive a program on a virtual X server. Source it.
# Waiting is bounded polling of something observable, never a fixed pause taken as the answer.

fail() { echo "FAIL: $*" >&2; exit 1; }

# need_tools TOOL...: exit 77 (skipped) when one is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
  done
}

# need_xvfb SERVER_ARGS: exit 77 when Xvfb cannot start with these arguments.
need_xvfb() {
  xvfb-run -a -s "$1" true >/dev/null 2>&1 || { echo "SKIP: Xvfb cannot start here"; exit 77; }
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

# screen_drawn: something other than black is on the root window (needs import).
screen_drawn() {
  local mean
  mean=$(import -window root -colorspace gray -format "%[fx:mean]" info: 2>/dev/null || echo 0)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.01) }'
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
    ! kill -0 "$pid" 2>/dev/null
  }
  xdotool keydown Escape
  wait_until "$limit" gone_yet "$@" || gone=1
  xdotool keyup Escape
  return "$gone"
}
