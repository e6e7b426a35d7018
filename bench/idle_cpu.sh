#!/usr/bin/env bash
# CPU use of the real window program under Xvfb: idle on the letter board for 10 s, and
# while the pointer moves without pause for 5 s; also its peak resident memory.
# Usage: bench/idle_cpu.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${LETTRINO_BUILD:-$here/build}}
program=$build/lettrino
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
for tool in Xvfb xdotool import; do command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }; done

display=:$((90 + RANDOM % 100))
export DISPLAY=$display
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
pid=0
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cd "$here/assets" 2>/dev/null || cd "$work"
"$program" >/dev/null 2>&1 &
pid=$!

# The picture fills 1440 x 1080 from column 240 (scale 2.25). The board shows: the frame's
# left edge (picture 159, 200) lit, the picture area inside it (300, 200) black.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
on_board() { [ "$(pixel 598 450)" != "#000000" ] && [ "$(pixel 915 450)" = "#000000" ]; }
for _ in $(seq 240); do
  on_board && break
  xdotool key space  # past the title's key prompt
  sleep 0.5
done
on_board || { echo "the board did not appear" >&2; exit 1; }
sleep 1

ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep 10; t1=$(ticks)
awk -v t=$((t1 - t0)) -v hz=$hz 'BEGIN {printf "idle on the board: %.2f%% of a core over 10 s (target < 1%%)\n", 100 * t / hz / 10}'

moves=0
t0=$(ticks); end=$((SECONDS + 5))
while [ $SECONDS -lt $end ]; do
  xdotool mousemove $((300 + (moves * 7) % 1300)) $((100 + (moves * 5) % 900))
  moves=$((moves + 1))
done
t1=$(ticks)
awk -v t=$((t1 - t0)) -v hz=$hz -v m=$moves 'BEGIN {printf "pointer moving (%d moves in 5 s): %.2f%% of a core (target < 10%%)\n", m, 100 * t / hz / 5}'
echo "peak resident memory: $(awk '/VmHWM/ {print $2}' /proc/$pid/status) KiB (target < 20480 KiB)"
