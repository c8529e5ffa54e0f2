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
