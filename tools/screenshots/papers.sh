#!/bin/sh
# Renders the printed papers (the first pages of an MCQ paper, an SAQ paper and the answer
# booklet) and the test-statistics page (MCQ and SAQ reviews at the default and "Larger" font
# sizes, in three themes) on the shipped question bank to PNG files for review:
#   tools/screenshots/papers.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/papers}
mkdir -p "$out"
out=$(cd "$out" && pwd)
TARNWICK_SCREENSHOTS=$out QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_practice" --gtest_filter='PracticeScreenshotsTest.PapersAndTheStatisticsPage'
pdftoppm -r 60 -f 1 -l 8 -png "$out/papers-mcq.pdf" "$out/papers-mcq"
pdftoppm -r 60 -f 1 -l 4 -png "$out/papers-saq.pdf" "$out/papers-saq"
pdftoppm -r 60 -f 1 -l 4 -png "$out/papers-booklet.pdf" "$out/papers-booklet"
echo "Pictures in $out"
