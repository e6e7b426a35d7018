#!/usr/bin/env bash
# The real program in a real X server: the board appears after the parade and a key at the
# title, exactly as the headless build draws it, and ESC ends the run with status 1.
source "$(dirname "$0")/lib.sh"

start_x
prepare_run
headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/board.png pointer
key 27
mouse 0 560 200"

reach_board 560 200
expect_screen "$work/board.png" board
press_key Escape
expect_exit 1
[ "$(cat "$work/stdout.log")" = "-1" ] || fail "console output '$(cat "$work/stdout.log")', expected -1"
note "board as drawn headless; ESC ended it with status 1 in $exit_ms ms"
