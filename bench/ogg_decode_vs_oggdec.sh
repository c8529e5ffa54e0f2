#!/usr/bin/env bash
# Our decode of the music track (bench_ogg_decode) beside oggdec decoding the same file to raw
# 16-bit little-endian PCM, on the same machine. Usage: bench/ogg_decode_vs_oggdec.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
track=assets/eggi2.ogg
bench="$build/bench/bench_ogg_decode"
runs=5

command -v oggdec >/dev/null || { echo "oggdec is missing (Debian package vorbis-tools)" >&2; exit 1; }
if [ ! -x "$bench" ]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" -j 2 --target bench_ogg_decode >/dev/null
fi

# Mean real time of one decode, in milliseconds.
csv=$("$bench" --benchmark_format=csv 2>/dev/null)
ours=$(awk -F, '/^"?BM_DecodeMusicTrack\/1\// { printf "%.1f", $3 }' <<<"$csv")
halves=$(awk -F, '/^"?BM_DecodeMusicTrack\/2\// { printf "%.1f", $3 }' <<<"$csv")

best=""
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  oggdec --quiet --raw --bits 16 --endianness 0 --sign 1 --output /dev/null "$track"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done

printf '%s (%s bytes)\n' "$track" "$(stat -c %s "$track")"
printf '  ours   (one pass into one sample, mean):    %8s ms\n' "$ours"
printf '  ours   (two halves on two threads, mean):  %8s ms\n' "$halves"
printf '  oggdec (raw PCM to /dev/null, best of %d): %8s ms\n' "$runs" "$best"
