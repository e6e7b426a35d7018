#!/usr/bin/env bash
# The window closed in the middle of a lesson, as a window manager's close button does
# (WM_DELETE_WINDOW): the program ends at once with status 1 and stops the player it was
# waiting for, also a player that ignores SIGTERM.
source "$(dirname "$0")/lib.sh"

wm_delete=$(wm_delete_tool)
start_x
prepare_run

for player in plain stubborn; do
  rm -f "$work/player.stubborn" "$work/players.log"
  [ $player = stubborn ] && touch "$work/player.stubborn"
  set_player_delay 0
  : >"$work/cues.log"
  reach_board 560 200
  window=$(window_id)
  set_player_delay 5
  click 1 "$(cell_x 1)" $cell_y
  wait_cues 28
  pid=$(tail -n 1 "$work/players.log" | cut -d' ' -f1)
  sleep 0.2
  running "$pid" || fail "$player: the player $pid is not running before the close"
  shot "$artifacts/$player-before-close.png"
  "$wm_delete" "$window"
  expect_exit 1 3
  [ "$exit_ms" -lt 1000 ] || fail "$player: the program took $exit_ms ms to end after the close"
  ! running "$pid" || fail "$player: the player $pid outlived the program"
  [ "$(cue_count)" -eq 28 ] || fail "$player: cues after the close: $(cues_from 29)"
  note "$player player: ended with status 1 ${exit_ms} ms after the close, player stopped"
done
