#!/bin/sh
# The speed targets of start-up and the colour emoji in one run: the start-up
# runner (against colour fonts hidden, 10,000 favourites against 200, peak
# memory over a bare window, where its start-up goes step by step), then the
# main page and history window against colour fonts hidden.
# Usage: bench/speed_targets.sh [build folder] [start-up rounds] [emoji rounds]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/startup_runner" "${2:-15}"
echo
"$root/bench/emoji_cost.sh" "$build" "${3:-3}"
