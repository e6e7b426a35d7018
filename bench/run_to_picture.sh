#!/usr/bin/env bash
# Time from the run command (scripts/run.sh) to the program's first picture on the screen,
# on a checkout that is already built: what someone who types the command waits for. The
# command's start time goes in through LETTRINO_BENCH_FIRST_FRAME, which scripts/run.sh
# passes on to the program; the program prints the time of its first shown frame from it.
# Each run is ended with SIGTERM once its first frame is shown. Prints one line per run and
# the range (best, median, worst).
# Usage: bench/run_to_picture.sh [CHECKOUT] [RUNS]   (default: this checkout, 5 runs)
checkout=$(cd "${1:-$(dirname "$0")/..}" && pwd)
runs=${2:-5}
build=$checkout/build
source "$(dirname "$0")/lib.sh"
need_tools Xvfb xdpyinfo xdotool awk
[ -x "$checkout/scripts/run.sh" ] || { echo "no $checkout/scripts/run.sh" >&2; exit 1; }
echo "$(nproc) cores usable, load average $(cut -d' ' -f1-3 /proc/loadavg)"

start_xvfb
# One run first, so that the figures are those of a built tree whatever state it was in.
"$checkout/scripts/run.sh" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 6000); do
  [ -n "$(xdotool search --name '^Lettrino$' 2>/dev/null)" ] && break
  kill -0 "$first" 2>/dev/null || { echo "the run command failed:" >&2; tail -n 20 "$work/first.out" >&2; exit 1; }
  sleep 0.1
done
kill "$first" 2>/dev/null
wait "$first" 2>/dev/null || true

figures=()
for run in $(seq "$runs"); do
  err=$work/err.$run
  LETTRINO_BENCH_FIRST_FRAME=$(date +%s%N) "$checkout/scripts/run.sh" >"$work/out.$run" 2>"$err" &
  pid=$!
  for _ in $(seq 600); do grep -q "first frame" "$err" 2>/dev/null && break; sleep 0.05; done
  ms=$(sed -n 's/.*first frame \([0-9.-]*\) ms.*/\1/p' "$err")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  echo "run $run: command to first picture ${ms:-?} ms"
  figures+=("${ms:-99999}")
  sleep 0.2
done
printf '%s\n' "${figures[@]}" | sort -n | awk -v cores="$(nproc)" '{f[NR] = $1} END {
  printf "run command to first picture (%d runs, %d cores): %.0f-%.0f ms, median %.0f ms (target < 500 ms)\n",
         NR, cores, f[1], f[NR], f[int((NR + 1) / 2)]
}'
