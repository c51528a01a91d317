#!/bin/sh
# Renders the content update's request window, its new-content notice (also with a quarter of a
# megabyte of notes on one line), the message of a full disk, its one dialog when
# offline, its notices for what the server sent that was refused (an edit that cannot be read, a
# link that is no web address, rows whose keys the bank already holds, an http:// address), the
# check of an edition whose server is a placeholder, and the download window (ready, with rows
# done, failed and in progress, its end, its message and, as on a desktop without a text viewer,
# the log of what could not be fetched) to PNG files for review:
#   tools/screenshots/updates.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/updates}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/tests_network" --gtest_filter='UpdateScreensTest.*'
echo "Pictures in $out"
