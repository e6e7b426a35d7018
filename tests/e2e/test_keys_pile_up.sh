#!/usr/bin/env bash
# Keys typed while a lesson plays wait in the keyboard buffer and are read after it, one a
# pass of the main loop. On the idle board a pass must not wait for the next host event
# while keys are still buffered: twenty letters and ESC typed during a lesson end the
# program as soon as the lesson is over, not a second a letter later.
# shellcheck source-path=SCRIPTDIR source=lib.sh disable=SC2119
source "$(dirname "$0")/lib.sh"

start_x
prepare_run
reach_board
sleep 0.3
set_player_delay 1.5 # each of the lesson's two cues
cues=$(cue_count)
click 1 "$(cell_x 3)" $cell_y
wait_cues $((cues + 1))
xdotool type --delay 20 abcdefghijklmnopqrst
xdotool key Escape
# The lesson has at most its two cues (3 s) left; twenty keys a second apart would be 20 s.
expect_exit 1 30
set_player_delay 0
note "ESC typed during a lesson ended the program $exit_ms ms later (the lesson's cues take 3 s)"
[ "$(cues_from $((cues + 1)))" = "c1.wav cat.wav" ] || fail "the lesson's cues: $(cues_from $((cues + 1)))"
((exit_ms < 8000)) || fail "the twenty keys and ESC took $exit_ms ms to be read after the lesson"
