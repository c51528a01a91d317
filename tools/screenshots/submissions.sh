#!/bin/sh
# Renders the MCQ correction window and the SAQ model-answer window (as opened, filled in while
# the server is contacted, and with an error, offline, refused-link or file-too-large message
# over them) to PNG files for review:
#   tools/screenshots/submissions.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/submissions}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/tests_network" --gtest_filter='SubmissionScreensTest.*'
echo "Pictures in $out"
