#!/bin/sh
# Makes the application icon, lettrino-SIZE.png for 32, 64, 128 and 256 pixels, from the
# shipped 32 x 32 icon of the letter A: whole-number scales with nearest-neighbour
# sampling keep its pixels sharp, and its AND mask becomes the transparent background.
# Usage: packaging/icons/make-icons.sh   (needs ImageMagick)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_icon=$here/../../assets/en-US/a1.ico
for size in 32 64 128 256; do
  convert "$source_icon" -filter point -scale "$((size * 100 / 32))%" \
    -strip -define png:exclude-chunks=date,time "$here/lettrino-$size.png"
done
