#!/usr/bin/env bash
# Builds Lettrino for web browsers: a static site (the page, the program as .js and .wasm, the
# letter set, the web app manifest and icon, the service worker for the offline copy) that
# any static web server can serve from any folder.
# Usage: scripts/build-web.sh [SITE_DIR]   (default: build-web/site)
#   LETTRINO_LETTERS=DIR[:DIR...]   the letter sets to ship (default: every set under assets/)
# Needs Debian's emscripten, lame and a host C++ compiler (scripts/setup.sh installs them).
# The intermediate files go to SITE_DIR.work; the site is replaced whole at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
site=$(realpath -m "${1:-$here/build-web/site}")
work=$site.work
# Every folder of assets/ with a manifest is a set; a new one needs no change here.
sets=()
if [ -n "${LETTRINO_LETTERS:-}" ]; then
  IFS=: read -r -a chosen <<<"$LETTRINO_LETTERS"
  for dir in "${chosen[@]}"; do sets+=("$(realpath -m "$dir")"); done
else
  for manifest in "$here"/assets/*/manifest.tsv; do sets+=("$(dirname "$manifest")"); done
fi
# Debian's emscripten runs its JavaScript tools with the node on PATH; a node that is not
# Debian's finds their modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

say() { echo "build-web: $*" >&2; }
command -v emcmake >/dev/null || { say "emscripten is missing: apt-get install emscripten"; exit 2; }
command -v lame >/dev/null || { say "lame is missing: apt-get install lame"; exit 2; }
[ ${#sets[@]} -gt 0 ] || { say "no letter set"; exit 2; }
for dir in "${sets[@]}"; do
  if [ ! -f "$dir/a1.ico" ] || [ ! -f "$dir/manifest.tsv" ]; then say "no letter set in $dir"; exit 2; fi
done
mkdir -p "$work"

# The fonts become tables on the host, as in the native build (tools/fontgen).
fontgen=$work/fontgen
tables=$work/font_tables.cpp
bitmap_font=/usr/share/consolefonts/Lat15-VGA8.psf.gz
stroke_font=/usr/share/hershey-fonts/rowmans.jhf
if [ ! -x "$fontgen" ] || [ -n "$(find "$here/tools/fontgen" -newer "$fontgen" -name '*.cpp' -o -newer "$fontgen" -name '*.h')" ]; then
  c++ -std=c++20 -O2 -o "$fontgen" "$here"/tools/fontgen/*.cpp -lz
fi
if [ ! -f "$tables" ] || [ "$fontgen" -nt "$tables" ]; then
  "$fontgen" "$bitmap_font" "$stroke_font" "$tables.new"
  mv "$tables.new" "$tables"
fi

# The program half, unchanged, with the web backend. The hardening flags are the ELF
# executable's (stack clash, relro, PIE); WebAssembly has its own separate stack and memory.
emcmake cmake -S "$here" -B "$work/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel -DLETTRINO_HARDENING=OFF \
  -DLETTRINO_FONT_TABLES="$tables" >/dev/null
cmake --build "$work/wasm" -j4 --target lettrino-web lettrino-parents-web

# The converter's image and sound code as WebAssembly, with libsamplerate and libebur128 built
# from the sources of the Debian versions the desktop converter links. They are fetched once
# from Debian's archive (apt-get source, through a private list in the cache folder);
# without them the site is built without the converter.
deps=${LETTRINO_WASM_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/lettrino-web/deps}
fetch_deps() {
  local apt=$deps.apt options
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$deps"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
  options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${options[@]}" -qq update &&
    (cd "$apt" && apt-get "${options[@]}" -qq source --download-only libsamplerate0=0.2.2-3 libebur128=1.2.6-1) &&
    tar -C "$deps" -xzf "$apt/libsamplerate_0.2.2.orig.tar.gz" &&
    tar -C "$deps" -xzf "$apt/libebur128_1.2.6.orig.tar.gz"
}
convert_built=""
if [ -f "$deps/libsamplerate-0.2.2/src/samplerate.c" ] || fetch_deps >"$work/deps.log" 2>&1; then
  emcmake cmake -S "$here/web/convert" -B "$work/convert" -DCMAKE_BUILD_TYPE=Release \
    -DLETTRINO_SOURCE="$here" -DLETTRINO_WASM_DEPS="$deps" >/dev/null
  cmake --build "$work/convert" -j4 --target lettrino-convert-web
  convert_built=1
else
  say "no sources of libsamplerate and libebur128 (see $work/deps.log): the site has no converter"
fi

# The site, assembled beside the old one and then put in its place.
next=$site.new
rm -rf "$next"
mkdir -p "$next/letters" "$next/icons"
cp "$here"/web/{index.html,manifest.webmanifest} "$next/"
cp "$work"/wasm/src/lettrino-web.js "$work"/wasm/src/lettrino-web.wasm "$next/"
cp "$work"/wasm/src/lettrino-parents-web.js "$work"/wasm/src/lettrino-parents-web.wasm "$next/"
for size in 64 128 256; do cp "$here/packaging/icons/lettrino-$size.png" "$next/icons/"; done
[ -z "$convert_built" ] || { mkdir -p "$next/convert" && cp "$work"/convert/lettrino-convert-web.{js,wasm} "$next/convert/"; }
# The sets (each sound as MP3 or WAV by web/sound_encoding.tsv, packs gzipped), the page's scripts as one and the service worker.
python3 "$here/web/make_site.py" "$next" "$here/web/sw.js" "${sets[@]}"

rm -rf "$site"
mv "$next" "$site"
wasm_bytes=$(stat -c %s "$work/wasm/src/lettrino-web.wasm")
say "site in $site: $(du -sb "$site" | cut -f1) bytes in all, the program $wasm_bytes bytes"
