#!/usr/bin/env bash
# Time from launching the real window program to its first picture on the screen, and its
# peak resident memory, under Xvfb: first on the bare X server, then with a small window
# manager (openbox) running in it, as on every desktop. Without a window manager the window
# covers the screen by itself (nobody would answer a full-screen request); with one, full
# screen is asked of it. Prints one line per run and per setting the range over the runs
# (best, median, worst) with the machine's core count.
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
runs=${2:-5}
BENCH_WM=0  # both settings are measured below
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdotool xdpyinfo xprop awk

measure() { # LABEL
  local label=$1 figures=() run pid ms window hwm err
  for run in $(seq "$runs"); do
    # A file of its own per run: the background start creates it, and a shared one could
    # still hold the previous run's line when it is first read.
    err=$work/err.$label.$run
    # The launch time goes in; the program prints the time of its first shown frame from it.
    LETTRINO_BENCH_FIRST_FRAME=$(date +%s%N) "$build/lettrino" >/dev/null 2>"$err" &
    pid=$!
    for _ in $(seq 100); do grep -q "first frame" "$err" && break; sleep 0.05; done
    ms=$(sed -n 's/.*first frame \([0-9.-]*\) ms.*/\1/p' "$err")
    window=$(sed -n 's/.*the window was made at \([0-9.-]*\) ms.*/\1/p' "$err")
    sleep 0.5  # let start-up settle before reading the peak
    hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status 2>/dev/null || echo "?")
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null || true
    echo "$label, run $run: first frame ${ms:-?} ms (window made at ${window:-?} ms), peak resident ${hwm} KiB"
    figures+=("${ms:-99999} ${window:-0} ${hwm}")
    sleep 0.2
  done
  printf '%s\n' "${figures[@]}" | sort -n | awk -v label="$label" -v cores="$(nproc)" '{f[NR] = $1; w[NR] = $2; if ($3 > h) h = $3} END {
    m = int((NR + 1) / 2)
    printf "first frame, %s (%d runs, %d cores): %.1f-%.1f ms, median %.1f ms (window made at %.1f ms), peak resident %d KiB (targets: bare <= 50 ms, < 20480 KiB)\n",
           label, NR, cores, f[1], f[NR], f[m], w[m], h
  }' | tee -a "$work/summary"
}

start_xvfb
cd "$bench_source/assets/en-US"
measure "bare Xvfb"
if start_bench_window_manager; then
  measure "Xvfb with openbox"
fi
echo "---"
cat "$work/summary"
