#!/bin/sh
# Renders the list pages (objectives, MCQs, SAQs, vivas, SAQs by pass rate) on the shipped
# question bank to PNG files for review:
#   tools/screenshots/listpages.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/listpages}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_pages" --gtest_filter='ListPagesTest.EveryListPage*'
echo "Pictures in $out"
