#!/bin/sh
# Makes a program folder whose question bank is the benchmarks' ten-times bank, for timing
# the real window on it from outside (click and start runs beside a bare WebEngine program):
#   tools/bench/ten-times-program.sh [build folder] [output folder]
# The folder holds bin/tarnwick, its media module and a copy of Resources with the bank
# replaced; a first start in a fresh home copies that bank into the home as it copies the
# shipped one. Build the program and `cmake --build <build> --target tarnwick_qbank_scaled`
# first. A home for click runs: start the folder's program once in a fresh home and close it,
# then set "FirstOpenLO", "FirstOpenSAQ", "FirstOpenMCQ" and "FirstOpenViva" to "0" in the
# home's Tarnwick.pref, as a candidate who has read the lists' first notices has them.
set -e
build=${1:-build}
out=${2:-$build/ten-times}
bank="$build/bench-data/encryptDUZORQB-x10.db"
if [ ! -f "$bank" ]; then
  echo "No ten-times bank at $bank: cmake --build $build --target tarnwick_qbank_scaled" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out/bin"
cp "$build/bin/tarnwick" "$build/bin/libtarnwick_media.so" "$out/bin/"
cp -a "$build/Resources" "$out/Resources"
cp "$bank" "$out/Resources/Database/encryptDUZORQB.db"
echo "Program folder: $out (run $out/bin/tarnwick)"
