#!/usr/bin/env bash
# Installs what building and testing Lettrino needs (Debian 12), then configures and builds.
# Usage: scripts/setup.sh [--bench] [BUILD_DIR]   (default: build). Safe to run again.
# --bench also installs what the benchmarks alone need: the player's to date sounds at the
# sink, the pointer-motion one's peer (KLettres).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bench=0
if [ "${1:-}" = --bench ]; then
  bench=1
  shift
fi
build=${1:-$here/build}

packages=(
  build-essential cmake pkg-config         # the toolchain
  libsdl2-dev libx11-dev                   # the window and the sound player; Xlib for the window manager check
  libpulse-dev                             # the sound player's way to a sound server
  libpng-dev zlib1g-dev                    # frame dumps, the gzipped console font
  libvips-dev libsndfile1-dev              # lettrino-convert: reading images and recordings,
  libsamplerate0-dev libebur128-dev        #   resampling them and measuring their loudness
  console-setup-linux hershey-fonts-data   # the two fonts, converted at build time
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick # end-to-end tests in a real X server
  xserver-xephyr x11-xserver-utils openbox # a server that changes size (xrandr), a window manager
  sox                                      # sound checks in the tests
  ffmpeg flac vorbis-tools opus-tools lame # the converter's test inputs, from real encoders
  libimage-exiftool-perl libjpeg-turbo-progs # (exiftool: EXIF orientation; cjpeg: 108 MP JPEG)
  time                                     # peak memory in bench/convert_memory.sh
  desktop-file-utils appstream groff-base  # checks of the desktop entry, metainfo, man pages
  dpkg-dev python3                         # checks of the package's changelog and copyright file
  lintian devscripts                       # the package test: lintian, hardening-check
  clang libclang-rt-14-dev valgrind        # fuzzing, sanitizers and memcheck in the robustness run
  emscripten                               # the web site (scripts/build-web.sh)
  chromium chromium-driver                 # the web site's tests and benchmark in a real browser
  python3-selenium python3-pil             #   driving it, and reading its canvas
  pipewire pipewire-pulse wireplumber dbus # a private sound server with a null sink, for the
  pulseaudio-utils                         #   player's test and benchmarks (pactl, parec)
)
bench_packages=(
  libpipewire-0.3-dev                      # bench/sink_probe, which dates the sound at the sink
  klettres                                 # the peer beside which bench/pointer_motion.sh measures
)
if ((bench)); then packages+=("${bench_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
