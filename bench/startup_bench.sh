#!/usr/bin/env bash
# Time from launching the real window program to its first picture on the screen, and its
# peak resident memory, under Xvfb: first on the bare X server, then with a small window
# manager (openbox) running in it, as on every desktop. Without a window manager SDL waits
# about 100 ms for one to confirm the full-screen request, so both figures are printed.
# Prints one line per run and a summary per setting.
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
runs=${2:-5}
BENCH_WM=0  # both settings are measured below
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdotool xdpyinfo xprop awk

measure() { # LABEL
  local label=$1 figures=() run pid ms window hwm
  for run in $(seq "$runs"); do
    # The launch time goes in; the program prints the time of its first shown frame from it.
    LETTRINO_BENCH_FIRST_FRAME=$(date +%s%N) "$build/lettrino" >/dev/null 2>"$work/err" &
    pid=$!
    for _ in $(seq 100); do grep -q "first frame" "$work/err" && break; sleep 0.05; done
    ms=$(sed -n 's/.*first frame \([0-9.-]*\) ms.*/\1/p' "$work/err")
    window=$(sed -n 's/.*making the window took \([0-9.]*\) ms.*/\1/p' "$work/err")
    sleep 0.5  # let start-up settle before reading the peak
    hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || echo "?")
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null || true
    echo "$label, run $run: first frame ${ms:-?} ms (of which SDL making the window ${window:-?} ms), peak resident ${hwm} KiB"
    figures+=("${ms:-99999} ${window:-0} ${hwm}")
    sleep 0.2
  done
  printf '%s\n' "${figures[@]}" | sort -n | awk -v label="$label" '{f[NR] = $1; w[NR] = $2; if ($3 > h) h = $3} END {
    m = int((NR + 1) / 2)
    printf "first frame, %s: median %.1f ms (SDL making the window %.1f ms), best %.1f ms, peak resident %d KiB (targets < 100 ms, < 20480 KiB)\n",
           label, f[m], w[m], f[1], h
  }' | tee -a "$work/summary"
}

start_xvfb
cd "$bench_source/assets/en-US"
measure "bare Xvfb"
if start_window_manager; then
  measure "Xvfb with openbox"
fi
echo "---"
cat "$work/summary"
