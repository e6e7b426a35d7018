#!/usr/bin/env bash
# A parent's own letter C, made with the installed lettrino-convert from a photo and two
# recordings made here (a JPEG from ImageMagick, FLAC tone bursts from sox), into a private
# letters folder (a path with a space in it): the installed launcher, in the real window,
# shows the parent's picture in C's lesson (as the headless build draws it on the same
# files) and the player is handed the parent's sounds through the run folder. After
# `lettrino-convert restore c` the next start shows and plays the shipped files again.
source "$(dirname "$0")/lib.sh"

install_staged
shipped=$installed/share/lettrino/en-US
convert_tool=$installed/bin/lettrino-convert
export HOME=$work/home XDG_DATA_HOME="$work/my data" LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C.UTF-8
mine=$XDG_DATA_HOME/lettrino/letters

# The player the program starts: it notes the name it was given, where that name leads in
# the run folder and a copy of what it read, then goes on as the logging player. Cues come
# one at a time, so the count of lines numbers them.
write_player "$work/logging-player"
cat >"$installed/libexec/lettrino/plany" <<PLAYER
#!/bin/sh
n=\$(cat "$work/played.log" 2>/dev/null | wc -l)
cp -- "\$1" "$work/played-\$n" 2>/dev/null
printf '%s\t%s\t%s\n' "\$1" "\$(readlink -- "\$1")" "$work/played-\$n" >>"$work/played.log"
exec "$work/logging-player" "\$@"
PLAYER
chmod +x "$installed/libexec/lettrino/plany"

# The parent's files: a photo-like JPEG (a gradient with shapes), the word as a 330 Hz burst
# and the letter's sound as a 523 Hz one, each in a little room noise with silence around.
mkdir -p "$work/inputs" "$HOME"
convert -size 640x480 gradient:orange-navy -fill yellow -draw "circle 320 240 320 80" \
  -fill green -draw "rectangle 60 300 200 440" -quality 90 "$work/inputs/our cat.jpg"
sox -n -r 48000 -b 24 "$work/inputs/noise.flac" synth 1.4 whitenoise vol 0.003
for tone in 330:word 523:letter; do
  sox -n -r 48000 -b 24 "$work/inputs/burst.flac" synth 0.4 sine "${tone%:*}" vol 0.5 pad 0.4 0.6
  sox -m "$work/inputs/burst.flac" "$work/inputs/noise.flac" "$work/inputs/${tone#*:}.flac"
done
cd "$work/inputs"
for args in "picture|our cat.jpg|cat" "sound|word.flac|cat" "sound|letter.flac|c"; do
  IFS='|' read -r what input name <<<"$args"
  "$convert_tool" "$what" "$input" "$name" >"$work/convert.out" 2>&1 ||
    fail "lettrino-convert $what '$input' $name: $(cat "$work/convert.out")"
done
cd "$work"
for f in cat.bmp cat.wav c1.wav; do
  [ -f "$mine/$f" ] || fail "lettrino-convert did not write $mine/$f"
  cmp -s "$mine/$f" "$shipped/$f" && fail "the user's $f is the shipped one"
done
[ "$(find "$mine" -mindepth 1 -maxdepth 1 ! -name '.*' | wc -l)" -eq 3 ] || fail "the letters folder holds more than the three files: $(ls "$mine")"
c_line=$("$convert_tool" list | grep '^c ')
for f in c1.wav cat.bmp cat.wav; do
  [[ $c_line == *"$f yours"* ]] || fail "lettrino-convert list does not show $f as the user's: $c_line"
done
[[ $c_line == *"c1.ico yours"* ]] && fail "lettrino-convert list shows the shipped c1.ico as the user's"
sha256sum "$mine"/* >"$work/mine.sha256"

# A sound's rough frequency and length as sox measures them.
rough_frequency() { sox "$1" -n stat 2>&1 | sed -n 's/^Rough *frequency: *//p'; }
seconds() { soxi -D "$1"; }

c=$(cell_x 3)
mkdir "$work/mixed"
cp "$shipped"/* "$work/mixed/"
cp "$mine"/* "$work/mixed/"
draw_lesson_c "$work/mixed" mine
draw_lesson_c "$shipped" shipped
[ "$(differing_pixels "$work/mine-lesson.png" "$work/shipped-lesson.png")" -gt 10000 ] ||
  fail "C's lesson looks the same with the user's picture as with the shipped one"

# Starts the installed launcher from another folder, passes the parade and the title, runs
# C's lesson, checks the screens against PREFIX's headless pictures and leaves with ESC.
app_program=$installed/bin/lettrino
app_folder=$work/elsewhere
mkdir "$app_folder"
run_lesson_c() { # PREFIX
  : >"$work/cues.log"
  : >"$work/played.log"
  set_player_delay 0
  reach_board 560 200
  expect_screen "$work/$1-board.png" "$1-board"
  set_player_delay 0.15
  click 1 "$c" $cell_y
  wait_cues 29
  expect_screen "$work/$1-lesson.png" "$1-lesson"
  [ "$(cues_from 28)" = "c1.wav cat.wav" ] || fail "C's lesson cues: $(cues_from 28)"
  wait_lesson_end
  press_key Escape
  expect_exit 1
}
# The name the player was given in cue N, where it led and the copy of what was read.
played() { # N FIELD
  sed -n "$1p" "$work/played.log" | cut -f "$2"
}

start_x
run_lesson_c mine
for n in 28 29; do
  name=$(played $n 1)
  [ "$(played $n 2)" = "$mine/$name" ] || fail "cue $n: $name led to $(played $n 2), not the user's $mine/$name"
  cmp -s "$(played $n 3)" "$mine/$name" || fail "cue $n: the player did not read the user's $name"
done
f=$(rough_frequency "$(played 29 3)") len=$(seconds "$(played 29 3)")
((f > 320 && f < 340)) || fail "the word played is not the user's 330 Hz burst ($f Hz)"
awk -v s="$len" 'BEGIN { exit !(s > 0.4 && s < 0.8) }' || fail "the word played lasts $len s, not the trimmed burst"
f=$(rough_frequency "$(played 28 3)")
((f > 510 && f < 535)) || fail "the letter's sound played is not the user's 523 Hz burst ($f Hz)"
[ "$(played 1 2)" = "$shipped/a1.wav" ] || fail "the parade's A led to $(played 1 2), not the shipped file"
sha256sum -c --quiet "$work/mine.sha256" || fail "the run changed the user's files"

# Back to the shipped C: the letter's files go, nothing else of the user's folder does.
touch "$mine/notes.txt"
"$convert_tool" restore c >"$work/restore.out" 2>&1 || fail "lettrino-convert restore c: $(cat "$work/restore.out")"
for f in c1.wav cat.bmp cat.wav; do
  grep -q "removed your $f" "$work/restore.out" || fail "restore c did not say it removed $f: $(cat "$work/restore.out")"
  [ ! -e "$mine/$f" ] || fail "restore c left $mine/$f"
done
[ -f "$mine/notes.txt" ] || fail "restore c removed a file the letters do not use"
"$convert_tool" list | grep -q " yours" && fail "lettrino-convert list still shows files of the user's after restore"

run_lesson_c shipped
for n in 28 29; do
  name=$(played $n 1)
  [ "$(played $n 2)" = "$shipped/$name" ] || fail "after restore, cue $n: $name led to $(played $n 2)"
  cmp -s "$(played $n 3)" "$shipped/$name" || fail "after restore, cue $n: the player did not read the shipped $name"
done
note "C's picture and sounds made with lettrino-convert showed and played in the window; restore c brought the shipped ones back"
