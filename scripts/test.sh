#!/usr/bin/env bash
# Runs every test: the normal build under ctest, then the decoders and the mixer again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
build=${1:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

asan=build-asan
cmake -S . -B "$asan" -DINTRO_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$(nproc)" --target test_assets test_sound
for t in test_assets test_sound test_pixmap; do cmake --build "$asan" -j "$(nproc)" --target "$t" >/dev/null
  ASAN_OPTIONS=detect_leaks=1 "$asan/tests/$t" --gtest_brief=1
done
