# shellcheck shell=bash
# Shared pieces of the window benchmarks: a private Xvfb, an optional window manager in it,
# the picture's place on the screen, and the way from start-up to the letter board. The X
# server, the player and the letter cells come from the shell library the tests share
# (tests/lib).
# Sourced by bench/*.sh after they set `build` (the build folder). BENCH_SCREEN sets the
# screen size (default 1920x1080, a common desktop: every frame is scaled by 2.25);
# BENCH_WM=1 runs a window manager in the X server (startup_bench.sh measures both ways).
set -euo pipefail

# shellcheck source=../tests/lib/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/xserver.sh"
# shellcheck source=../tests/lib/player.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/player.sh"
# shellcheck source=../tests/lib/processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/processes.sh"
# shellcheck source=../tests/lib/letter_bar.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/letter_bar.sh"

# shellcheck disable=SC2034 # read by the benchmarks: the checkout, for its assets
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
  [ -x "${build:?}/$1" ] || { echo "no $build/$1: build first" >&2; exit 1; }
}

# A display of our own, of BENCH_SCREEN's size, with the window manager when BENCH_WM=1.
start_xvfb() {
  start_x_server Xvfb "$screen_size" xvfb || exit 1
  bench_pids+=("$x_server_pid")
  if [ "${BENCH_WM:-0}" != 0 ]; then start_bench_window_manager || exit 1; fi
}

# The window manager in the X server, openbox, installed with apt-get when missing (the
# benchmark's own need; the program's set-up does not install it).
start_bench_window_manager() {
  if ! command -v openbox >/dev/null; then
    echo "installing openbox for the window-manager figure" >&2
    { apt-get install -y --no-install-recommends openbox || { apt-get update && apt-get install -y --no-install-recommends openbox; }; } >"$work/apt.log" 2>&1 ||
      { echo "openbox could not be installed (see $work/apt.log)" >&2; return 1; }
  fi
  start_window_manager || return 1
  bench_pids+=("$window_manager_pid")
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
# the parade wait in the queue, and a Space on the board does nothing). Unlike the end-to-end
# tests' reach_board, it starts nothing and needs no player log: it looks at the screen.
press_space_until_board() { # TIMEOUT_S
  local tries=$((${1:-120} * 2))
  for _ in $(seq "$tries"); do
    on_board && return 0
    xdotool key space
    sleep 0.5
  done
  echo "the board did not appear" >&2
  exit 1
}

# A copy of the program in a folder of its own with the fake player beside it, which ends at
# once, so lessons and the parade take no sound time.
silent_program() {
  program_beside_player "$build"
}
