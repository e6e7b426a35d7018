#!/usr/bin/env bash
# Lessons by real clicks: A, M and Z, one after another in one run. Each click runs its
# lesson once (the letter's cue, then the word's), and when the word is heard the screen
# shows exactly what the headless build draws after the same clicks.
source "$(dirname "$0")/lib.sh"

start_x
prepare_run

script="$(pass_title_script 560 200)"
for k in 1 13 26; do
  x=$(cell_x $k)
  script+="
mouse 0 $x $cell_y
mouse 1 $x $cell_y
mouse 0 $x $cell_y
snap $work/lesson-$k.png pointer"
done
headless_run "$script
key 27
mouse 0 $(cell_x 26) $cell_y"

reach_board 560 200
# Each cue outlasts the press, so the button is up again when the lesson ends.
set_player_delay 0.15
for entry in "1:a1.wav apple.wav" "13:m1.wav moon.wav" "26:z1.wav zebra.wav"; do
  k=${entry%%:*}
  want=${entry#*:}
  before=$(cue_count)
  click 1 "$(cell_x "$k")" "$cell_y"
  wait_cues $((before + 2))
  expect_screen "$work/lesson-$k.png" "lesson-$k"
  [ "$(cues_from $((before + 1)))" = "$want" ] || fail "lesson $k cues: $(cues_from $((before + 1)))"
  wait_lesson_end
done
press_key Escape
expect_exit 1
[ "$(cue_count)" -eq 33 ] || fail "a lesson ran more than once: $(cues_from 28)"
note "A, M and Z by clicks, each once and as drawn headless"
