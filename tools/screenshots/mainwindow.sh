#!/bin/sh
# Renders the main window on the dashboard and on a topic page to PNG files for review:
#   tools/screenshots/mainwindow.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/mainwindow}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/tests_mainwindow" --gtest_filter='MainWindowScreenshotsTest.*'
echo "Pictures in $out"
