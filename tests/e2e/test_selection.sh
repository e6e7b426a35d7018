#!/usr/bin/env bash
# Choosing and leaving: the letter is the last cell the pointer passed over, wherever the
# press is made; keys 1 and 2 hide and show the pointer (seen while the middle button is
# held, since a poll with no button down shows it again); the right button ends the run
# with status 1; ESC at the title ends it with status 1. A tap of no length is a click too;
# clicks made at the title are not acted on once the board is up.
source "$(dirname "$0")/lib.sh"

start_x
prepare_run
m=$(cell_x 13)
headless_run "$(pass_title_script 560 200)
mouse 0 $m $cell_y
mouse 0 300 200
mouse 1 300 200
mouse 0 300 200
snap $work/m-lesson.png pointer
mouse 4 560 200
key 49
mouse 4 560 200
mouse 4 560 200
snap $work/hidden.png pointer
key 50
mouse 4 560 200
mouse 4 560 200
snap $work/shown.png pointer
mouse 2 560 200"

reach_board 560 200
set_player_delay 0.15
xdotool mousemove "$m" $cell_y
sleep 0.1
click 1 300 200
wait_cues 29
expect_screen "$work/m-lesson.png" m-by-last-cell
[ "$(cues_from 28)" = "m1.wav moon.wav" ] || fail "press over the picture after M: $(cues_from 28)"
wait_lesson_end

xdotool mousemove 560 200
sleep 0.05
xdotool mousedown 2
press_key 1
expect_screen "$work/hidden.png" pointer-hidden-by-1
press_key 2
expect_screen "$work/shown.png" pointer-shown-by-2
xdotool mouseup 2
sleep 0.1
[ "$(cue_count)" -eq 29 ] || fail "the middle button or the keys ran a lesson: $(cues_from 30)"

# A tap whose press and release come back to back, as from a touchpad, still runs a lesson.
xdotool mousemove "$(cell_x 26)" $cell_y
sleep 0.1
xdotool click 1
wait_cues 31
[ "$(cues_from 30)" = "z1.wav zebra.wav" ] || fail "a tap on Z: $(cues_from 30)"
wait_lesson_end

click 3 560 200
expect_exit 1
note "last cell chosen, 1 and 2 hide and show, right button ended with status 1 in $exit_ms ms"

# Two more runs: a right click, and a left click over M, made while the title waits are
# not acted on later (each alone: both together would be a press of two buttons). The
# board comes up and stays, with no lesson, until ESC.
headless_run "mouse 0 0 0
snap $work/title-prompt.png
key 27"
for button in 3 1; do
  : >"$work/cues.log"
  set_player_delay 0
  start_app
  window_id >/dev/null
  wait_cues 27
  expect_screen "$work/title-prompt.png" title-waiting
  click $button "$m" $cell_y
  sleep 0.1
  press_key space
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "button $button at the title ended the run on the board"
  [ "$(cue_count)" -eq 27 ] || fail "button $button at the title ran a lesson: $(cues_from 28)"
  press_key Escape
  expect_exit 1
done
note "right and left clicks at the title were not acted on at the board"

# A last run that leaves at the title.
: >"$work/cues.log"
start_app
window_id >/dev/null
wait_cues 27
shot "$artifacts/title.png"
press_key Escape
expect_exit 1
[ "$(cue_count)" -eq 27 ] || fail "cues after ESC at the title: $(cues_from 28)"
note "ESC at the title ended it with status 1 in $exit_ms ms"
