# shellcheck shell=bash
# The fake sound player that the tests and benchmarks put beside a copy of the program in
# place of plany. The caller sets `work`; the player's logs and switches live there.
# shellcheck disable=SC2154 # work: the caller's

# Writes the player to PATH. Each cue's words go to cues.log, its pid and words to
# players.log. It ends at once, unless player.delay holds a time to sleep; then, with
# player.family present, it first starts a child and a grandchild in its group and a
# process in a session of its own (their pids and its own go to family.pids), and with
# player.stubborn present it ignores SIGTERM. exec keeps the logged pid the one process
# that plays.
write_player() { # PATH
  cat >"$1" <<PLAYER
#!/bin/sh
echo "\$\$ \$*" >>"$work/players.log"
echo "\$*" >>"$work/cues.log"
[ -e "$work/player.stubborn" ] && trap '' TERM
delay=\$(cat "$work/player.delay" 2>/dev/null || echo 0)
[ "\$delay" = 0 ] && exit 0
if [ -e "$work/player.family" ]; then
  ( sleep 1000 & echo \$! >>"$work/family.pids"; wait ) &
  child=\$!
  setsid sleep 1000 & echo \$! >>"$work/family.pids"
  while [ "\$(wc -l <"$work/family.pids")" -lt 2 ]; do sleep 0.01; done
  echo \$child >>"$work/family.pids"; echo \$\$ >>"$work/family.pids"
fi
exec sleep "\$delay"
PLAYER
  chmod +x "$1"
}

# How long each cue from now on plays (0: it ends at once).
set_player_delay() { echo "$1" >"$work/player.delay"; }

# The program copied into DIR (default $work/bin) with the fake player beside it: the
# program finds its player beside itself first. Prints the program's path.
program_beside_player() { # BUILD [DIR]
  local dir=${2:-$work/bin}
  mkdir -p "$dir"
  cp "$1/lettrino" "$dir/lettrino"
  write_player "$dir/plany"
  echo "$dir/lettrino"
}
