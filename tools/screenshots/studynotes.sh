#!/bin/sh
# Renders the study notes on the shipped question bank to PNG files for review: the note in
# two themes and two font sizes, and a text and a diagram cryptic-clue card:
#   tools/screenshots/studynotes.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/studynotes}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_pages" --gtest_filter='StudyNotesEndToEnd.Pictures*'
echo "Pictures in $out"
