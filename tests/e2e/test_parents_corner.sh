#!/usr/bin/env bash
# The parents' corner in a real X server, started by the installed launcher
# (lettrino --parents), with a fake file-chooser portal on a private session bus and SDL's
# disk audio driver as the microphone (a prepared recording): C, P and the chosen JPEG give
# the family's cat.bmp, byte for byte what lettrino-convert makes on the command line; W,
# the recording played back by the real player, and Enter give cat.wav, byte for byte what
# `lettrino-convert record` makes of the same microphone. The child's program then shows
# the new picture in C's lesson (as the headless build draws it on those files) and plays
# the new sound; R and Y in the corner bring the shipped files back, and the next lesson
# is the shipped one. Without a portal, P says so and writes nothing, a drag whose source
# goes away does the corner no harm, and a picture file dropped onto the window (XDND, as a
# file manager drops it) becomes the picture.
source "$(dirname "$0")/lib.sh"

# Debian's python3, which has python3-gi; another first on PATH may not.
python=/usr/bin/python3
if ! command -v dbus-daemon >/dev/null || ! "$python" -c 'import gi' 2>/dev/null; then
  note "no dbus-daemon or python3-gi: skipped"
  exit 77
fi
install_staged
shipped=$installed/share/lettrino/en-US
export HOME=$work/home XDG_DATA_HOME=$work/data-home LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C.UTF-8
mine=$XDG_DATA_HOME/lettrino/letters
mkdir -p "$HOME" "$work/inputs"
cd "$work/inputs"
convert -size 320x240 gradient:orange-navy -fill yellow -draw "circle 160 120 160 40" -quality 90 "our cat.jpg"
# The microphone: raw 32-bit float mono at 48 kHz, room noise with a 0.4 s word 1.2 s in.
sox -n -r 48000 -c 1 noise.wav synth 3 whitenoise vol 0.0017
sox -n -r 48000 -c 1 tone.wav synth 0.4 sine 330 vol 0.25 pad 1.2 1.4
sox -m noise.wav tone.wav -t raw -e floating-point -b 32 mic.raw
export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILEIN=$work/inputs/mic.raw \
  SDL_DISKAUDIOFILE=$work/inputs/played.raw
convert_tool=$installed/bin/lettrino-convert
"$convert_tool" --to "$work/reference" picture "our cat.jpg" cat >/dev/null 2>&1 ||
  fail "lettrino-convert could not make the reference picture"
"$convert_tool" --to "$work/reference" record cat >/dev/null 2>&1 ||
  fail "lettrino-convert could not record the reference sound"
cd "$work"

