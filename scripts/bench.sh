#!/usr/bin/env bash
# Runs every benchmark of bench/ (never part of the tests), then our Ogg decode beside oggdec's.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
bash bench/ogg_decode_vs_oggdec.sh "$build"
