#!/bin/sh
# Renders the main window on the dashboard, on a topic page and on a model answer whose address
# is a placeholder, and the MCQ and SAQ pages (the SAQ notice open) in three themes at two font
# sizes, to PNG files for review:
#   tools/screenshots/mainwindow.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/mainwindow}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_mainwindow" --gtest_filter='MainWindowScreenshotsTest.*'
echo "Pictures in $out"
