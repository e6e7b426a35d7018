#!/usr/bin/env bash
# Where the window goes, on an X server that can change its size (Xephyr, nested in the
# test's Xvfb, sized with xrandr):
# - bare server (no window manager): the window covers the screen by itself and follows the
#   screen's size changes, so the board stays whole (compared with the headless picture);
#   Alt+Enter makes it a centred window and covers the screen again;
# - LETTRINO_WINDOW=1: a window of twice the picture's size, centred;
# - with a window manager (openbox): full screen is asked of it before the window is mapped
#   (its frame is first shown over the whole screen, never decorated), and Alt+Enter goes to
#   a window and back.
source "$(dirname "$0")/lib.sh"
for tool in Xephyr xrandr openbox xwininfo; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)"; exit 77; }
done

nested_pid=""
wm_pid=""
xev_pid=""
test_cleanup() {
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$nested_pid" ] && kill "$nested_pid" 2>/dev/null
  return 0
}

start_x
start_x_server Xephyr 800x600 nested || fail "Xephyr did not start"
nested_pid=$x_server_pid

geometry() { # WINDOW -> "WIDTHxHEIGHT+X+Y"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^  Width/ {w = $NF} /^  Height/ {h = $NF} END {printf "%sx%s+%s+%s", w, h, x, y}'
}
expect_geometry() { # WINDOW GEOMETRY WHAT
  local got=""
  for _ in $(seq 100); do
    got=$(geometry "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$3: the window is $got, expected $2"
}
screen_size() { # WxH, with the server's size changed to it
  xrandr -s "$1" >/dev/null 2>&1 || fail "xrandr cannot set $1 on Xephyr"
  [ "$(xdotool getdisplaygeometry | tr ' ' x)" = "$1" ] || fail "the screen did not become $1"
}

prepare_run
headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/board.png pointer
key 27
mouse 0 560 200"

# Bare server: the window covers the screen and follows it.
reach_board 560 200
id=$(window_id)
expect_geometry "$id" 800x600+0+0 "bare server at start"
screen_size 640x480
expect_geometry "$id" 640x480+0+0 "bare server shrunk to 640x480"
park_pointer 560 200
expect_screen "$work/board.png" board-shrunk
screen_size 1024x768
expect_geometry "$id" 1024x768+0+0 "bare server grown to 1024x768"
xdotool key alt+Return
expect_geometry "$id" 640x480+192+144 "Alt+Enter on a bare server"
xdotool key alt+Return
expect_geometry "$id" 1024x768+0+0 "Alt+Enter back to the whole screen on a bare server"
press_key Escape
expect_exit 1

# LETTRINO_WINDOW=1: twice the picture, centred on a 1600 x 1200 screen.
screen_size 1600x1200
LETTRINO_WINDOW=1 start_app
id=$(window_id)
expect_geometry "$id" 1280x960+160+120 "LETTRINO_WINDOW=1"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# A window manager: full screen is its to give; Alt+Enter leaves it and comes back.
screen_size 1024x768
start_window_manager || fail "openbox did not start"
wm_pid=$window_manager_pid
# The window manager's frame around the window, as the root window's children report it:
# the size it had when it was mapped must be the whole screen, never a decorated window.
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!
sleep 0.2
start_app
id=$(window_id)
expect_geometry "$id" 1024x768+0+0 "full screen under a window manager"
kill "$xev_pid"
wait "$xev_pid" 2>/dev/null || true
mapped=$(awk '/^(ConfigureNotify|MapNotify) event/ {kind = $1; next}
  kind != "" && match($0, /window 0x[0-9a-f]+/) {
    w = substr($0, RSTART + 7, RLENGTH - 7)
    if (kind == "ConfigureNotify" && match($0, /width [0-9]+, height [0-9]+/)) {
      split(substr($0, RSTART, RLENGTH), f, /[ ,]+/); size[w] = f[2] "x" f[4]
    }
    if (kind == "MapNotify" && (w in size)) { print size[w]; exit }
  } {kind = ""}' "$work/xev.log")
[ "$mapped" = 1024x768 ] || fail "the window manager's frame was first shown at ${mapped:-an unknown size}, not over the whole screen"
xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "full screen was not asked of the window manager"
xdotool key --window "$id" alt+Return
windowed=""
for _ in $(seq 100); do
  if ! xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN &&
    [ "$(geometry "$id" | cut -d+ -f1)" = 640x480 ]; then
    windowed=yes
    break
  fi
  sleep 0.05
done
[ -n "$windowed" ] || fail "Alt+Enter gave $(geometry "$id") ($(xprop -id "$id" _NET_WM_STATE)), expected a 640x480 window"
xdotool key --window "$id" alt+Return
expect_geometry "$id" 1024x768+0+0 "Alt+Enter back to full screen"
note "bare server: covers and follows the screen; LETTRINO_WINDOW=1 centred window; window manager: full screen asked, Alt+Enter both ways"
