#!/bin/sh
# Renders the built LO, SAQ, MCQ, viva and study-note pages in two themes and two font sizes
# to PNG files for review:
#   tools/screenshots/pages.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/pages}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_html" --gtest_filter='PageScreenshotsTest.*'
echo "Pictures in $out"
