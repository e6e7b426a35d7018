#!/usr/bin/env bash
# Time from process start to the first picture on the screen, and peak resident memory,
# of the real window program under Xvfb. Prints one line per run and a summary.
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${LETTRINO_BUILD:-$here/build}}
runs=${2:-5}
program=$build/lettrino
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb xdotool)" >&2; exit 1; }; done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cd "$here/assets" 2>/dev/null || cd "$work"
figures=()
for run in $(seq "$runs"); do
  # The launch time goes in; the program prints the time of its first shown frame from it.
  DISPLAY=$display LETTRINO_BENCH_FIRST_FRAME=$(date +%s%N) "$program" >/dev/null 2>"$work/err" &
  pid=$!
  for _ in $(seq 100); do grep -q "first frame" "$work/err" && break; sleep 0.05; done
  ms=$(sed -n 's/.*first frame \([0-9.-]*\) ms.*/\1/p' "$work/err")
  sleep 0.5  # let start-up settle before reading the peak
  hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || echo "?")
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
  window=$(sed -n "s/.*making the window took \([0-9.]*\) ms.*/\1/p" "$work/err")
  echo "run $run: first frame ${ms:-?} ms (of which SDL making the window ${window:-?} ms), peak resident ${hwm} KiB"
  figures+=("${ms:-0}")
done
printf '%s\n' "${figures[@]}" | sort -n | awk '{a[NR]=$1} END {printf "first frame: median %.1f ms, best %.1f ms (target < 100 ms)\n", a[int((NR+1)/2)], a[1]}'
