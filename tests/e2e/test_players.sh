#!/usr/bin/env bash
# No sound player outlives the window program: a player that starts a child and a grandchild
# is playing a lesson's cue when the window is closed or the X server dies; afterwards none
# of the three runs. And a program stuck on a display that accepted its connection and never
# answers still ends on SIGTERM and SIGINT, with status 1.
source "$(dirname "$0")/lib.sh"

wm_delete=$(wm_delete_tool)
server_pid=""
test_cleanup() { if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi; }

family_size() { wc -l <"$work/family.pids"; }

for way in "window closed" "display lost"; do
  start_x
  prepare_run
  # With a delay the logging player also starts its family (pids to family.pids).
  touch "$work/player.family"
  rm -f "$work/players.log"
  : >"$work/family.pids"
  set_player_delay 0
  reach_board 560 200
  window=$(window_id)
  set_player_delay 30
  click 1 "$(cell_x 1)" $cell_y
  for _ in $(seq 200); do
    [ "$(family_size)" -ge 4 ] && break
    sleep 0.05
  done
  [ "$(family_size)" -ge 4 ] || fail "$way: the lesson's player did not start its family"
  if [ "$way" = "window closed" ]; then
    "$wm_delete" "$window"
  else
    kill "$xvfb_pid"
    xvfb_pid=""
  fi
  expect_exit 1 5
  while read -r pid; do
    for _ in $(seq 100); do
      running "$pid" || break
      sleep 0.01
    done
    ! running "$pid" || fail "$way: $pid of the player's family outlived the program"
  done <"$work/family.pids"
  note "$way: ended with status 1 in $exit_ms ms; none of the player's family of 4 runs"
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=""
done

# A server on 127.0.0.1 that accepts X connections on a free display number and never
# answers. It writes the display number, then a line per connection.
python3 -c '
import socket, sys, time
s = socket.socket()
for n in range(60, 200):
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        pass
else:
    sys.exit(1)
s.listen(8)
print(n, flush=True)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    print("connected", flush=True)
' >"$work/silent.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/silent.log" ] && break
  sleep 0.05
done
silent_display=127.0.0.1:$(head -n 1 "$work/silent.log")

for sig in TERM INT; do
  before=$(grep -c connected "$work/silent.log" || true)
  # A job started from a script ignores SIGINT unless told otherwise; a user's does not.
  (cd "$app_folder" && DISPLAY=$silent_display exec env --default-signal=INT,QUIT "$app_program" \
    >"$work/stdout.log" 2>"$work/stderr.log") &
  app_pid=$!
  for _ in $(seq 200); do
    [ "$(grep -c connected "$work/silent.log" || true)" -gt "$before" ] && break
    sleep 0.02
  done
  [ "$(grep -c connected "$work/silent.log" || true)" -gt "$before" ] || fail "the program never connected to $silent_display"
  sleep 0.3
  kill -0 "$app_pid" 2>/dev/null || fail "the program did not wait on the silent display"
  kill -"$sig" "$app_pid"
  expect_exit 1 3
  note "SIG$sig on a display that never answers: status 1 in $exit_ms ms"
done