dbus_pid=""
portal_pid=""
corner_pid=""
test_cleanup() {
  [ -n "$corner_pid" ] && kill "$corner_pid" 2>/dev/null
  [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
  return 0
}
dbus-daemon --session --nofork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/bus.pid" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
dbus_pid=$(cat "$work/bus.pid")

start_portal() { # FILE
  "$python" "$source_dir/tests/e2e/fake_portal.py" "$1" >"$work/portal.out" 2>&1 &
  portal_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/portal.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "the fake portal did not start: $(cat "$work/portal.out")"
}
# The corner's scratch folders go to tmp/, where the test sees a recording waiting.
mkdir -p "$work/tmp"
start_corner() {
  TMPDIR=$work/tmp "$installed/bin/lettrino" --parents >"$work/stdout.log" 2>"$work/stderr.log" &
  corner_pid=$!
  window_id >/dev/null
}
leave_corner() {
  press_key Escape
  sleep 0.2
  press_key Escape
  for _ in $(seq 100); do kill -0 "$corner_pid" 2>/dev/null || break; sleep 0.05; done
  local status=0
  wait "$corner_pid" || status=$?
  corner_pid=""
  [ "$status" -eq 0 ] || fail "the corner ended with status $status: $(cat "$work/stderr.log")"
}
wait_for() { # FILE [gone]
  for _ in $(seq 300); do
    if [ "${2:-}" = gone ]; then [ ! -e "$1" ] && return 0; else [ -e "$1" ] && return 0; fi
    sleep 0.05
  done
  fail "$1: not ${2:-there} after 15 s"
}

start_x
start_portal "$work/inputs/our cat.jpg"
start_corner
press_key c
sleep 0.3
press_key p
wait_for "$mine/cat.bmp"
cmp -s "$mine/cat.bmp" "$work/reference/cat.bmp" || fail "the corner's cat.bmp differs from the command line's"
press_key w
# The count-in, the recording to a second after the word, the converter, then the real
# player plays it back; only Enter puts it in the letters folder.
for _ in $(seq 600); do
  compgen -G "$work/tmp/lettrino-parents-view.*/waiting-cat.wav" >/dev/null && break
  sleep 0.05
done
compgen -G "$work/tmp/lettrino-parents-view.*/waiting-cat.wav" >/dev/null || fail "no recording waits to be kept"
[ ! -e "$mine/cat.wav" ] || fail "the recording was kept before Enter"
shot "$artifacts/waiting.png"
press_key Return
wait_for "$mine/cat.wav"
cmp -s "$mine/cat.wav" "$work/reference/cat.wav" ||
  fail "the corner's cat.wav differs from what lettrino-convert record made of the same microphone"
[ -s "$work/inputs/played.raw" ] || fail "the real player played nothing back"
[ "$(ls "$mine")" = "$(printf 'cat.bmp\ncat.wav')" ] || fail "the letters folder holds: $(ls "$mine")"
# Space: the real player plays the letter's sound, then the new word (each run of the disk
# driver writes its file anew, so what is left is the word's).
rm -f "$work/inputs/played.raw"
press_key space
wait_for "$work/inputs/played.raw"
sleep 2
[ -s "$work/inputs/played.raw" ] || fail "Space played nothing"
xdotool mousemove 300 200
sleep 0.3
shot "$artifacts/page.png"
leave_corner

# The child's program: C's lesson with the new picture and the new sound. Its player is a
# logging one that keeps what it was handed.
mv "$installed/libexec/lettrino/plany" "$work/real-plany"
write_player "$work/logging-player"
cat >"$installed/libexec/lettrino/plany" <<PLAYER
#!/bin/sh
cp -- "\$1" "$work/played-\$(wc -l <"$work/cues.log" | tr -d ' ')" 2>/dev/null
exec "$work/logging-player" "\$@"
PLAYER
chmod +x "$installed/libexec/lettrino/plany"
c=$(cell_x 3)
mkdir "$work/mixed"
cp "$shipped"/* "$work/mixed/"
cp "$mine"/* "$work/mixed/"
draw_lesson_c "$work/mixed" mine
draw_lesson_c "$shipped" shipped
app_program=$installed/bin/lettrino
app_folder=$work
run_lesson_c() { # PREFIX
  : >"$work/cues.log"
  set_player_delay 0
  reach_board 560 200
  # The word plays a moment, so the click has ended before the lesson does.
  set_player_delay 0.15
  click 1 "$c" $cell_y
  wait_cues 29
  expect_screen "$work/$1-lesson.png" "$1-lesson"
  [ "$(cues_from 28)" = "c1.wav cat.wav" ] || fail "C's lesson cues: $(cues_from 28)"
  wait_lesson_end
  press_key Escape
  expect_exit 1
}
run_lesson_c mine
# The player's copies are numbered by the cues before them: the 29th cue, the word, is played-28.
cmp -s "$work/played-28" "$mine/cat.wav" || fail "C's lesson did not play the family's cat.wav"

# Back in the corner: R and Y, and the shipped files are back.
mv "$work/real-plany" "$installed/libexec/lettrino/plany"
start_corner
press_key c
sleep 0.3
press_key r
sleep 0.3
press_key y
wait_for "$mine/cat.bmp" gone
wait_for "$mine/cat.wav" gone
leave_corner
cp "$installed/libexec/lettrino/plany" "$work/real-plany"
cat >"$installed/libexec/lettrino/plany" <<PLAYER
#!/bin/sh
cp -- "\$1" "$work/played-\$(wc -l <"$work/cues.log" | tr -d ' ')" 2>/dev/null
exec "$work/logging-player" "\$@"
PLAYER
run_lesson_c shipped
cmp -s "$work/played-28" "$shipped/cat.wav" || fail "after R, C's lesson did not play the shipped cat.wav"

# No portal on the bus: P says so, and nothing is written; a dropped file is still taken.
drop_tool=$build/e2e-tools/xdnd_drop
if [ ! -x "$drop_tool" ] || [ "$source_dir/tests/e2e/xdnd_drop.c" -nt "$drop_tool" ]; then
  mkdir -p "$build/e2e-tools"
  cc -O1 -o "$drop_tool" "$source_dir/tests/e2e/xdnd_drop.c" -lX11 || fail "cannot build xdnd_drop (libx11-dev)"
fi
mv "$work/real-plany" "$installed/libexec/lettrino/plany"
kill "$portal_pid"
wait "$portal_pid" 2>/dev/null || true
portal_pid=""
start_corner
press_key c
sleep 0.3
press_key p
sleep 1
kill -0 "$corner_pid" || fail "the corner ended after P without a portal"
[ ! -e "$mine/cat.bmp" ] || fail "P without a portal wrote cat.bmp"
shot "$artifacts/no-portal.png"
# A drag whose source quits before the window has answered it: the answer goes to a window
# that has gone, which must not end the corner.
"$drop_tool" "$(window_id)" 300 200 --gone || fail "the drag that goes away could not start"
sleep 0.5
kill -0 "$corner_pid" 2>/dev/null || fail "the corner ended when a drag's source window went away: $(cat "$work/stderr.log")"
"$drop_tool" "$(window_id)" 300 200 "$work/inputs/our cat.jpg" || fail "the window did not take the drop"
wait_for "$mine/cat.bmp"
cmp -s "$mine/cat.bmp" "$work/reference/cat.bmp" || fail "the dropped picture's cat.bmp differs from the command line's"
shot "$artifacts/dropped.png"
leave_corner
# Without the corner installed, --parents names the package to install and ends with 2.
for f in libexec/lettrino/lettrino-parents share/applications/lettrino-parents.desktop \
  share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/lettrino-parents.png; do
  [ -s "$installed/$f" ] || fail "$f is not installed"
done
mv "$installed/libexec/lettrino/lettrino-parents" "$work/corner-away"
status=0
"$installed/bin/lettrino" --parents >"$work/missing.out" 2>"$work/missing.err" || status=$?
[ "$status" -eq 2 ] || fail "lettrino --parents without the corner: status $status, expected 2"
[ "$(cat "$work/missing.err")" = "lettrino: the parents' corner is not installed; install the package lettrino-parents" ] ||
  fail "lettrino --parents without the corner said: $(cat "$work/missing.err")"

note "P through the portal, W from the microphone and a drop made the command line's files, the lesson showed and played them, R and Y removed them"
