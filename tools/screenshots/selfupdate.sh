#!/bin/sh
# Renders the program's update window with its notes, mid-download, with an error, ready to
# install, refusing an archive (and saying why), with a megabyte of notes on one line and in a
# copy that cannot install, and the check's dialogs for a server outage and for no connection,
# to PNG files for review:
#   tools/screenshots/selfupdate.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/selfupdate}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_network" --gtest_filter='TideWindowTest.Screenshots*'
echo "Pictures in $out"
