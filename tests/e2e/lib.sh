# Shared pieces of the end-to-end tests: a private X server, the real program started in a
# folder of its own with a logging player beside it, input through xdotool, screenshots.
# Sourced by test_*.sh; LETTRINO_BUILD names the build folder.
set -euo pipefail

build=${LETTRINO_BUILD:?LETTRINO_BUILD names the build folder}
work=$(mktemp -d /tmp/lettrino-e2e.XXXXXX)
xvfb_pid=""
app_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "${E2E_KEEP:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A 640 x 480 screen, so that the full-screen picture maps one to one onto screen pixels.
# 24 bits: an 8-bit screen makes renderer creation fail.
start_x() {
  local n
  for n in $(seq 90 140); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
  done
  fail "no X server could be started"
}

# The run folder: the program copied beside a player that logs each cue and exits at once,
# and the given data files (default: the shipped assets).
prepare_run() {
  mkdir -p "$work/bin" "$work/data"
  cp "$build/lettrino" "$work/bin/"
  cat >"$work/bin/plany" <<PLAYER
#!/bin/sh
echo "\$*" >>"$work/cues.log"
exit 0
PLAYER
  chmod +x "$work/bin/plany"
  : >"$work/cues.log"
  if [ "${1:-}" != "" ]; then cp -r "$1"/. "$work/data/"; fi
}

# Starts the program (full screen on the private display) in the data folder.
start_app() {
  (cd "$work/data" && exec "$work/bin/lettrino" >"$work/stdout.log" 2>"$work/stderr.log") &
  app_pid=$!
}

window_id() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --name '^Lettrino$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  fail "the window did not appear"
}

# Waits until the cue log holds N lines.
wait_cues() {
  local n=$1
  for _ in $(seq 400); do
    [ "$(wc -l <"$work/cues.log")" -ge "$n" ] && return 0
    sleep 0.05
  done
  fail "expected $n cues, got $(wc -l <"$work/cues.log")"
}

# Real input: press, a short pause, release.
press_key() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
click() { # click BUTTON X Y
  xdotool mousemove "$2" "$3"; sleep 0.05
  xdotool mousedown "$1"; sleep 0.06; xdotool mouseup "$1"
}

# Waits for the program to end and checks its status.
expect_exit() {
  local want=$1 status
  for _ in $(seq 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
  set +e; wait "$app_pid"; status=$?; set -e
  app_pid=""
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

shot() { import -window root "$1"; }

# Counts the pixels in which two pictures differ, leaving out a rectangle (the pointer).
differing_pixels() { # A.png B.png [X0 Y0 X1 Y1]
  local a=$1 b=$2
  if [ $# -ge 6 ]; then
    convert "$a" -fill black -draw "rectangle $3,$4,$5,$6" "$work/a-masked.png"
    convert "$b" -fill black -draw "rectangle $3,$4,$5,$6" "$work/b-masked.png"
    a=$work/a-masked.png b=$work/b-masked.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}

# Runs the headless build on a script in the same data folder; its snaps come out as PNG.
headless_run() { # SCRIPT_TEXT
  printf '%s\n' "$1" >"$work/script.txt"
  (cd "$work/data" && LETTRINO_SCRIPT="$work/script.txt" LETTRINO_TRACE="$work/trace.txt" \
    "$build/lettrino-headless" >/dev/null 2>&1) || true
}
