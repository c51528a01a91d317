#!/bin/sh
# Renders what the keyboard meets: a dashboard tile focused with Tab, and the small windows
# Escape closes (About, Tasks, Paper Statistics, the definition cards) to PNG files for review:
#   tools/screenshots/keyboard.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/keyboard}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_mainwindow" --gtest_filter='KeyboardTest.*'
echo "Pictures in $out"
