#!/usr/bin/env bash
# Time and peak resident memory of lettrino-convert on the largest inputs a parent may have:
# a 108-megapixel phone photo (12000 x 9000 JPEG) made into a picture and an icon, and a
# 10-minute recording with one word in it made into a sound. GNU time reports the figures.
# Usage: bench/convert_memory.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
convert_exe=$build/lettrino-convert
[ -x "$convert_exe" ] || { echo "build lettrino-convert first ($convert_exe)" >&2; exit 1; }
for tool in cjpeg sox awk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/lettrino-convert-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Streamed row by row into the encoder, so making it takes little memory either.
LC_ALL=C awk 'BEGIN { printf "P6 12000 9000 255\n"; for (x = 0; x < 12000; x++) row = row sprintf("%c%c%c", 40 + x % 200, 90, 200 - x % 150);
             for (y = 0; y < 9000; y++) printf "%s", row }' | LC_ALL=C cjpeg -quality 90 >photo.jpg
sox -n -r 48000 -c 1 noise.wav synth 600 whitenoise vol 0.0017
sox -n -r 48000 -c 1 word.wav synth 0.4 sine 440 vol 0.25 pad 300 299.6
sox -m noise.wav word.wav long.wav

measure() {
  local what=$1
  shift
  /usr/bin/time -f "%e %M" -o figures "$convert_exe" --force "$@" >/dev/null
  read -r seconds kilobytes <figures
  printf '%-40s %6.2f s  %6d MB peak resident\n' "$what" "$seconds" $((kilobytes / 1024))
}
echo "lettrino-convert on $(nproc) cores:"
measure "picture from a 108 MP JPEG ($(($(stat -c %s photo.jpg) / 1048576)) MB)" picture photo.jpg "$work/out.bmp"
measure "icon from a 108 MP JPEG" icon photo.jpg "$work/out.ico"
measure "sound from a 10-minute 48 kHz WAV" sound long.wav "$work/out.wav"
