#!/bin/sh
# Makes the application icons, lettrino-SIZE.png (the child's program, from the shipped
# 32 x 32 icon of the letter A) and lettrino-parents-SIZE.png (the parents' corner, from the
# letter P's) for 32, 64, 128 and 256 pixels: whole-number scales with nearest-neighbour
# sampling keep their pixels sharp, and the AND mask becomes the transparent background.
# Usage: packaging/icons/make-icons.sh   (needs ImageMagick)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for pair in lettrino:a1.ico lettrino-parents:p1.ico; do
  name=${pair%%:*}
  source_icon=$here/../../assets/en-US/${pair#*:}
  for size in 32 64 128 256; do
    convert "$source_icon" -filter point -scale "$((size * 100 / 32))%" \
      -strip -define png:exclude-chunks=date,time "$here/$name-$size.png"
  done
done
