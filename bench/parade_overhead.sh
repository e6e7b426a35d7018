#!/usr/bin/env bash
# The parade's own overhead beyond its sounds, with the real player: from launching the
# window program to the title prompt's first frame on the screen, less the summed lengths
# of the parade's 27 cues (a1 ... z1 and "and", read from the WAV headers with soxi).
# Two columns: a real sound server, as a desktop has one (a private PipeWire with
# WirePlumber and pipewire-pulse on a null sink, bench/sound_server.sh, started here and
# ended by PID; the player picks its driver itself), and SDL's dummy audio driver, which
# plays in real time without a device (it takes each sound's length, as a sound card does).
# Frame times come from the program's LETTRINO_BENCH_EVENTS notes; the title's frame is the
# last one before the screen goes quiet.
# Usage: bench/parade_overhead.sh [BUILD_DIR] [RUNS]   (RUNS per column, default 5)
build=$(cd "${1:-${LETTRINO_BUILD:-build}}" && pwd)
runs=${2:-5}
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_server.sh"
need_program lettrino
need_program plany
need_tools Xvfb xdotool xdpyinfo soxi awk
trap 'stop_sound_server; bench_cleanup' EXIT
echo "$(nproc) cores usable, load average $(cut -d' ' -f1-3 /proc/loadavg)"

cd "$bench_source/assets/en-US"
cues=(and.wav)
for letter in {a..z}; do cues+=("${letter}1.wav"); done
sound_s=$(soxi -D "${cues[@]}" | awk '{s += $1} END {printf "%.4f", s}')
echo "the parade's ${#cues[@]} cues last ${sound_s} s together"

# The player's own share: the same 27 cues played one after another without the program.
player_alone() { # prints the seconds beyond the sounds
  local start end cue
  start=$EPOCHREALTIME
  for cue in "${cues[@]}"; do "$build/plany" "$cue"; done
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" -v s="$sound_s" 'BEGIN {printf "%.3f", b - a - s}'
}

# One parade: prints "PERCENT SECONDS STARTUP" (overhead beyond the sounds, and launch to the
# first frame); a line for the reader on stderr.
parade() { # RUN
  local run=$1 log=$work/events-$1.log launched pid frames last now
  launched=$EPOCHREALTIME
  LETTRINO_BENCH_EVENTS=1 "$build/lettrino" >/dev/null 2>"$log" &
  pid=$!
  bench_pids+=("$pid")
  # The title waits for a key: the screen stays still once it shows. Quiet for 2 s after
  # at least 27 frames means it is there (cues are under 1.5 s apart).
  for _ in $(seq 600); do
    sleep 0.1
    frames=$(grep -c "^lettrino-bench: frame" "$log" || true)
    [ "$frames" -ge 27 ] || continue
    last=$(grep "^lettrino-bench: frame" "$log" | tail -1 | awk '{print $3}')
    now=$(date +%s%N)
    [ $((now - last)) -gt 2000000000 ] && break
  done
  xdotool key Escape  # ends the program at the prompt
  wait "$pid" 2>/dev/null || true
  grep -q "plany:" "$log" && { echo "the player failed:" >&2; grep "plany:" "$log" >&2; exit 1; }
  awk -v launched="${launched/./}" -v sound="$sound_s" -v run="$run" '
    $1 == "lettrino-bench:" && $2 == "frame" { if (!first) first = $3; last = $3; n++ }
    END {
      total = (last - launched * 1000) / 1e9
      startup = (first - launched * 1000) / 1e9
      printf "  run %d: %d frames; launch to title %.3f s (first frame after %.3f s): overhead %.3f s = %.2f%% of the sounds, %.2f%% after the first frame\n",
             run, n, total, startup, total - sound, 100 * (total - sound) / sound, 100 * (total - startup - sound) / sound > "/dev/stderr"
      printf "%.4f %.4f %.4f\n", 100 * (total - sound) / sound, total - sound, startup
    }' "$log"
}

column() { # NAME: runs the parades and prints the column's summary
  local name=$1 alone figures=() run
  alone=$(player_alone)
  echo "$name: the player alone, 27 cues in a row: ${alone} s beyond the sounds"
  for run in $(seq "$runs"); do figures+=("$(parade "$run")"); done
  printf '%s\n' "${figures[@]}" | sort -n | awk -v player="$alone" -v name="$name" '{p[NR] = $1; s[NR] = $2; u[NR] = $3} END {
    m = int((NR + 1) / 2)
    for (i = 1; i <= NR; i++) { if (i == 1 || u[i] < umin) umin = u[i]; if (i == 1 || u[i] > umax) umax = u[i] }
    printf "%s: parade overhead %.2f-%.2f%%, median %.2f%% (%.3f s beyond %d sounds; launch to first frame %.3f-%.3f s; the player alone %.3f s) (target <= 5%%)\n",
           name, p[1], p[NR], p[m], s[m], 27, umin, umax, player
  }'
}

start_xvfb
start_sound_server "$work/sound" || exit 1
( unset SDL_AUDIODRIVER; column "sound server (PipeWire, the player's own driver)" ) || exit 1
stop_sound_server
( export SDL_AUDIODRIVER=dummy; column "SDL's dummy driver" ) || exit 1
echo "load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
