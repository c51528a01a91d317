#!/bin/sh
# Renders the global search's hit list on the shipped question bank (Classic and Firewood
# themes, a search without hits, one with MCQ hits only and one scrolled to its MCQs) to PNG
# files for review:
#   tools/screenshots/search.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/search}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_pages" --gtest_filter='GlobalSearchPageTest.TheHitList*:GlobalSearchPageTest.TheSelectedSegment*'
echo "Pictures in $out"
