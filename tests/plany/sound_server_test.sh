#!/usr/bin/env bash
# The player on a real sound server: a private PipeWire with WirePlumber and pipewire-pulse
# playing into a null sink, recorded from the sink's monitor. Every sample of the sound must
# reach the sink, in one run with no gap, on the driver the player picks itself (SDL's
# PulseAudio driver, served by pipewire-pulse). Skipped (77) when the sound server's
# programs are missing (scripts/setup.sh installs them).
# Usage: tests/plany/sound_server_test.sh PLANY
set -euo pipefail
plany=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl parec sox od; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
source "$here/bench/sound_server.sh"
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
sox -n -r 48000 -c 2 -b 16 -e signed-integer "$dir/square.wav" synth 0.3 square 200 vol 0.5

# Frames of a raw 16-bit stereo recording with a sample that is not 0: how many, and the span
# from the first to the last of them.
loud_frames() {
  od -An -v -t d2 -w4 "$1" | awk '
    $1 != 0 || $2 != 0 { if (!first) first = NR; last = NR; n++ }
    END { print n + 0, n ? last - first + 1 : 0 }'
}

rec=$dir/rec.raw
parec -d bench_sink.monitor --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 >"$rec" &
recorder=$!
# Recording once the monitor's silence arrives.
for _ in $(seq 500); do
  [ -s "$rec" ] && break
  sleep 0.01
done
[ -s "$rec" ] || { echo "FAILED: the recording did not start"; exit 1; }
env -u SDL_AUDIODRIVER "$plany" "$dir/square.wav"
sleep 0.3  # the recording catches up with the sink
kill "$recorder"
wait "$recorder" 2>/dev/null || true
recorder=""
read -r loud span < <(loud_frames "$rec")
if [ "$loud" -eq "$frames" ] && [ "$span" -eq "$frames" ]; then
  echo "ok: all $frames frames reached the sink in one run"
else
  echo "FAILED: $loud of $frames frames reached the sink, over $span frames"
  exit 1
fi
