#!/usr/bin/env bash
# The player on a real sound server: a private PipeWire with WirePlumber and pipewire-pulse
# playing into a null sink, recorded from the sink's monitor. Every sample of the sound must
# reach the sink, in one run with no gap:
#   - on the player's own way there (libpulse, to pipewire-pulse), for 16- and 8-bit sound,
#     without SDL ever being loaded, and for a mono cue, heard on both channels;
#   - on SDL's PulseAudio driver, named in SDL_AUDIODRIVER;
#   - when no pulse server answers: the player falls back to SDL, whose own order finds
#     PipeWire's socket (there, the sound must arrive; SDL's PipeWire driver may leave a gap
#     on a loaded machine, so only that is checked).
# And the player never outlasts its sound by more than a second, whatever the server does: a
# server stopped (SIGSTOP) in the middle of a cue or before it, on the player's own way and on
# SDL's PulseAudio driver.
# Skipped (77) when the sound server's programs are missing (scripts/setup.sh installs them).
# Usage: tests/plany/sound_server_test.sh PLANY
set -euo pipefail
plany=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl parec sox od; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
source "$here/tests/lib/sound_server.sh"
dir=$(mktemp -d /tmp/plany-sound-server.XXXXXX)
recorder=""
finish() {
  [ -z "$recorder" ] || kill "$recorder" 2>/dev/null || true
  stop_sound_server
  rm -rf "$dir"
}
trap finish EXIT
start_sound_server "$dir/server"

# 0.3 s of a square wave: no sample is silence, so the recording's loud frames are the sound's.
frames=14400
sox -n -r 48000 -c 2 -b 16 -e signed-integer "$dir/s16.wav" synth 0.3 square 200 vol 0.5
sox -n -r 48000 -c 2 -b 8 -e unsigned-integer "$dir/u8.wav" synth 0.3 square 200 vol 0.5
# A shipped cue's format: mono at 22,050 Hz, which the server resamples to the sink's 48 kHz
# (so its frames are not counted exactly; its end must not stay in the resampler) and must
# play on both channels.
sox -n -r 22050 -c 1 -b 16 -e signed-integer "$dir/cue.wav" synth 0.3 square 200 vol 0.5

# Frames of a raw 16-bit stereo recording with a sample that is not 0: how many, and the span
# from the first to the last of them.
loud_frames() {
  od -An -v -t d2 -w4 "$1" | awk '
    $1 != 0 || $2 != 0 { if (!first) first = NR; last = NR; n++ }
    END { print n + 0, n ? last - first + 1 : 0 }'
}

# Frames of the recording whose left and whose right sample is not 0.
channel_frames() {
  od -An -v -t d2 -w4 "$1" | awk '$1 != 0 { l++ } $2 != 0 { r++ } END { print l + 0, r + 0 }'
}

failures=0
# check NAME WAV EXACT ENV...: plays WAV with the environment changes ENV (env's own words)
# while the sink's monitor is recorded. EXACT=1: every frame in one run; 2: at least as many
# loud frames as the sound has (resampled: the filter rings a little on either side); 0: some.
# The dynamic loader logs every library the player loads (LD_DEBUG=files) into $dir/ld.PID.
check() {
  local name=$1 wav=$2 exact=$3 rec=$dir/rec.raw player loud span left right
  shift 3
  parec -d bench_sink.monitor --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 >"$rec" &
  recorder=$!
  # Recording once the monitor's silence arrives.
  for _ in $(seq 500); do
    [ -s "$rec" ] && break
    sleep 0.01
  done
  [ -s "$rec" ] || { echo "FAILED: the recording did not start"; exit 1; }
  rm -f "$dir"/ld.*
  env -u SDL_AUDIODRIVER LD_DEBUG=files LD_DEBUG_OUTPUT="$dir/ld" "$@" "$plany" "$wav" &
  player=$!
  local status=0
  wait "$player" || status=$?
  sleep 0.3  # the recording catches up with the sink
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  recorder=""
  read -r loud span < <(loud_frames "$rec")
  read -r left right < <(channel_frames "$rec")
  if [ "$status" -ne 0 ]; then
    echo "FAILED ($name): the player exited with $status"
    failures=$((failures + 1))
  elif [ "$exact" = 1 ] && { [ "$loud" -ne "$frames" ] || [ "$span" -ne "$frames" ]; }; then
    echo "FAILED ($name): $loud of $frames frames reached the sink, over $span frames"
    failures=$((failures + 1))
  elif [ "$exact" = 2 ] && [ "$loud" -lt "$frames" ]; then
    echo "FAILED ($name): $loud loud frames reached the sink, fewer than the sound's $frames (over $span frames)"
    failures=$((failures + 1))
  elif [ "$loud" -eq 0 ]; then
    echo "FAILED ($name): no sound reached the sink"
    failures=$((failures + 1))
  elif [ "$left" -lt $((loud * 9 / 10)) ] || [ "$right" -lt $((loud * 9 / 10)) ]; then
    echo "FAILED ($name): of $loud loud frames, $left are loud on the left and $right on the right"
    failures=$((failures + 1))
  else
    echo "ok ($name): $loud of $frames frames reached the sink, over $span frames"
  fi
}

