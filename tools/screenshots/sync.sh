#!/bin/sh
# Renders the Synchronisation page in its states (defaults, primary's file only, primary set
# up, secondary on, both on, switched off, a file missing, a file away with sync kept on, a partner
# on an older or a newer version), and the messages of a partner on an older version and of two
# stores found apart, to PNG files for review:
#   tools/screenshots/sync.sh [build folder] [output folder]
set -e
build=${1:-build}
out=${2:-$build/screenshots/sync}
mkdir -p "$out"
TARNWICK_SCREENSHOTS=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/tests_network" --gtest_filter='SyncPageTest.*:DigestTest.*:WriterRuleTest.*'
echo "Pictures in $out"
