#!/usr/bin/env bash
# CPU use of the real window program (with the real player beside it) under Xvfb, from
# /proc/PID/stat: idle on the letter board for 10 s, with its wake-ups a second (the
# voluntary context switches of all its threads: each is one sleep that ended), then while
# the pointer moves without pause for 10 s (one xdotool process moving it every 8 ms, as a
# 125 Hz mouse reports); also its peak resident memory, and how soon ESC ends the program
# on the idle board.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
seconds=${2:-10}
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdotool xdpyinfo import awk

start_xvfb
cd "$bench_source/assets/en-US"
"$build/lettrino" >/dev/null 2>"$work/stderr.log" &
pid=$!
bench_pids+=("$pid")
press_space_until_board 240
sleep 1

# Voluntary context switches of every thread of a process so far.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }

hz=$(getconf CLK_TCK)
t0=$(cpu_ticks $pid)
w0=$(wakeups $pid)
sleep "$seconds"
t1=$(cpu_ticks $pid)
w1=$(wakeups $pid)
awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v w=$((w1 - w0)) 'BEGIN {
  printf "idle on the board: %.2f%% of a core, %.1f wake-ups a second over %d s (targets < 1%%, <= 1)\n",
         100 * t / hz / s, w / s, s
}'

# A path over the whole picture, a few pixels a step, as one xdotool command.
moves=$((seconds * 125))
path=()
for i in $(seq "$moves"); do
  path+=(mousemove $((view_x + 20 + (i * 7) % (view_w - 40))) $((view_y + 20 + (i * 5) % (view_h - 40))) sleep 0.008)
done
t0=$(cpu_ticks $pid)
start=$EPOCHREALTIME
xdotool "${path[@]}"
end=$EPOCHREALTIME
t1=$(cpu_ticks $pid)
awk -v t=$((t1 - t0)) -v hz="$hz" -v m="$moves" -v a="$start" -v b="$end" 'BEGIN {
  s = b - a
  printf "pointer moving (%d moves in %.1f s, %.0f a second): %.2f%% of a core (target < 10%%)\n", m, s, m / s, 100 * t / hz / s
}'
echo "peak resident memory: $(awk '/VmHWM/ {print $2}' /proc/$pid/status) KiB (target < 20480 KiB)"

# The idle board still answers at once: ESC after a quiet second, to the program's end (the
# long sleep ends with the key's event, not at its timeout).
sleep 1.2
start=$EPOCHREALTIME
xdotool key Escape
while kill -0 $pid 2>/dev/null && [ "$(awk '{print $3}' /proc/$pid/stat 2>/dev/null)" != Z ]; do sleep 0.002; done
end=$EPOCHREALTIME
awk -v a="$start" -v b="$end" 'BEGIN {printf "ESC on the idle board to the end of the program: %.0f ms (the idle sleep lasts up to 1000 ms)\n", (b - a) * 1000}'
