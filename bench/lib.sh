# Shared pieces of the window benchmarks: a private Xvfb, an optional window manager in it,
# the picture's place on the screen, and the way from start-up to the letter board.
# Sourced by bench/*.sh after they set `build` (the build folder). BENCH_SCREEN sets the
# screen size (default 1920x1080, a common desktop: every frame is scaled by 2.25);
# BENCH_WM=1 runs a window manager in the X server (startup_bench.sh measures both ways).
set -euo pipefail

bench_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
screen_size=${BENCH_SCREEN:-1920x1080}
screen_w=${screen_size%x*}
screen_h=${screen_size#*x}
work=$(mktemp -d /tmp/lettrino-bench.XXXXXX)
bench_pids=()  # stopped at exit, last started first

bench_cleanup() {
  local i
  for ((i = ${#bench_pids[@]} - 1; i >= 0; i--)); do
    kill "${bench_pids[i]}" 2>/dev/null || true
    wait "${bench_pids[i]}" 2>/dev/null || true
  done
  if [ -z "${BENCH_KEEP:-}" ]; then rm -rf "$work"; else echo "kept $work" >&2; fi
}
trap bench_cleanup EXIT

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
  done
}

need_program() { # NAME: the build folder's executable
  [ -x "$build/$1" ] || { echo "no $build/$1: build first" >&2; exit 1; }
}

# A display of our own, 24 bits deep: an 8-bit screen makes SDL's window surface fail.
# Xvfb picks a free display number itself (-displayfd), so runs side by side never collide.
start_xvfb() {
  local n=""
  Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
  bench_pids+=($!)
  for _ in $(seq 200); do
    n=$(cat "$work/xvfb.display" 2>/dev/null || true)
    if [ -n "$n" ]; then
      export DISPLAY=:$n
      if xdpyinfo >/dev/null 2>&1; then
        [ "${BENCH_WM:-0}" = 0 ] || start_window_manager || exit 1
        return 0
      fi
    fi
    kill -0 "${bench_pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "no X server could be started" >&2
  exit 1
}

# A small window manager in the X server, as every desktop has: openbox, installed with
# apt-get when missing (the benchmark's own need; the program's set-up does not install it).
start_window_manager() {
  if ! command -v openbox >/dev/null; then
    echo "installing openbox for the window-manager figure" >&2
    { apt-get install -y --no-install-recommends openbox || { apt-get update && apt-get install -y --no-install-recommends openbox; }; } >"$work/apt.log" 2>&1 ||
      { echo "openbox could not be installed (see $work/apt.log)" >&2; return 1; }
  fi
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  bench_pids+=($!)
  # Ready once it has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.05
  done
  echo "the window manager did not start" >&2
  return 1
}

# The picture's place on the screen, as the window backend fits it: aspect kept, centred.
if ((screen_w * 480 <= screen_h * 640)); then
  view_w=$screen_w
  view_h=$((screen_w * 480 / 640))
else
  view_h=$screen_h
  view_w=$((screen_h * 640 / 480))
fi
view_x=$(((screen_w - view_w) / 2))
view_y=$(((screen_h - view_h) / 2))
screen_x() { echo $((view_x + ($1 * view_w + view_w / 2) / 640)); }  # middle of picture column $1
screen_y() { echo $((view_y + ($1 * view_h + view_h / 2) / 480)); }  # middle of picture row $1

pixel() { # picture column, row -> #RRGGBB on the screen
  import -window root -crop "1x1+$(screen_x "$1")+$(screen_y "$2")" -depth 8 txt:- 2>/dev/null |
    tail -1 | grep -o '#[0-9A-F]\{6\}'
}
# The board: the frame's left edge (column 159) lit, the picture area inside it black.
on_board() { [ "$(pixel 159 200)" != "#000000" ] && [ "$(pixel 300 200)" = "#000000" ]; }

# Presses Space until the board shows (the title's prompt waits for a key; keys typed during
# the parade wait in the queue, and a Space on the board does nothing).
reach_board() { # TIMEOUT_S
  local tries=$((${1:-120} * 2))
  for _ in $(seq "$tries"); do
    on_board && return 0
    xdotool key space
    sleep 0.5
  done
  echo "the board did not appear" >&2
  exit 1
}

# A copy of the program in a folder of its own with a silent player beside it that ends at
# once, so lessons and the parade take no sound time.
silent_program() {
  mkdir -p "$work/bin"
  cp "$build/lettrino" "$work/bin/lettrino"
  printf '#!/bin/sh\nexit 0\n' >"$work/bin/plany"
  chmod +x "$work/bin/plany"
  echo "$work/bin/lettrino"
}

# CPU ticks (user + system) of a process so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
