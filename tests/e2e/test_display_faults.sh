#!/usr/bin/env bash
# A display or a machine the program cannot fully use: it either works or ends at once with
# a clear message and status 1, and when no cue can be heard it says why, once.
# - an 8-bit X screen, on which no window of the program's kind can be drawn;
# - a limit on open files too tight to reach the display (ulimit -n 4), which is not "no
#   display"; and one that leaves the window working (ulimit -n 5): the cues still play;
# - a player that is missing, or that fails with status 127: one line on stderr a run.
# shellcheck source-path=SCRIPTDIR source=lib.sh disable=SC2119
source "$(dirname "$0")/lib.sh"

# An X server of the given depth, like start_x.
start_x_depth() { # DEPTH
  local n=""
  Xvfb -displayfd 3 -screen 0 "640x480x$1" -nolisten tcp -noreset 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    n=$(cat "$work/xvfb.display" 2>/dev/null || true)
    if [ -n "$n" ]; then
      export DISPLAY=:$n
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    fi
    sleep 0.05
  done
  fail "no X server of depth $1 could be started"
}

stop_x() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# start_app with a limit on open files (empty: none), standard input from /dev/null.
# Descriptors the test inherited are closed first: under the limit they would take the
# program's place.
start_limited() { # [FILES]
  (
    cd "$app_folder" || exit 1
    exec </dev/null >"$work/stdout.log" 2>"$work/stderr.log"
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      if ((fd > 2)); then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    [ -z "${1:-}" ] || ulimit -n "$1"
    exec "$app_program"
  ) &
  app_pid=$!
}

prepare_run

note "8-bit screen"
start_x_depth 8
start_limited
expect_exit 1 10
grep -q "InitGraph> Cannot open the graphics screen: the window cannot be drawn on this screen of 8 bits a pixel" \
  "$work/stdout.log" || fail "8-bit screen: $(cat "$work/stdout.log" "$work/stderr.log")"
[ "$(cue_count)" -eq 0 ] || fail "8-bit screen: cues played to a screen that showed nothing"
stop_x

start_x
note "ulimit -n 4"
start_limited 4
expect_exit 1 10
grep -q "InitGraph> .*too few files may be open (the limit, ulimit -n, is 4)" "$work/stdout.log" ||
  fail "ulimit -n 4: $(cat "$work/stdout.log")"
! grep -q "no display" "$work/stdout.log" || fail "ulimit -n 4 blamed the display: $(cat "$work/stdout.log")"

note "ulimit -n 5"
# The window works under it (without its title: Xlib cannot read its locale files to set
# it) and every cue starts its player; a player that needs more files than the limit leaves
# it fails, and the one line on stderr names the limit. The player is compiled: a shell
# under this limit cannot open its own script (dash moves it to descriptor 10).
cp "$work/bin/plany" "$work/plany.sh"
cc -O1 -x c -o "$work/bin/plany" - <<C || fail "cannot build the compiled player"
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
  int log = open("$work/cues.log", O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (log < 0 || argc < 2) return 1;
  write(log, argv[1], strlen(argv[1]));
  write(log, "\n", 1);
  close(log);
  for (int i = 0; i < 3; ++i)  /* a sound server's connection, say */
    if (open("/dev/null", O_RDONLY) < 0) return 3;
  return 0;
}
C
start_limited 5
wait_cues 27
xdotool key Escape
expect_exit 1 10
grep -c . "$work/stderr.log" | grep -qx 1 || fail "ulimit -n 5: $(cat "$work/stderr.log")"
grep -q 'ended with status 3, perhaps as only 5 files may be open (ulimit -n)' "$work/stderr.log" ||
  fail "ulimit -n 5: $(cat "$work/stderr.log")"
mv "$work/plany.sh" "$work/bin/plany"

# The run with no sound at all ends at the title's prompt: ESC.
run_to_title_and_escape() {
  start_limited
  window_id >/dev/null
  sleep 1
  xdotool key Escape
  expect_exit 1 10
}

note "no player"
rm "$work/bin/plany"
PATH=/usr/bin:/bin run_to_title_and_escape
if ! command -v plany >/dev/null; then
  grep -c . "$work/stderr.log" | grep -qx 1 || fail "no player: $(cat "$work/stderr.log")"
  grep -q 'no sound: the player "plany" is neither beside the program nor on PATH' "$work/stderr.log" ||
    fail "no player: $(cat "$work/stderr.log")"
fi

note "a player that fails with status 127"
printf '#!/bin/sh\necho "$*" >>"%s"\nexit 127\n' "$work/cues.log" >"$work/bin/plany"
chmod +x "$work/bin/plany"
: >"$work/cues.log"
run_to_title_and_escape
[ "$(cue_count)" -eq 27 ] || fail "status 127: $(cue_count) cues tried"
grep -c . "$work/stderr.log" | grep -qx 1 || fail "status 127: $(cat "$work/stderr.log")"
grep -q 'the sound cue "plany a1.wav" ended with status 127' "$work/stderr.log" ||
  fail "status 127: $(cat "$work/stderr.log")"
