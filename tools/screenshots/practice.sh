#!/bin/sh
# Renders the test set-up window for each kind of test and the running test pages on the
# shipped question bank to PNG files for review:
#   tools/screenshots/practice.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/practice}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_practice" --gtest_filter='PracticeScreenshotsTest.SetUpWindowsAndTestPages'
echo "Pictures in $out"
