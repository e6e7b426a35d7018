#!/usr/bin/env bash
# How often the real window program wakes while a sound cue plays: the first cue of the
# parade is given a player that plays for SECONDS + 2 s, and the program's context switches
# (voluntary and not, over all its threads, from /proc/PID/task/*/status) are counted for
# SECONDS in the middle of it. Each switch is one time the program slept and was woken,
# or was put aside. Also its CPU use over the same time.
# Usage: bench/cue_wakeups.sh [BUILD_DIR] [SECONDS]   (default 5 s; target <= 50 a second)
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
seconds=${2:-5}
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdpyinfo awk

# The fake player: the first cue plays for SECONDS + 2 s; once it has started, every
# other cue ends at once.
program=$(program_beside_player "$build")
set_player_delay $((seconds + 2))

switches() { # PID: context switches of all its threads so far
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'
}

start_xvfb
cd "$bench_source/assets/en-US"
"$program" >/dev/null 2>"$work/stderr.log" &
pid=$!
bench_pids+=("$pid")
# The first cue plays once its player has become its `sleep` (it has read its delay).
playing() {
  local player
  player=$(cut -d' ' -f1 "$work/players.log" 2>/dev/null | head -n 1)
  [ -n "$player" ] && [ "$(cat "/proc/$player/comm" 2>/dev/null)" = sleep ]
}
for _ in $(seq 400); do
  playing && break
  sleep 0.025
done
playing || { echo "the first cue never started" >&2; exit 1; }
set_player_delay 0
sleep 0.5  # past the cue's start: the picture is shown and the wait has begun

hz=$(getconf CLK_TCK)
s0=$(switches $pid)
t0=$(cpu_ticks $pid)
start=$EPOCHREALTIME
sleep "$seconds"
s1=$(switches $pid)
t1=$(cpu_ticks $pid)
end=$EPOCHREALTIME
awk -v n=$((s1 - s0)) -v t=$((t1 - t0)) -v hz="$hz" -v a="$start" -v b="$end" 'BEGIN {
  s = b - a
  printf "during a cue: %.1f wake-ups a second (%d in %.1f s; target <= 50), %.2f%% of a core\n", n / s, n, s, 100 * t / hz / s
}'
