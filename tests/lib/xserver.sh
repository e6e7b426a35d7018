# shellcheck shell=bash
# A private X server for the end-to-end tests and the window benchmarks, and a window
# manager in it. The caller sets `work` (a scratch folder for the server's log) and stops
# the processes it is given back.
# shellcheck disable=SC2154 # work: the caller's

# Starts KIND (Xvfb, or Xephyr nested in the current DISPLAY) with one WIDTHxHEIGHT screen,
# 24 bits deep: an 8-bit screen makes SDL's window surface fail. The server picks a free
# display number itself (-displayfd), so runs side by side never share or steal a server.
# -noreset: by default the server resets when its last client leaves, and a program that
# connects during that reset (right after the readiness check's own connection) is refused.
# Sets DISPLAY to it and x_server_pid to its process; NAME names its files in $work.
start_x_server() { # KIND WIDTHxHEIGHT NAME
  local kind=$1 size=$2 name=$3 n="" screen=()
  case $kind in
    Xvfb) screen=(-screen 0 "${size}x24") ;;
    Xephyr) screen=(-screen "${size}x24") ;;
    *) echo "start_x_server: unknown server $kind" >&2; return 1 ;;
  esac
  "$kind" -displayfd 3 "${screen[@]}" -nolisten tcp -noreset 3>"$work/$name.display" >"$work/$name.log" 2>&1 &
  x_server_pid=$!
  for _ in $(seq 200); do
    n=$(cat "$work/$name.display" 2>/dev/null || true)
    if [ -n "$n" ] && DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=:$n
      return 0
    fi
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "no X server ($kind) could be started: $(tail -n 3 "$work/$name.log")" >&2
  return 1
}

# A small window manager on DISPLAY, as every desktop has: openbox. Ready once it has
# announced itself on the root window. Sets window_manager_pid.
start_window_manager() {
  command -v openbox >/dev/null || { echo "no openbox (scripts/setup.sh installs it)" >&2; return 1; }
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  # shellcheck disable=SC2034 # for the caller to stop
  window_manager_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.05
  done
  echo "the window manager did not start: $(tail -n 3 "$work/wm.log")" >&2
  return 1
}
