#!/usr/bin/env bash
# The opening: the parade's 27 cues in order, the title's eight letters in their colours over
# the parade's icons, the prompt passed by an ordinary key.
source "$(dirname "$0")/lib.sh"

start_x
prepare_run
headless_run "mouse 0 320 240
snap $work/title.png
key 97
mouse 0 320 240
snap $work/board.png pointer
key 27
mouse 0 320 240"

start_app
window_id >/dev/null
wait_cues 27
expected_cues="a1.wav b1.wav c1.wav d1.wav e1.wav f1.wav g1.wav h1.wav i1.wav j1.wav k1.wav l1.wav \
m1.wav n1.wav o1.wav p1.wav q1.wav r1.wav s1.wav t1.wav u1.wav v1.wav w1.wav x1.wav y1.wav and.wav z1.wav"
[ "$(cues_from 1)" = "$expected_cues" ] || fail "parade cues: $(cues_from 1)"

# The title waits for its key with the icons still on the screen.
expect_screen "$work/title.png" title
# Each of the eight 48 x 48 letters on row 130 has one ink colour; L and O share theirs,
# the other six differ from each other and from it.
colours=()
for column in 105 155 205 255 305 355 405 455; do
  ink=$(convert "$artifacts/title.png" -crop 48x48+$column+130 +repage -unique-colors txt:- |
    grep -v '^#' | grep -v 'srgb(0,0,0)' | grep -v '#000000' | awk '{print $3}')
  { [ "$(echo "$ink" | wc -l)" -eq 1 ] && [ -n "$ink" ]; } || fail "title letter at $column has inks: $ink"
  colours+=("$ink")
done
[ "${colours[0]}" = "${colours[7]}" ] || fail "L and O differ: ${colours[0]} ${colours[7]}"
[ "$(printf '%s\n' "${colours[@]:0:7}" | sort -u | wc -l)" -eq 7 ] || fail "title colours repeat: ${colours[*]}"

# Any key but ESC passes the prompt; the pointer has not moved from the screen's middle.
press_key a
expect_screen "$work/board.png" board
[ "$(cue_count)" -eq 27 ] || fail "cues after the title: $(cues_from 28)"
press_key Escape
expect_exit 1
note "27 cues in order, title and board as drawn headless"