# The libraries the last player loaded: "pulse", "sdl", both or neither.
libraries() {
  local found=""
  grep -qs 'file=libpulse\.so' "$dir"/ld.* && found+="pulse"
  grep -qs 'file=libSDL2' "$dir"/ld.* && found+="sdl"
  echo "${found:-neither}"
}

check "libpulse, 16-bit" "$dir/s16.wav" 1
case $(libraries) in
  pulse) ;;
  *) echo "FAILED (libpulse, 16-bit): loaded $(libraries), not libpulse alone"
     failures=$((failures + 1)) ;;
esac
check "libpulse, 8-bit" "$dir/u8.wav" 1
check "libpulse, mono at 22,050 Hz" "$dir/cue.wav" 2
check "SDL's PulseAudio driver" "$dir/s16.wav" 1 SDL_AUDIODRIVER=pulseaudio
check "no pulse server: SDL's own order" "$dir/s16.wav" 0 PULSE_SERVER="unix:$dir/no-server"
case $(libraries) in
  *sdl) ;;
  *) echo "FAILED (no pulse server): SDL was not loaded"
     failures=$((failures + 1)) ;;
esac

# The server's process of that name (pipewire-pulse, pipewire), among those started here.
server_pid() {
  local pid
  # shellcheck disable=SC2154  # set by bench/sound_server.sh
  for pid in "${sound_server_pids[@]}"; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] && { echo "$pid"; return; }
  done
}

# frozen NAME PROCESS AFTER ENV...: plays the 1 s sound and stops PROCESS (SIGSTOP) AFTER
# seconds into it (0: before it starts); the player must have ended within its sound's length
# and a second (its own clock, from its start), with a failure status and one line that says
# so. The measure from here adds starting the process (loading its libraries, SDL's among
# them) and reaping it, which on a loaded machine (twenty of these tests on two busy cores)
# took up to 0.75 s: that much is allowed. A player that waits for the server took 2 s or more
# longer than its sound, or for ever. The process goes on (SIGCONT) afterwards.
sox -n -r 48000 -c 2 -b 16 -e signed-integer "$dir/one.wav" synth 1.0 square 200 vol 0.5
restarts=0
frozen() {
  local name=$1 process=$2 after=$3 pid player guard status=0 start elapsed_ms killed=""
  shift 3
  pid=$(server_pid "$process")
  # Debian 12's pipewire-pulse may crash once its graph was stopped and went on (measured:
  # a segmentation fault 1 run in 20 on a loaded machine): a fresh server then.
  if [ -z "$pid" ]; then
    stop_sound_server
    restarts=$((restarts + 1))
    start_sound_server "$dir/server.$restarts"
    pid=$(server_pid "$process")
    [ -n "$pid" ] || { echo "FAILED ($name): no $process among the sound server's processes"; exit 1; }
  fi
  [ "$after" = 0 ] && kill -STOP "$pid"
  start=$(date +%s%N)
  env -u SDL_AUDIODRIVER "$@" "$plany" "$dir/one.wav" 2>"$dir/frozen.err" &
  player=$!
  if [ "$after" != 0 ]; then
    sleep "$after"
    kill -STOP "$pid"
  fi
  # A player that never ends is stopped after 10 s, so that the test itself ends.
  (sleep 10 && kill -KILL "$player" 2>/dev/null && touch "$dir/killed") &
  guard=$!
  wait "$player" || status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  kill "$guard" 2>/dev/null || true
  wait "$guard" 2>/dev/null || true
  [ -e "$dir/killed" ] && killed=1
  rm -f "$dir/killed"
  kill -CONT "$pid"
  if [ -n "$killed" ]; then
    echo "FAILED ($name): the player was still running after 10 s"
    failures=$((failures + 1))
  elif [ "$elapsed_ms" -gt 2750 ]; then
    echo "FAILED ($name): the player took $elapsed_ms ms for a 1000 ms sound"
    failures=$((failures + 1))
  elif [ "$status" -eq 0 ] || [ "$(wc -l <"$dir/frozen.err")" -ne 1 ] || ! grep -q '^plany: ' "$dir/frozen.err"; then
    echo "FAILED ($name): status $status, and on stderr: $(cat "$dir/frozen.err")"
    failures=$((failures + 1))
  else
    echo "ok ($name): ended after $elapsed_ms ms with status $status: $(cat "$dir/frozen.err")"
  fi
}

frozen "pipewire-pulse stopped mid-cue" pipewire-pulse 0.3
frozen "pipewire stopped mid-cue" pipewire 0.3
frozen "pipewire-pulse stopped before the cue" pipewire-pulse 0
frozen "SDL's PulseAudio driver, pipewire-pulse stopped before the cue" pipewire-pulse 0 SDL_AUDIODRIVER=pulseaudio
frozen "SDL's PulseAudio driver, pipewire-pulse stopped mid-cue" pipewire-pulse 0.3 SDL_AUDIODRIVER=pulseaudio
[ "$failures" -eq 0 ]
