#!/usr/bin/env bash
# Time from a mouse press on a letter to the lesson's first pixels on the screen, for the
# real window program under Xvfb. The program runs with LETTRINO_BENCH_EVENTS=1, which makes
# it note on stderr when it takes each button press from SDL and when each new frame has
# been pushed to the X server (SDL syncs with the server there, so the pixels are shown).
# A silent player beside a copy of the program makes every lesson end at once.
#
# Printed per click and as medians:
#   program: press taken from SDL -> lesson's first frame on the screen (the target's figure)
#   queued:  how long SDL held the press before the program's pump took it
#   xdotool: the script's clock just before starting `xdotool click` -> that frame; includes
#            starting xdotool and its connection to the server (measured alone, below)
# Usage: bench/press_to_pixels.sh [BUILD_DIR] [CLICKS]
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
clicks=${2:-20}
source "$(dirname "$0")/lib.sh"
need_program lettrino
need_tools Xvfb xdotool xdpyinfo import awk

start_xvfb
program=$(silent_program)
cd "$bench_source/assets/en-US"
LETTRINO_BENCH_EVENTS=1 "$program" >/dev/null 2>"$work/events.log" &
bench_pids+=($!)
press_space_until_board 60
sleep 0.5

# Over the middle of B's cell, then still for a moment.
xdotool mousemove "$(screen_x "$(letter_cell_x 2)")" "$(screen_y "$letter_cell_y")"
sleep 0.3
: >"$work/sent.log"
for i in $(seq "$clicks"); do
  sent=$EPOCHREALTIME
  xdotool click 1
  echo "${sent/./}" >>"$work/sent.log"  # microseconds since the epoch
  sleep 0.25                            # the lesson ends at once; let the loop go idle again
done
sleep 0.3

# xdotool's own cost of starting and reaching the server, for reading the third figure.
start_cost=$( (for _ in $(seq 10); do
  a=$EPOCHREALTIME
  xdotool getmouselocation >/dev/null
  b=$EPOCHREALTIME
  echo "${a/./} ${b/./}"
done) | awk '{print ($2 - $1) / 1000}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')

# events.log lines: "lettrino-bench: WHAT REALTIME_NS MONOTONIC_NS DETAIL".
awk -v sent_file="$work/sent.log" -v clicks="$clicks" -v start_cost="$start_cost" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
    return n % 2 ? a[(n+1)/2] : (a[n/2] + a[n/2+1]) / 2
  }
  BEGIN { while ((getline line < sent_file) > 0) sent[++ns] = line * 1000 }
  $1 != "lettrino-bench:" { next }
  $2 == "frame" && !waiting && n { frames[n]++ }
  $2 == "press" && $5 == "button=1" {
    waiting = 1; press_rt = $3; press_mono = $4
    split($6, q, "="); queued = q[2]
    next
  }
  $2 == "frame" && waiting {
    waiting = 0; n++; frames[n] = 1
    program[n] = ($4 - press_mono) / 1e6
    queue[n] = queued
    # The sent time that came last before this press.
    s = 0
    for (k = 1; k <= ns; k++) if (sent[k] <= press_rt) s = sent[k]
    xdo[n] = s ? ($3 - s) / 1e6 : -1
    printf "click %2d: program %.2f ms, queued %d ms, xdotool start to frame %.2f ms\n", n, program[n], queue[n], xdo[n]
  }
  END {
    if (n == 0) { print "no press was followed by a frame" > "/dev/stderr"; exit 1 }
    if (n < clicks) printf "(only %d of %d clicks were seen)\n", n, clicks
    # A lesson shows at least two new frames (the ring, then the picture): fewer means the
    # frame measured was something else.
    for (i = 1; i <= n; i++) if (frames[i] < 2) printf "(click %d showed only %d frame)\n", i, frames[i]
    for (i = 1; i <= n; i++) { p[i] = program[i]; if (program[i] > worst) worst = program[i] }
    med = median(p, n)
    printf "xdotool alone (start, connect, one round trip): %.2f ms median\n", start_cost
    printf "press to pixels: median %.2f ms, worst %.2f ms over %d clicks (target < 17 ms); from xdotool start median %.2f ms\n",
           med, worst, n, median(xdo, n)
  }' "$work/events.log"
