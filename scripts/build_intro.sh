#!/usr/bin/env bash
# Builds what `make run` needs, the intro and intro-capture, in a configured build folder.
# Even with nothing to do, cmake --build takes seconds (tens on a busy machine: make walks every
# library's dependencies once per program), so when both programs are newer than every file the
# build reads, and than the last configure, the build is skipped.
# Usage: scripts/build_intro.sh BUILD JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 jobs=$2
programs=("$build/bin/intro" "$build/bin/intro-capture")

# The first thing newer than the older program: a file of the source tree, a folder whose
# entries changed (a file added or removed), or the configure's stamp. Tests, benchmarks,
# scripts and documents are no part of either program.
newer_than() {
  find . -mindepth 1 \( -path ./.git -o -path './build*' -o -path ./out -o -path ./tests -o -path ./bench \
    -o -path ./docs -o -path ./scripts -o -name '*.md' \) -prune -o -newer "$1" -print -quit
  find "$build/.make-cmake-flags" -newer "$1" -print -quit 2>/dev/null
}

up_to_date() {
  local p oldest=
  for p in "${programs[@]}"; do
    [ -x "$p" ] || return 1
    if [ -z "$oldest" ] || [ "$p" -ot "$oldest" ]; then oldest=$p; fi
  done
  [ -z "$(newer_than "$oldest")" ]
}

if ! up_to_date; then
  cmake --build "$build" -j "$jobs" --target intro intro-capture
  # Built, or found up to date by make: newer than all that was read, whatever changed (a file of
  # no part of the programs, a folder's listing), so that the next run skips the build.
  touch "${programs[@]}"
fi
