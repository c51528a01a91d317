#!/bin/sh
# Renders the bug report window, the notes shown where no mail program or browser opens an
# address, the procrastination tab, the games page with the game running, the hidden animation
# mid-rain and each About page (the credits also with a work's details open) to PNG files for
# review:
#   tools/screenshots/diversions.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/diversions}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_diversions" \
  --gtest_filter='DiversionScreenshotsTest.*:GamesEndToEndTest.TheTabStarts*:MatrixTest.Screenshot*:BugReportWindowTest.WithoutAMailProgram*'
echo "Pictures in $out"
