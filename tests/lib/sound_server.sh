# shellcheck shell=bash
# A sound server of the tests' and benchmarks' own, as a desktop has one: PipeWire,
# WirePlumber and pipewire-pulse in a private runtime folder with a session bus of their
# own, playing into a null sink (which takes samples at the pace of a real device).
# start_sound_server sets XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and
# PULSE_SERVER for the programs started after it, stop_sound_server ends every process it
# started, by PID.
#
#   start_sound_server DIR     DIR: an empty folder of the caller's (removed by the caller)
#   stop_sound_server

sound_server_pids=()

start_sound_server() {
  local dir=$1 bus_pid bus_address
  for p in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
    command -v "$p" >/dev/null || { echo "sound server: $p is missing (scripts/setup.sh installs it)" >&2; return 1; }
  done
  mkdir -p "$dir/runtime" "$dir/config" "$dir/state"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
  # Its own session bus: WirePlumber talks to it, and no other session's services answer.
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
  sound_server_pids+=("$bus_pid")
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  pipewire >"$dir/pipewire.log" 2>&1 &
  sound_server_pids+=($!)
  wait_for_socket "$XDG_RUNTIME_DIR/pipewire-0" || { echo "sound server: pipewire did not start" >&2; return 1; }
  wireplumber >"$dir/wireplumber.log" 2>&1 &
  sound_server_pids+=($!)
  pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  sound_server_pids+=($!)
  wait_for_socket "$XDG_RUNTIME_DIR/pulse/native" || { echo "sound server: pipewire-pulse did not start" >&2; return 1; }
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  # Until WirePlumber has its defaults in place the pulse server refuses these ("Not
  # supported"): a few tries.
  retry pactl load-module module-null-sink sink_name=bench_sink >/dev/null || return 1
  retry pactl set-default-sink bench_sink || return 1
}

retry() {
  for _ in $(seq 50); do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  "$@"
}

wait_for_socket() {
  for _ in $(seq 200); do
    [ -S "$1" ] && return 0
    sleep 0.025
  done
  return 1
}

stop_sound_server() {
  local pid
  for pid in "${sound_server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sound_server_pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  sound_server_pids=()
}
