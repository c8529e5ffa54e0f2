#!/usr/bin/env bash
# Runs a Windows program under Wine (Debian's wine64) in the build's own prefix.
#   wine_run.sh --make-prefix PREFIX     makes the prefix once (no Mono or Gecko asked for)
#   wine_run.sh PREFIX PROGRAM.exe ARGS  runs the program; its exit code is this script's
# Exit 77 (skipped) only where Wine itself cannot start, with the reason.
set -u
source "$(dirname "$0")/wine_lib.sh"
if [ "${1:-}" = --make-prefix ]; then
  make_wine_prefix "${2:?prefix}"
  exit $?
fi
prefix=${1:?prefix} program=${2:?program}
shift 2
use_wine_prefix "$prefix"
"$WINE" "$program" "$@"
