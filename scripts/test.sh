#!/usr/bin/env bash
# Runs every test twice: first the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan; any report stops that test, leaks included), then the
# Windows build's tests where it was built (build-windows: the unit tests under Wine, intro.exe's
# imports, intro.exe under Wine on Xvfb), then the normal build's suite, last, so that its summary
# closes the output; only that one holds the browser page's tests (tests/web: out/web in headless
# Chromium, skipped when no page is built unless INTRO_WEB_REQUIRED=1, as make test sets it).
# Fails if any of them failed.
set -euo pipefail
build=${1:-build}
windows=${2:-}
asan=build-asan
jobs=$(nproc)

cmake -S . -B "$asan" -DINTRO_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$jobs"
# Leaks inside the system's libraries that are not ours are listed, with reasons, in lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
asan_status=0
echo "test: the sanitized suite ($asan)"
ctest --test-dir "$asan" --output-on-failure -j "$jobs" || asan_status=$?
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

windows_status=0
if [ -n "$windows" ]; then
  echo "test: the Windows build's suite ($windows, under Wine)"
  ctest --test-dir "$windows" --output-on-failure -j "$jobs" || windows_status=$?
fi

echo "test: the normal suite ($build)"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
if [ "$asan_status" -ne 0 ]; then
  echo "test: the sanitized suite in $asan failed (see its report above)" >&2
  exit "$asan_status"
fi
if [ "$windows_status" -ne 0 ]; then
  echo "test: the Windows build's suite in $windows failed (see its report above)" >&2
  exit "$windows_status"
fi
exit "$status"
