#!/usr/bin/env bash
# Regenerates the three short sound effects of the bundle with SoX.
# The MP3 files are committed; the build never runs this script.
# Needs: sox libsox-fmt-mp3 (Debian packages).
#
# Usage: make-sounds.sh [resources-folder]   (default: ../../resources beside this script)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../../resources}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Mono 22.05 kHz, 16-bit intermediates; 32 kbit/s CBR MP3 keeps each file tiny.
rate=22050
fmt=(-r "$rate" -c 1 -b 16)
mp3=(-C 32)
# -R: fixed random seed for noise, pluck and dither, so every run gives the
# same bytes and regenerating does not churn the committed files.
sx() { sox -R "$@"; }

# Whip crack: a 40 ms burst of bright noise with a log decay, then a short
# room tail so it does not sound clipped off.
sx -n "${fmt[@]}" "$tmp/crack.wav" \
    synth 0.04 whitenoise fade l 0 0.04 0.038 highpass 1800 \
    pad 0.01 0.25 reverb 25 50 40 gain -n -2
sx "$tmp/crack.wav" "${mp3[@]}" "$out/Whip Crack.mp3" trim 0 0.30

# Cheer: a plucked C-major arpeggio climbing to C6, over a band of pink noise
# that swells and fades like a short "yay".
i=0
for step in C5:0 E5:0.11 G5:0.22 C6:0.33; do
    sx -n "${fmt[@]}" "$tmp/arp$i.wav" \
        synth 1.2 pluck "${step%%:*}" pad "${step#*:}" gain -n -6
    i=$((i + 1))
done
sx -n "${fmt[@]}" "$tmp/yay.wav" \
    synth 1.5 pinknoise bandpass 1100 600h tremolo 11 40 \
    fade q 0.2 1.5 0.7 gain -n -14
sx -m "$tmp/arp0.wav" "$tmp/arp1.wav" "$tmp/arp2.wav" "$tmp/arp3.wav" "$tmp/yay.wav" \
    "$tmp/cheer.wav" trim 0 1.5 fade q 0 1.5 0.4 gain -n -2
sx "$tmp/cheer.wav" "${mp3[@]}" "$out/1_person_cheering.mp3"

# Sad trombone: four notes a semitone apart going down, the last one held
# and wobbling. Sawtooth plus square through a low-pass gives the brassy buzz.
note() { # name length
    sx -n "${fmt[@]}" "$tmp/$1.wav" \
        synth "$2" sawtooth "$1" synth "$2" square mix "$1" \
        lowpass 900 lowpass 1400 fade t 0.06 "$2" 0.12 gain -n -8
}
note G3 0.5
note F#3 0.5
note F3 0.5
note E3 1.0
# Vibrato on the held note: alternate +/- 35 cents every 80 ms.
bends=""
for _ in $(seq 1 5); do bends="$bends 0,35,0.08 0,-35,0.08"; done
# shellcheck disable=SC2086
sx "$tmp/E3.wav" "$tmp/E3v.wav" bend -f 50 $bends
sx "$tmp/G3.wav" "$tmp/F#3.wav" "$tmp/F3.wav" "$tmp/E3v.wav" "$tmp/trombone.wav" \
    fade t 0 2.5 0.3 gain -n -2
sx "$tmp/trombone.wav" "${mp3[@]}" "$out/Sad_Trombone.mp3"

for f in "Whip Crack.mp3" "1_person_cheering.mp3" "Sad_Trombone.mp3"; do
    printf '%-24s %s s\n' "$f" "$(soxi -D "$out/$f")"
done
