#!/bin/sh
# Renders the My Resources and tutor's corner pages, filled with files and records by the
# end-to-end test on the shipped question bank, a collection name typed with markup, and the
# window of a slow copy, to PNG files for review:
#   tools/screenshots/organisers.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/organisers}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_planning" --gtest_filter='OrganisersEndToEndTest.*:TutorsCornerTest.NamesTheUserTyped*:MyResourcesTest.ALargeCopy*'
echo "Pictures in $out"
