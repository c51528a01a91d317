#!/bin/sh
# Renders an exam paper (SAQ and viva views), the paper analysis grid and the paper statistics
# window on the shipped question bank, at device pixel ratio 1 and 2, to PNG files for review:
#   tools/screenshots/papers-grid.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/papers-grid}
for ratio in 1 2; do
  mkdir -p "$out/ratio$ratio"
  TARNWICK_SCREENSHOTS=$(cd "$out/ratio$ratio" && pwd) QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio \
    QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
    "$build/bin/tests_pages" --gtest_filter='ExamPapersEndToEndTest.*'
done
echo "Pictures in $out"
