# Shared by the scripts that run Windows programs under Wine. Source it.
# Sets WINE (the 64-bit loader) and the environment every run uses: no debug chatter, no Mono
# or Gecko installer, no sound driver (the intro must run silent without an audio device).

skip() { echo "SKIP: $*"; exit 77; }

WINE=$(command -v wine64 || true)
[ -n "$WINE" ] || WINE=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"

# make_wine_prefix PREFIX: makes the prefix (about 10 s) unless it is there; skips (77) where Wine
# cannot start at all.
make_wine_prefix() {
  local prefix=$1
  [ -x "$WINE" ] || skip "Wine is not installed ($WINE; scripts/setup.sh installs wine64)"
  if [ -f "$prefix/.made" ]; then return 0; fi
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  # wineboot needs no display when told to stay without one.
  if ! WINEPREFIX=$prefix DISPLAY= timeout 240 "$WINE" wineboot -i >"$prefix.log" 2>&1; then
    skip "Wine cannot start here: $(tail -1 "$prefix.log")"
  fi
  WINEPREFIX=$prefix timeout 60 "$(dirname "$WINE")/wineserver" -w 2>/dev/null
  touch "$prefix/.made"
  echo "wine prefix made in $prefix"
}

# use_wine_prefix PREFIX: runs from now on use it; skips (77) where it could not be made.
use_wine_prefix() {
  [ -f "$1/.made" ] || skip "no Wine prefix at $1 (Wine could not start: see $1.log)"
  export WINEPREFIX=$1
}
