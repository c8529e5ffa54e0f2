#!/usr/bin/env bash
# The soak run (not part of the tests): the whole intro at the virtual clock, then SOAK_HOURS
# (default 2) hours of scene 5 with the driver that draws nothing, checking that memory stays
# flat and no state grows; then two runs across the wrap of the millisecond clock, checking that
# nothing crashes and no NaN or infinity reaches the drawing back end. Takes a few minutes.
set -euo pipefail
build=${1:-build}
cmake --build "$build" -j 2 --target soak
status=0
"$build/tools/soak/soak" --hours "${SOAK_HOURS:-2}" || status=1
"$build/tools/soak/soak" --wrap || status=1
exit "$status"
