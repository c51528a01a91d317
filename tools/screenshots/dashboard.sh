#!/bin/sh
# Renders the dashboard (an exam date and a few tasks set) in three themes at 1180x700, at
# a larger window and at font size "Larger" to PNG files for review:
#   tools/screenshots/dashboard.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/dashboard}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_planning" --gtest_filter='DashboardEndToEndTest.Screenshots*'
echo "Pictures in $out"
