# shellcheck shell=bash
# Shared pieces of the end-to-end tests: a private X server, the real program started in a
# folder of its own with a logging player beside it, input through xdotool, screenshots
# compared with what the headless build draws for the same input. The X server, the player
# and the letter cells come from the shell library the benchmarks share (tests/lib).
# Sourced by test_*.sh; LETTRINO_BUILD names the build folder, LETTRINO_SOURCE the checkout.
# E2E_KEEP=1 keeps the scratch folder for a look afterwards.
set -euo pipefail

# shellcheck source=../lib/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/xserver.sh"
# shellcheck source=../lib/player.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/player.sh"
# shellcheck source=../lib/processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/processes.sh"
# shellcheck source=../lib/letter_bar.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/letter_bar.sh"

build=${LETTRINO_BUILD:?LETTRINO_BUILD names the build folder}
source_dir=${LETTRINO_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
test_name=$(basename "$0" .sh)
test_name=${test_name#test_}
# Screenshots of every stage, kept for CI: the build folder's e2e-artifacts/NAME/.
artifacts=$build/e2e-artifacts/$test_name
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lettrino-e2e.XXXXXX)
xvfb_pid=""
app_pid=""
# shellcheck disable=SC2034 # read by the tests after expect_exit
exit_ms=""

# Players still running at the end would outlive the test: stop them, then the program
# and the X server. A logged pid is only ours while that process still runs in the run's
# folder (pids are reused). The logs go beside the screenshots.
cleanup() {
  local pid folder
  # A test's own undo (e.g. removing a package it installed) comes first.
  if declare -F test_cleanup >/dev/null; then test_cleanup || true; fi
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -f "$work/players.log" ]; then
    folder=$(readlink -f "$app_folder")
    while read -r pid _; do
      [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$folder" ] && kill -9 "$pid" 2>/dev/null
    done <"$work/players.log"
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  for f in cues.log players.log stdout.log stderr.log; do
    if [ -f "$work/$f" ]; then cp "$work/$f" "$artifacts/" || true; fi
  done
  if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "e2e $test_name: $*"; }

# Installs the build into a staging folder, as a package would lay it out under /opt/lettrino
# (DESTDIR=$work/root). Sets prefix, root and installed (the staged prefix).
install_staged() {
  prefix=/opt/lettrino
  root=$work/root
  DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
  # shellcheck disable=SC2034 # read by the install tests
  installed=$root$prefix
}

# A 640 x 480 screen, so that the full-screen picture maps one to one onto screen pixels.
start_x() {
  start_x_server Xvfb 640x480 xvfb || fail "no X server could be started"
  xvfb_pid=$x_server_pid
}

# The run folder: the program copied beside the logging player, and the data files
# (default: the shipped assets) in a folder of their own.
# shellcheck disable=SC2120 # DATA_DIR is optional
prepare_run() { # [DATA_DIR]
  mkdir -p "$work/data"
  program_beside_player "$build" >/dev/null
  : >"$work/cues.log"
  cp -r "${1:-$source_dir/assets/en-US}"/. "$work/data/"
}

# What start_app runs, and in which folder: by default the copied program in the data
# folder; the install tests set an installed launcher and a folder elsewhere.
app_program=$work/bin/lettrino
app_folder=$work/data

# Starts the program full screen on the private display; its output goes to stdout.log
# and stderr.log.
start_app() {
  (cd "$app_folder" && exec "$app_program" >"$work/stdout.log" 2>"$work/stderr.log") &
  app_pid=$!
}

# The program's window, waited for up to 30 s; a program that ended instead is reported
# with its own messages at once.
window_id() {
  program_window "${app_pid:-}" "$work/stderr.log" || fail "no window (the line above says why)"
}

cue_count() { wc -l <"$work/cues.log"; }

# Waits until the cue log holds N lines.
wait_cues() { # N
  local n=$1
  for _ in $(seq 400); do
    [ "$(cue_count)" -ge "$n" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended after $(cue_count) cues, expected $n"
    sleep 0.05
  done
  fail "expected $n cues, got $(cue_count)"
}

# Waits until the last player started has ended and the program is back on the board:
# a click made while a lesson still runs is not seen.
wait_lesson_end() {
  local pid
  pid=$(tail -n 1 "$work/players.log" | cut -d' ' -f1)
  for _ in $(seq 400); do
    running "$pid" || break
    sleep 0.02
  done
  running "$pid" && fail "the player $pid did not end"
  sleep 0.05
}

# The cues from line FIRST on, on one line.
cues_from() { tail -n +"$1" "$work/cues.log" | tr '\n' ' ' | sed 's/ $//'; }

# Real input: press, a short pause, release (real clicks last tens of milliseconds).
press_key() {
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
}
click() { # BUTTON X Y
  xdotool mousemove "$2" "$3"
  sleep 0.05
  xdotool mousedown "$1"
  sleep 0.06
  xdotool mouseup "$1"
}
# Puts the pointer at X Y with a motion event, even when it is already there.
park_pointer() { # X Y
  xdotool mousemove "$(($1 + 1))" "$2"
  xdotool mousemove "$1" "$2"
  sleep 0.05
}

# The centre of the letter cell K (1 for A ... 26 for Z) on the bar; cell_y is its row.
cell_x() { letter_cell_x "$1"; }
# shellcheck disable=SC2034 # read by the tests that source this file
cell_y=$letter_cell_y

# Waits for the program to end within TIMEOUT seconds (default 10) and checks its status;
# exit_ms gets the time it took.
expect_exit() { # STATUS [TIMEOUT]
  local want=$1 timeout=${2:-10} status start
  start=$(date +%s%N)
  for _ in $(seq $((timeout * 100))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.01
  done
  # shellcheck disable=SC2034 # read by the tests
  exit_ms=$((($(date +%s%N) - start) / 1000000))
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end within $timeout s"
  set +e
  wait "$app_pid"
  status=$?
  set -e
  app_pid=""
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

shot() { import -window root "$1"; }

# The number of pixels in which two pictures differ (a large number when they cannot be
# compared at all, e.g. of different sizes).
differing_pixels() { # A.png B.png
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo 999999
}

# Waits up to TIMEOUT seconds (default 5) for the screen to show exactly EXPECTED, keeping
# the last screenshot as NAME.png among the artefacts. When it never does, the expected
# picture and a difference picture are kept beside it.
expect_screen() { # EXPECTED.png NAME [TIMEOUT]
  local expected=$1 name=$2 timeout=${3:-5} n end
  end=$(($(date +%s) + timeout))
  while :; do
    shot "$artifacts/$name.png"
    n=$(differing_pixels "$artifacts/$name.png" "$expected")
    [ "$n" -eq 0 ] && return 0
    [ "$(date +%s)" -ge "$end" ] && break
    sleep 0.1
  done
  cp "$expected" "$artifacts/$name-expected.png"
  compare "$artifacts/$name.png" "$expected" "$artifacts/$name-diff.png" 2>/dev/null || true
  fail "the screen ($name) differs from the headless picture in $n pixels; see $artifacts"
}

# Runs the headless build on a script (one command a line; snap paths are best absolute)
# in the data folder (default: the run's). Fails unless it ends with status 1.
headless_run() { # SCRIPT_TEXT [DATA_DIR]
  local status
  printf '%s\n' "$1" >"$work/script.txt"
  set +e
  (cd "${2:-$work/data}" && LETTRINO_SCRIPT="$work/script.txt" LETTRINO_TRACE="$work/trace.txt" \
    "$build/lettrino-headless" >"$work/headless.out" 2>&1)
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "the headless run ended with status $status: $(cat "$work/headless.out"; tail -n 3 "$work/trace.txt")"
}

# The headless lines that pass the title with a space while the pointer rests at X Y.
# The title's key read takes the mouse line as the state and then the key.
pass_title_script() { # X Y
  printf 'mouse 0 %s %s\nkey 32\n' "$1" "$2"
}

# What the headless build draws for the board and C's lesson on FOLDER: PREFIX-board.png and
# PREFIX-lesson.png in the run's folder.
draw_lesson_c() { # FOLDER PREFIX
  local c
  c=$(cell_x 3)
  headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/$2-board.png pointer
mouse 0 $c $cell_y
mouse 1 $c $cell_y
mouse 0 $c $cell_y
snap $work/$2-lesson.png pointer
key 27
mouse 0 $c $cell_y" "$1"
}

# The tool that closes a window as a window manager does, built once per build folder.
wm_delete_tool() {
  local tool=$build/e2e-tools/wm_delete
  if [ ! -x "$tool" ] || [ "$source_dir/tests/e2e/wm_delete.c" -nt "$tool" ]; then
    mkdir -p "$build/e2e-tools"
    cc -O1 -o "$tool" "$source_dir/tests/e2e/wm_delete.c" -lX11 || fail "cannot build wm_delete (libx11-dev)"
  fi
  echo "$tool"
}

# The parade with the logging player, the title passed with a space and the pointer at
# X Y (default 560 200): the program waits on the board when this returns.
reach_board() { # [X Y]
  local x=${1:-560} y=${2:-200}
  start_app
  window_id >/dev/null
  wait_cues 27
  park_pointer "$x" "$y"
  press_key space
}
