#!/bin/sh
# Renders the three pictures near the top of README.md (the dashboard, the MCQ list page and a
# running MCQ test) with the screenshot scripts and writes them into docs/pictures/ (or the
# output folder given), each cut to a small palette by pngquant (Debian package "pngquant")
# where it is installed. Run it from the top of the repository:
#   tools/screenshots/readme.sh [build folder] [output folder]
set -e
build=${1:-build}
work=$build/screenshots/readme
out=${2:-docs/pictures}
rm -rf "$work"
mkdir -p "$work"
# The renderers' chatter goes to a log, shown only when one fails.
for script in "dashboard dashboard" "listpages lists" "practice practice"; do
  set -- $script
  sh "tools/screenshots/$1.sh" "$build" "$work/$2" > "$work/$1.log" 2>&1 || { tail -30 "$work/$1.log"; exit 1; }
done
mkdir -p "$out"
for pair in "dashboard/dashboard-1180-calm.png dashboard.png" "lists/page-mcqs.png mcq-list.png" \
            "practice/testpage-mcq.png mcq-test.png"; do
  set -- $pair
  if command -v pngquant > /dev/null; then
    # A picture pngquant cannot make smaller at that quality is kept as rendered.
    pngquant --force --skip-if-larger --speed 1 --quality 70-95 --output "$out/$2" "$work/$1" || cp "$work/$1" "$out/$2"
  else
    cp "$work/$1" "$out/$2"
  fi
done
echo "Pictures in $out"
