#!/bin/sh
# Renders every custom control in two themes to PNG files for review:
#   tools/screenshots/controls.sh [build folder] [output folder]
set -e
build=${1:-build-controls}
out=${2:-$build/screenshots/controls}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/tests_controls" --gtest_filter='ScreenshotsTest.*'
echo "Pictures in $out"
