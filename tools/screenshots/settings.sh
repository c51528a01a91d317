#!/bin/sh
# Renders every tab of the Account Settings page in the Classic and Firewood themes at
# 1180 x 700, a Reset row pointed at by its label and the page after Reset Preferences to PNG
# files for review:
#   tools/screenshots/settings.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/settings}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  "$build/bin/tests_themes" --gtest_filter='AccountSettingsEndToEndTest.EveryTabInTwoThemes'
echo "Pictures in $out"
