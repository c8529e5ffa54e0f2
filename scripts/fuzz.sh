#!/usr/bin/env bash
# Fuzzes the picture and the audio loader chains with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), FUZZ_SECONDS (default 300) per target, one target after the other.
#   FUZZ_SECONDS=60 bash scripts/fuzz.sh          both targets, a minute each
#   FUZZ_TARGETS=fuzz_ogg bash scripts/fuzz.sh    one target
# Build, seeds, corpora, logs and any crashing inputs live in build-fuzz/. The corpora grow
# from run to run. A finding stops nothing else; the script fails at the end if there was one.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
seconds=${FUZZ_SECONDS:-300}
targets=(${FUZZ_TARGETS:-fuzz_png fuzz_ogg})

# clang and its runtime libraries (libFuzzer, the sanitizers) are needed only here.
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}"
  source scripts/apt_lib.sh
  apt_get fuzz update -q
  apt_get fuzz install -y -q --no-install-recommends "${need[@]}"
fi

CC=clang CXX=clang++ cmake -S tests/fuzz -B "$out" >/dev/null
cmake --build "$out" -j 2 --target fuzz_png fuzz_ogg fuzz_seeds

# Seeds: generated files, the intro's own assets, and every kept regression input.
rm -rf "$out/seeds"
"$out/fuzz_seeds" "$out/seeds/png" "$out/seeds/ogg"
cp assets/*.png "$out/seeds/png/"
head -c 16384 assets/eggi2.ogg >"$out/seeds/ogg/eggi2_head.ogg"
cp tests/fixtures/fuzz/png/* "$out/seeds/png/" 2>/dev/null || true
cp tests/fixtures/fuzz/ogg/* "$out/seeds/ogg/" 2>/dev/null || true

mkdir -p "$out/logs" "$out/findings"
status=0
summary=()
for t in "${targets[@]}"; do
  kind=${t#fuzz_}
  mkdir -p "$out/corpus/$kind"
  case $kind in png) max_len=65536 ;; *) max_len=32768 ;; esac
  log="$out/logs/$t.log"
  echo "fuzz: $t for ${seconds}s (log $log)"
  before=$(ls "$out/findings" | wc -l)
  started=$SECONDS
  # Leaks are checked (but for the library leak named in scripts/lsan.supp); an allocation
  # above 512 MB from one input counts as a finding.
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/$t" "$out/corpus/$kind" "$out/seeds/$kind" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t-" >"$log" 2>&1 || status=1
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  after=$(ls "$out/findings" | wc -l)
  summary+=("$t: ${runs} executions in $((SECONDS - started))s, corpus $(ls "$out/corpus/$kind" | wc -l) files, $((after - before)) new findings")
done
printf 'fuzz: %s\n' "${summary[@]}"
if [ "$status" -ne 0 ]; then
  echo "fuzz: a target stopped on a finding; the input is in $out/findings/, the report in $out/logs/" >&2
fi
exit "$status"
