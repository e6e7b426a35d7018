#!/usr/bin/env bash
# What moving the pointer costs: the window program on its letter board, and beside it in
# the same X server the peer KLettres (Debian's klettres; scripts/setup.sh --bench installs
# it), each while one xdotool process moves the pointer over its window every 8 ms (as a
# 125 Hz mouse reports) for SECONDS. For each: the share of a core it used (user and system
# time of all its threads, from /proc/PID/stat) and its wake-ups a second (the voluntary
# context switches of all its threads: each is one sleep that ended), then Lettrino's
# figures as a ratio of the peer's. Run on a bare X server and with openbox.
# Usage: bench/pointer_motion.sh [BUILD_DIR] [SECONDS]    (BENCH_SCREEN, default 1280x1024)
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
seconds=${2:-10}
export BENCH_SCREEN=${BENCH_SCREEN:-1280x1024}

# Each X server set-up in a run of its own, so each has its own server and clean-up.
if [ -z "${POINTER_MOTION_ONE:-}" ]; then
  for wm in 0 1; do
    POINTER_MOTION_ONE=1 BENCH_WM=$wm "$0" "$build" "$seconds" || exit 1
  done
  exit 0
fi

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdotool xdpyinfo xprop import awk klettres
start_xvfb

hz=$(getconf CLK_TCK)
# Voluntary context switches of every thread of a process so far.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }

# Moves the pointer over the rectangle every 8 ms for the run's seconds, one xdotool command,
# and prints "CPU% WAKEUPS_A_SECOND MOVES_A_SECOND" for the process.
measure() { # PID LEFT TOP WIDTH HEIGHT
  local pid=$1 left=$2 top=$3 width=$4 height=$5 moves=$((seconds * 125)) path=() i t0 w0 t1 w1 start end
  for i in $(seq "$moves"); do
    path+=(mousemove $((left + 20 + (i * 7) % (width - 40))) $((top + 20 + (i * 5) % (height - 40))) sleep 0.008)
  done
  xdotool mousemove $((left + width / 2)) $((top + height / 2))
  sleep 1
  t0=$(cpu_ticks "$pid")
  w0=$(wakeups "$pid")
  start=$EPOCHREALTIME
  xdotool "${path[@]}"
  end=$EPOCHREALTIME
  t1=$(cpu_ticks "$pid")
  w1=$(wakeups "$pid")
  awk -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v hz="$hz" -v m="$moves" -v a="$start" -v b="$end" \
    'BEGIN {s = b - a; printf "%.2f %.0f %.0f\n", 100 * t / hz / s, w / s, m / s}'
}

setting=$([ "${BENCH_WM:-0}" = 0 ] && echo "bare X server" || echo "openbox")

# Lettrino on its board, with a silent player so the parade passes quickly.
program=$(silent_program)
cd "$bench_source/assets/en-US" || exit 1
"$program" >/dev/null 2>"$work/lettrino.log" &
lettrino_pid=$!
bench_pids+=("$lettrino_pid")
reach_board 240
read -r l_cpu l_wake l_moves < <(measure $lettrino_pid "$view_x" "$view_y" "$view_w" "$view_h")
kill $lettrino_pid
wait $lettrino_pid 2>/dev/null || true

# KLettres in its own window, once that window is there and it has settled.
klettres >"$work/klettres.log" 2>&1 &
klettres_pid=$!
bench_pids+=("$klettres_pid")
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --class klettres 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "KLettres did not show its window" >&2; exit 1; }
sleep 3
read -r k_left k_top k_width k_height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '{v[$1] = $2} END {print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}')
read -r k_cpu k_wake k_moves < <(measure $klettres_pid "$k_left" "$k_top" "$k_width" "$k_height")

echo "pointer moving for ${seconds} s on a ${BENCH_SCREEN} screen, ${setting}:"
printf '  Lettrino  %5.2f%% of a core, %4d wake-ups a second (%d moves a second)\n' "$l_cpu" "$l_wake" "$l_moves"
printf '  KLettres  %5.2f%% of a core, %4d wake-ups a second (%d moves a second)\n' "$k_cpu" "$k_wake" "$k_moves"
awk -v lc="$l_cpu" -v kc="$k_cpu" -v lw="$l_wake" -v kw="$k_wake" 'BEGIN {
  printf "  Lettrino / KLettres: CPU %s, wake-ups %s\n", (kc > 0 ? sprintf("%.2f", lc / kc) : "n/a"),
         (kw > 0 ? sprintf("%.2f", lw / kw) : "n/a")
}'
