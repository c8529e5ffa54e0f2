#!/usr/bin/env bash
# Runs every test: the decoders, pixel buffers and the mixer under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the whole suite of the normal build under ctest (last, so
# its summary closes the output).
set -euo pipefail
build=${1:-build}
asan=build-asan
sanitized=(test_assets test_pixmap test_sound test_render2d test_image)
cmake -S . -B "$asan" -DINTRO_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$(nproc)" --target "${sanitized[@]}"
for t in "${sanitized[@]}"; do
  ASAN_OPTIONS=detect_leaks=1 "$asan/tests/$t" --gtest_brief=1
done

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
