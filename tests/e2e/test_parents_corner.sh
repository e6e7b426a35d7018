#!/usr/bin/env bash
# The parents' corner in a real X server: with a fake file-chooser portal on a private
# session bus, C, P and the chosen JPEG give the family's cat.bmp, byte for byte what
# lettrino-convert makes of it on the command line; the page shows it as the headless
# build draws it; R and Y bring the shipped picture back. With no portal on the bus, P
# says so and writes nothing.
source "$(dirname "$0")/lib.sh"

# Debian's python3, which has python3-gi; another first on PATH may not.
python=/usr/bin/python3
if ! command -v dbus-daemon >/dev/null || ! "$python" -c 'import gi' 2>/dev/null; then
  note "no dbus-daemon or python3-gi: skipped"
  exit 77
fi
export HOME=$work/home XDG_DATA_HOME=$work/data-home
mine=$XDG_DATA_HOME/lettrino/letters
mkdir -p "$HOME" "$work/inputs"
convert -size 320x240 gradient:orange-navy -fill yellow -draw "circle 160 120 160 40" -quality 90 "$work/inputs/our cat.jpg"
"$build/lettrino-convert" --letters en-US --to "$work/reference" picture "$work/inputs/our cat.jpg" cat >/dev/null ||
  fail "lettrino-convert could not make the reference picture"

# A private session bus, and the corner started as the launcher starts it.
dbus_pid=""
portal_pid=""
corner_pid=""
test_cleanup() {
  [ -n "$corner_pid" ] && kill "$corner_pid" 2>/dev/null
  [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
  return 0
}
dbus-daemon --session --nofork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" &
for _ in $(seq 100); do [ -s "$work/bus.address" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
dbus_pid=$(cat "$work/bus.pid")

start_portal() { # FILE|none
  "$python" "$source_dir/tests/e2e/fake_portal.py" "$1" >"$work/portal.out" 2>&1 &
  portal_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/portal.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "the fake portal did not start: $(cat "$work/portal.out")"
}
start_corner() {
  (cd "$work" && LETTRINO_SET_DIR=$source_dir/assets/en-US LETTRINO_LETTERS=$mine \
    LETTRINO_CONVERT=$build/lettrino-convert SDL_AUDIODRIVER=dummy exec "$build/lettrino-parents" \
    >"$work/stdout.log" 2>"$work/stderr.log") &
  corner_pid=$!
  window_id >/dev/null
}
# Waits until FILE exists (or, with "gone", no longer does).
wait_file() { # FILE [gone]
  for _ in $(seq 200); do
    if [ "${2:-}" = gone ]; then [ ! -e "$1" ] && return 0; else [ -e "$1" ] && return 0; fi
    sleep 0.05
  done
  fail "$1 did not ${2:+go}${2:-appear}"
}

start_x
start_portal "$work/inputs/our cat.jpg"
start_corner
press_key c
sleep 0.3
press_key p
wait_file "$mine/cat.bmp"
cmp -s "$mine/cat.bmp" "$work/reference/cat.bmp" || fail "the corner's cat.bmp differs from the command line's"
[ "$(ls "$mine")" = cat.bmp ] || fail "the letters folder holds more than cat.bmp: $(ls "$mine")"

# The page with the new picture, as the headless build draws it on the same files.
cp "$mine/cat.bmp" "$work/reference/"
printf 'mouse 0 300 200\nkey 99\nmouse 0 300 200\nsnap %s\nkey 27\nmouse 0 300 200\nkey 27\nmouse 0 300 200\n' \
  "$work/expected.png" >"$work/script.txt"
LETTRINO_SET_DIR=$source_dir/assets/en-US LETTRINO_LETTERS=$work/reference LETTRINO_SCRIPT=$work/script.txt \
  "$build/lettrino-parents-headless" >/dev/null 2>&1 || true
xdotool mousemove 300 200
sleep 0.2
# The screen shows the page; only the line said after the conversion differs from the
# headless page, which says nothing.
shot "$artifacts/page.png"
convert "$artifacts/page.png" -crop 640x340+0+0 +repage "$work/page-top.png"
convert "$work/expected.png" -crop 640x340+0+0 +repage "$work/expected-top.png"
n=$(differing_pixels "$work/page-top.png" "$work/expected-top.png")
[ "$n" -le 300 ] || fail "the page differs from the headless page in $n pixels (the pointer may take 200)"

# Back to the shipped picture.
press_key r
sleep 0.3
press_key y
wait_file "$mine/cat.bmp" gone
press_key Escape
sleep 0.2
press_key Escape
for _ in $(seq 100); do kill -0 "$corner_pid" 2>/dev/null || break; sleep 0.05; done
wait "$corner_pid"
status=$?
corner_pid=""
[ "$status" -eq 0 ] || fail "the corner ended with status $status"

# No portal: P says so, and nothing is written.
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
note "P through the portal made the command line's cat.bmp, R and Y removed it, no portal wrote nothing"
