#!/usr/bin/env bash
# Plays the intro on the display.
set -euo pipefail
build=${1:-build}
exec "./$build/bin/intro"
