#!/bin/sh
# Renders the study-plan page (settings open, and a set plan with an event and the exam day)
# and its open date picker in three themes to PNG files for review:
#   tools/screenshots/studyplan.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/studyplan}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_planning" --gtest_filter='StudyPlanEndToEndTest.Screenshots*'
echo "Pictures in $out"
