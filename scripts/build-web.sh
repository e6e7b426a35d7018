#!/usr/bin/env bash
# Builds Lettrino for web browsers: a static site (the page, the program as .js and .wasm, the
# letter set, the web app manifest and icon, the service worker for the offline copy) that
# any static web server can serve from any folder.
# Usage: scripts/build-web.sh [SITE_DIR]   (default: build-web/site)
#   LETTRINO_LETTERS=DIR   the letter set to ship (default: assets/en-US)
# Needs Debian's emscripten and a host C++ compiler (scripts/setup.sh installs both). The
# intermediate files go to SITE_DIR.work; the site is replaced whole at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
site=$(realpath -m "${1:-$here/build-web/site}")
work=$site.work
letters=$(realpath -m "${LETTRINO_LETTERS:-$here/assets/en-US}")
# Debian's emscripten runs its JavaScript tools with the node on PATH; a node that is not
# Debian's finds their modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

say() { echo "build-web: $*" >&2; }
command -v emcmake >/dev/null || { say "emscripten is missing: apt-get install emscripten"; exit 2; }
[ -f "$letters/a1.ico" ] || { say "no letter set in $letters"; exit 2; }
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
cmake --build "$work/wasm" -j4 --target lettrino-web

# The site, assembled beside the old one and then put in its place.
next=$site.new
rm -rf "$next"
mkdir -p "$next/letters" "$next/icons"
cp "$here"/web/index.html "$here"/web/lettrino.js "$here"/web/record.js "$here"/web/manifest.webmanifest "$next/"
cp "$work"/wasm/src/lettrino-web.js "$work"/wasm/src/lettrino-web.wasm "$next/"
for size in 64 128 256; do cp "$here/packaging/icons/lettrino-$size.png" "$next/icons/"; done
find "$letters" -maxdepth 1 -type f \( -name '*.ico' -o -name '*.bmp' -o -name '*.wav' \) -exec cp {} "$next/letters/" \;

python3 - "$next" "$here/web/sw.js" <<'EOF'
import hashlib, json, os, sys
site, template = sys.argv[1], sys.argv[2]
letters = sorted(os.listdir(os.path.join(site, "letters")))
total = os.path.getsize(os.path.join(site, "lettrino-web.wasm"))
total += sum(os.path.getsize(os.path.join(site, "letters", name)) for name in letters)
with open(os.path.join(site, "files.json"), "w") as f:
    json.dump({"wasm": "lettrino-web.wasm", "letters": "letters/", "files": letters, "total": total}, f)
# Every file of the site, for the offline copy; the version is a digest of all of them.
paths = sorted(os.path.relpath(os.path.join(d, n), site) for d, _, ns in os.walk(site) for n in ns)
digest = hashlib.sha256()
for path in paths:
    digest.update(path.encode() + b"\0")
    with open(os.path.join(site, path), "rb") as f:
        digest.update(f.read())
urls = ["./"] + paths
with open(template) as f:
    text = f.read()
text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(urls))
with open(os.path.join(site, "sw.js"), "w") as f:
    f.write(text)
EOF

rm -rf "$site"
mv "$next" "$site"
wasm_bytes=$(stat -c %s "$site/lettrino-web.wasm")
say "site in $site: $(du -sb "$site" | cut -f1) bytes in all, lettrino-web.wasm $wasm_bytes bytes"
