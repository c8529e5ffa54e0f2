# Sourced by the scripts that install Debian packages. Another apt or dpkg at work (an unattended
# upgrade, a software centre, a second terminal) holds the package system's locks for minutes;
# apt-get then waits for it instead of failing at once, and the script says in one line what it
# is waiting for.

# How long apt-get waits for a lock, in seconds.
apt_lock_timeout=${APT_LOCK_TIMEOUT:-1800}

# The process that holds one of the package system's locks, as "process PID (COMMAND LINE)";
# nothing when they are all free. apt and dpkg keep a lock file open exactly while they hold it.
apt_lock_holder() {
  local lock fd pid
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
    fd=$(find /proc/[0-9]*/fd -maxdepth 1 -lname "$lock" -print -quit 2>/dev/null || true)
    [ -n "$fd" ] || continue
    pid=${fd#/proc/}
    pid=${pid%%/*}
    echo "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | sed 's/ $//'))"
    return
  done
}

# apt_get WHO ARGS...: apt-get ARGS as root (through sudo when not root), waiting for the locks;
# WHO starts the line that says what it waits for. apt's own note on the wait, which it repeats
# every second, is shown once, and only where that line was not.
apt_get() {
  local who=$1 holder said=0 status=0
  shift
  holder=$(apt_lock_holder)
  if [ -n "$holder" ]; then
    echo "$who: waiting for $holder to let go of the package system (apt-get waits up to $((apt_lock_timeout / 60)) min)"
    said=1
  fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$apt_lock_timeout" "$@" |
    awk -v said="$said" '/^Waiting for cache lock/ { if (said++) next } { print; fflush() }' || status=${PIPESTATUS[0]}
  return "$status"
}
