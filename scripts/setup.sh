#!/usr/bin/env bash
# Installs what building and testing Lettrino needs (Debian 12), then configures and builds.
# Usage: scripts/setup.sh [--run | --bench] [BUILD_DIR]   (default: build). Safe to run again.
# --run:   only what building and running the program needs; a new build folder is
#          configured without the tests and benchmarks, and only the program and its
#          player are built (scripts/run.sh);
# --bench: also what the benchmarks alone need: the player's to date sounds at the sink,
#          the pointer-motion one's peer (KLettres), a clean root for the package footprint.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
mode=all
case ${1:-} in
  --run | --bench) mode=${1#--}; shift ;;
esac
build=${1:-$here/build}

# Building and running: the toolchain, the libraries, the two fonts.
run_packages=(
  build-essential cmake pkg-config         # the toolchain
  libsdl2-dev libx11-dev                   # the window and the sound player; Xlib for the window manager check
  libpulse-dev                             # the sound player's way to a sound server
  libpng-dev zlib1g-dev                    # frame dumps, the gzipped console font
  libvips-dev libsndfile1-dev              # lettrino-convert: reading images and recordings,
  libsamplerate0-dev libebur128-dev        #   resampling them and measuring their loudness
  libglib2.0-dev                           # the parents' corner: the desktop's file chooser over D-Bus (GDBus)
  console-setup-linux hershey-fonts-data   # the two fonts, converted at build time
)
# The tests, the robustness run, the web site and the benchmarks.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick # end-to-end tests in a real X server
  xserver-xephyr x11-xserver-utils openbox # a server that changes size (xrandr), a window manager
  sox                                      # sound checks in the tests
  ffmpeg flac vorbis-tools opus-tools lame # the converter's test inputs, from real encoders
  libimage-exiftool-perl libjpeg-turbo-progs # (exiftool: EXIF orientation; cjpeg: 108 MP JPEG)
  time                                     # peak memory in bench/convert_memory.sh
  shellcheck pyflakes3                     # the lint test over every shell and Python script
  strace                                   # the converter's test holds it mid-write to signal it there
  desktop-file-utils appstream groff-base  # checks of the desktop entry, metainfo, man pages
  dpkg-dev python3                         # checks of the package's changelog and copyright file
  lintian devscripts                       # the package test: lintian, hardening-check
  clang libclang-rt-14-dev valgrind        # fuzzing, sanitizers and memcheck in the robustness run
  emscripten                               # the web site (scripts/build-web.sh)
  chromium chromium-driver                 # the web site's tests and benchmark in a real browser
  python3-selenium python3-pil             #   driving it, and reading its canvas
  pipewire pipewire-pulse wireplumber dbus # a private sound server with a null sink, for the
  pulseaudio-utils                         #   player's test and benchmarks (pactl, parec)
  python3-gi                               # the fake file-chooser portal of the corner's end-to-end test
)
bench_packages=(
  libpipewire-0.3-dev                      # bench/sink_probe, which dates the sound at the sink
  debootstrap                              # bench/package_footprint.sh: a clean Debian 12 root
  klettres                                 # the peer beside which bench/pointer_motion.sh measures
)
packages=("${run_packages[@]}")
case $mode in
  all) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

# One query for all of them: those not reported installed are missing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF - 1) == "ok" {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = run ]; then
  # A folder configured before (by the test command, say) keeps its options.
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLETTRINO_TESTS=OFF -DLETTRINO_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target lettrino plany
else
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi
