#!/usr/bin/env bash
# The installed launcher (bin/lettrino) with a stand-in program that reports where it was
# started and what it sees: the command line (--help, --version, errors that never start
# the program, --window), the choice of letter set, the run folder built from the set and
# the user's own letters, and the run's end (status, signals, standard input, cleanup, two
# runs at once). Run as root, the launcher runs as nobody, so unreadable files are really
# unreadable to it.
source "$(dirname "$0")/lib.sh"

install_staged
launcher=$root$prefix/bin/lettrino
sets=$root$prefix/share/lettrino
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# Two more sets beside en-US: en-GB (same names) and a set named by its language alone;
# a folder without a manifest is no set.
for s in en-GB de; do
  cp -r "$sets/en-US" "$sets/$s"
  sed -i "s/^set\ten-US\t.*/set\t$s\tsome language/" "$sets/$s/manifest.tsv"
done
mkdir "$sets/xx"
names=$(awk -F'\t' '$1 == "parade" { print $2 } $1 == "letter" { print $3; print $4; print $6; print $7 }' \
  "$sets/en-US/manifest.tsv" | sort)
[ "$(wc -l <<<"$names")" -eq 105 ] || fail "the manifest lists $(wc -l <<<"$names") names"

# The stand-in program. A plain sh script: bash ignores SIGQUIT itself while a command
# of its runs, which would hide what the launcher passed on.
cat >"$root$prefix/libexec/lettrino/lettrino" <<'FAKE'
#!/bin/sh
report=${FAKE_REPORT:?}
# In "wait" mode the traps are set before the report shows that the program runs.
if [ "${FAKE_MODE:-}" = wait ]; then
  for s in INT TERM HUP QUIT; do trap "echo $s >>'$report.signals'; exit 1" $s; done
fi
{
  echo "cwd $PWD"
  echo "window ${LETTRINO_WINDOW-unset}"
  echo "ignored $(sed -n 's/^SigIgn:\t*//p' /proc/$$/status)"
  for f in * .*; do
    [ -L "$f" ] || continue
    # one line each, even for a newline in a path
    printf 'link %s %s\n' "$f" "$(readlink "$f" | sed ':a;N;$!ba;s/\n/\\n/g')"
  done
} >"$report.part"
mv "$report.part" "$report"
case ${FAKE_MODE:-exit} in
  exit) exit "${FAKE_STATUS:-1}" ;;
  stdin)
    read -r line
    echo "stdin $line" >>"$report"
    exit 1
    ;;
  kill) kill -KILL $$ ;;
  wait)
    while [ ! -e "$FAKE_GO" ]; do sleep 0.02; done
    exit 1
    ;;
esac
FAKE

runner=()
if [ "$(id -u)" -eq 0 ]; then
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
fi
mkdir -m 777 "$work/reports"
home=$work/home
mkdir "$home"
n=0

# Runs the launcher with a clean environment plus VAR=VALUE words, then ARGS; the report
# goes to $report, its output to $work/out and $work/err, its status to $status.
launch() { # [VAR=VALUE ...] [-- ARGS ...]
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1") && shift; done
  [ $# -gt 0 ] && shift
  n=$((n + 1))
  report=$work/reports/$n
  set +e
  env -i PATH="$PATH" HOME="$home" FAKE_REPORT="$report" "${envs[@]}" \
    "${runner[@]}" "$launcher" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
}

# A test that fails while runs are in the background ends them (the shell's own jobs only,
# so no reused pid is hit): their stand-ins leave on SIGTERM, and their launchers clean up.
test_cleanup() {
  local pids pid
  pids=$(jobs -p)
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
  done
}

# The same in the background, as a terminal would start it (SIGINT and SIGQUIT not ignored).
launch_background() { # [VAR=VALUE ...]
  n=$((n + 1))
  report=$work/reports/$n
  (
    trap - INT QUIT
    exec env -i PATH="$PATH" HOME="$home" FAKE_REPORT="$report" FAKE_MODE=wait FAKE_GO="$work/go" "$@" \
      "${runner[@]}" "$launcher" >/dev/null 2>"$work/err.$n"
  ) &
  bg_pid=$!
  for _ in $(seq 200); do
    [ -f "$report" ] && return 0
    sleep 0.02
  done
  fail "the program was not started: $(cat "$work/err.$n")"
}

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
field() { sed -n "s/^$1 //p" "$report"; }
link_of() { sed -n "s/^link $1 //p" "$report"; }
# The run folder is gone after the run, and nothing else is left in the temporary folder.
expect_cleaned() {
  local cwd
  cwd=$(field cwd)
  [[ $cwd == /tmp/lettrino.* ]] || fail "the run folder $cwd is not a fresh one in /tmp"
  [ ! -e "$cwd" ] || fail "the run folder $cwd is left after the run"
}

# --- The command line. The program starts only in the last two rows.
# status | arguments | first line of the error (or what standard output contains)
while IFS='|' read -r want args expected; do
  want=${want// /} expected=${expected# }
  read -r -a argv <<<"$args"
  launch -- "${argv[@]}"
  [ "$status" -eq "$want" ] || fail "lettrino $args: status $status, expected $want ($(head -n 1 "$work/err"))"
  case $want in
    2)
      [ ! -e "$report" ] || fail "lettrino $args started the program"
      [ "$(head -n 1 "$work/err")" = "$expected" ] || fail "lettrino $args said: $(head -n 1 "$work/err")"
      [ "$(sed -n 2p "$work/err")" = "Usage: lettrino [--letters NAME] [--window] [--parents]" ] ||
        fail "lettrino $args gave no usage: $(cat "$work/err")"
      [ ! -s "$work/out" ] || fail "lettrino $args wrote to standard output"
      ;;
    0)
      [ ! -e "$report" ] || fail "lettrino $args started the program"
      grep -qF -- "$expected" "$work/out" || fail "lettrino $args: no '$expected' in: $(cat "$work/out")"
      ;;
    1)
      [ -e "$report" ] || fail "lettrino $args did not start the program: $(cat "$work/err")"
      [ "$(field window)" = "$expected" ] || fail "lettrino $args: LETTRINO_WINDOW=$(field window)"
      ;;
  esac
done <<EOF
0 | --version           | lettrino $version
0 | --help              | Alt+Enter
0 | -h                  | right mouse button
2 | --bogus             | lettrino: unknown option '--bogus'
2 | -x                  | lettrino: unknown option '-x'
2 | --letters           | lettrino: option '--letters' needs the name of a letter set
2 | --letters=          | lettrino: option '--letters' needs the name of a letter set
2 | --letters fr-FR     | lettrino: unknown letter set 'fr-FR' (the sets here: de en-GB en-US)
2 | --letters xx        | lettrino: unknown letter set 'xx' (the sets here: de en-GB en-US)
2 | --letters ./en-US   | lettrino: unknown letter set './en-US' (the sets here: de en-GB en-US)
2 | --letters en-US/    | lettrino: unknown letter set 'en-US/' (the sets here: de en-GB en-US)
2 | --window extra      | lettrino: unexpected argument 'extra'
2 | -- --window         | lettrino: unexpected argument '--window'
1 | --window            | 1
1 |                     | unset
EOF
launch -- --help
for word in Esc "1, 2" --letters --window "$sets/NAME/" "$home/.local/share/lettrino/letters/" "status 1"; do
  grep -qF -- "$word" "$work/out" || fail "lettrino --help does not mention $word"
done

# --- The set: --letters, else the desktop's language, else en-US.
# The "zed" regions: the launcher's list and the web page's are the same.
launcher_regions=$(grep -o '^british_regions=.*' "$source_dir/packaging/lettrino.in" | grep -o '[A-Z][A-Z]' | sort)
web_regions=$(sed -n '/britishRegions = new Set/,/]);/p' "$source_dir/web/languages.js" | grep -o "'[A-Z][A-Z]'" | tr -d "'" | sort)
{ [ -n "$launcher_regions" ] && [ "$launcher_regions" = "$web_regions" ]; } ||
  fail "the launcher's zed regions (${launcher_regions//$'\n'/ }) differ from the web page's (${web_regions//$'\n'/ })"

# set | environment | arguments
while IFS='|' read -r want envs args; do
  want=${want// /}
  read -r -a env_words <<<"$envs"
  read -r -a argv <<<"$args"
  launch "${env_words[@]}" -- "${argv[@]}"
  [ "$status" -eq 1 ] || fail "[$envs] $args: status $status: $(cat "$work/err")"
  [ "$(link_of a1.ico)" = "$sets/$want/a1.ico" ] || fail "[$envs] $args: a1.ico is $(link_of a1.ico), expected set $want"
done <<'EOF'
en-US |                                            |
en-US | LANG=C.UTF-8                               |
en-GB | LANG=en_GB.UTF-8                           |
en-GB | LANG=en_GB                                 |
en-GB | LANG=en_GB.ISO-8859-15@euro                |
en-GB | LANG=en_AU.UTF-8                           |
en-GB | LANGUAGE=en_NZ LANG=C                       |
en-US | LANG=en_CA.UTF-8                           |
en-US | LANG=fr_FR.UTF-8                           |
en-GB | LC_MESSAGES=en_GB.UTF-8 LANG=en_US.UTF-8   |
en-US | LC_MESSAGES=en_US.UTF-8 LANG=en_GB.UTF-8   |
en-GB | LC_ALL=en_GB.UTF-8 LC_MESSAGES=en_US.UTF-8 |
en-US | LC_ALL=C LANG=en_GB.UTF-8                  |
en-GB | LANGUAGE=fr_FR:en_GB:en LANG=en_US.UTF-8   |
en-US | LANGUAGE=en LANG=C                         |
en-GB | LANGUAGE=::en_GB LANG=C                    |
de    | LANG=de_AT.UTF-8                           |
de    | LANGUAGE=de                                |
en-US | LANG=en_GB.UTF-8                           | --letters en-US
en-GB | LANG=en_US.UTF-8                           | --letters=en-GB
de    |                                            | --window --letters de
EOF

# --- The run folder: each name of the manifest, from the user's folder when it has a
# readable regular file of that name, else from the set; nothing else. The launcher never
# writes into the user's folder.
# case | XDG_DATA_HOME | setup in the letters folder $L | names expected from $L
# shellcheck disable=SC2034 # used by the set-up lines of the table below
apple=$sets/en-US/apple.bmp
listing() { { find "$home" "$work/data home" -printf '%p %m %s\n' 2>/dev/null || true; } | sort; }
odd_data="$work/data home/$(printf 'new\nline')"
while IFS='|' read -r what xdg setup mine; do
  what=$(trim "$what") xdg=${xdg// /}
  chmod -R u+rwx "$home" 2>/dev/null || true
  rm -rf "$home" "$work/data home"
  mkdir -p "$home"
  case $xdg in
    "") L=$home/.local/share/lettrino/letters envs=() ;;
    odd) L=$odd_data/lettrino/letters envs=("XDG_DATA_HOME=$odd_data") ;;
    relative) L=$home/.local/share/lettrino/letters envs=("XDG_DATA_HOME=data") ;;
  esac
  eval "$setup"
  before=$(listing)
  launch "${envs[@]}"
  [ "$status" -eq 1 ] || fail "$what: status $status: $(cat "$work/err")"
  [ "$(sed -n 's/^link \([^ ]*\) .*/\1/p' "$report" | sort)" = "$names" ] ||
    fail "$what: the run folder holds other names than the manifest's: $(grep ^link "$report" | head -n 3)"
  while read -r name; do
    want=$sets/en-US/$name
    [[ " $mine " == *" $name "* ]] && want=$L/$name
    want=${want//$'\n'/\\n}
    [ "$(link_of "$name")" = "$want" ] || fail "$what: $name is $(link_of "$name"), expected $want"
  done <<<"$names"
  expect_cleaned
  [ "$(listing)" = "$before" ] ||
    fail "$what: the launcher changed the user's folder"
done <<'EOF'
no letters folder         |          | :                                                             |
C's picture and word      |          | mkdir -p "$L"; cp "$apple" "$L/cat.bmp"; cp "$apple" "$L/cat.wav" | cat.bmp cat.wav
a folder elsewhere        | odd      | mkdir -p "$L"; cp "$apple" "$L/cat.bmp"                        | cat.bmp
a relative XDG_DATA_HOME  | relative | mkdir -p "$L" "$work/data/lettrino/letters"; cp "$apple" "$L/owl.bmp" | owl.bmp
an unreadable folder      |          | mkdir -p "$L"; cp "$apple" "$L/cat.bmp"; chmod 000 "$L"           |
an unreadable file        |          | mkdir -p "$L"; cp "$apple" "$L/cat.bmp"; cp "$apple" "$L/ball.bmp"; chmod 000 "$L/cat.bmp" | ball.bmp
not regular files         |          | mkdir -p "$L/cat.bmp"; mkfifo "$L/moon.bmp"; ln -s "$work/gone" "$L/owl.bmp"; ln -s "$apple" "$L/duck.bmp" | duck.bmp
odd names                 |          | mkdir -p "$L"; for f in -rf "a b.bmp" "$(printf 'x\ny.bmp')" manifest.tsv ..cat.bmp .a1.ico; do cp "$apple" "$L/$f"; done; cp "$apple" "$L/zebra.bmp" | zebra.bmp
EOF

# --- The end of a run: the program's status, standard input, signals passed on.
launch FAKE_STATUS=7
[ "$status" -eq 7 ] || fail "the program's status 7 came back as $status"
expect_cleaned
launch FAKE_MODE=kill
[ "$status" -eq 137 ] || fail "a program killed by SIGKILL: status $status, expected 137"
expect_cleaned
n=$((n + 1))
report=$work/reports/$n
set +e
echo "a key" | env -i PATH="$PATH" HOME="$home" FAKE_REPORT="$report" FAKE_MODE=stdin "${runner[@]}" "$launcher" 2>"$work/err"
status=$?
set -e
{ [ "$status" -eq 1 ] && [ "$(field stdin)" = "a key" ]; } || fail "the program did not read the launcher's standard input: $(field stdin)"

for sig in INT TERM HUP QUIT; do
  rm -f "$work/go"
  launch_background
  ignored=$((0x$(field ignored)))
  (((ignored & 0x6) == 0)) || fail "the program ignores SIGINT or SIGQUIT (SigIgn $(field ignored))"
  kill -s "$sig" "$bg_pid"
  set +e
  wait "$bg_pid"
  status=$?
  set -e
  [ "$(cat "$report.signals" 2>/dev/null)" = "$sig" ] || fail "SIG$sig was not passed on to the program: $(cat "$report.signals" 2>/dev/null)"
  [ "$status" -eq 1 ] || fail "after SIG$sig: status $status, expected the program's 1"
  expect_cleaned
done

# Two runs at once: a run folder each, both removed at the end.
rm -f "$work/go"
launch_background
first_pid=$bg_pid first=$report
launch_background LANG=en_GB.UTF-8
second=$report
cwd1=$(report=$first field cwd) cwd2=$(field cwd)
{ [ "$cwd1" != "$cwd2" ] && [ -d "$cwd1" ] && [ -d "$cwd2" ]; } || fail "two runs share a run folder: $cwd1 $cwd2"
{ [ "$(report=$first link_of a1.ico)" = "$sets/en-US/a1.ico" ] && [ "$(link_of a1.ico)" = "$sets/en-GB/a1.ico" ]; } ||
  fail "two runs at once do not keep their own sets"
touch "$work/go"
wait "$first_pid" || [ $? -eq 1 ] || fail "the first run's status"
wait "$bg_pid" || [ $? -eq 1 ] || fail "the second run's status"
report=$first expect_cleaned
report=$second expect_cleaned
# A relative TMPDIR is made absolute before the run folder is made in it, so the folder is
# still found, and removed, once the launcher has moved into it.
mkdir -p "$work/start/rel"
chmod 777 "$work/start" "$work/start/rel"
cd "$work/start"
launch TMPDIR=rel
cd - >/dev/null
[ "$status" -eq 1 ] || fail "with TMPDIR=rel: status $status: $(cat "$work/err")"
[[ $(field cwd) == "$work/start/rel/lettrino."* ]] || fail "with TMPDIR=rel the run folder was $(field cwd)"
[ -z "$(ls -A "$work/start/rel")" ] || fail "with TMPDIR=rel the run folder is left: $(ls -A "$work/start/rel")"

# A launcher killed outright leaves its run folder to the program, which goes on; the next
# start leaves it while the program runs and removes it once the program has ended.
rm -f "$work/go"
launch_background
stale=$(field cwd)
kill -KILL "$bg_pid"
wait "$bg_pid" 2>/dev/null || true
program_pid=$(sed -n 2p "$stale/.run" | cut -d' ' -f1)
if [ -z "$program_pid" ] || ! kill -0 "$program_pid" 2>/dev/null; then
  fail "the program did not go on after its launcher was killed"
fi
launch
[ -d "$stale" ] || fail "the next start removed the run folder of a program that still runs"
expect_cleaned
touch "$work/go"
for _ in $(seq 200); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.02
done
launch
[ ! -e "$stale" ] || fail "the next start left the run folder $stale of an ended launcher and program"
expect_cleaned

# A manifest with a 10 MB field: its line is passed over at once, the other lines are read.
big=$sets/big
cp -r "$sets/en-US" "$big"
x10mb=$(head -c 10000000 /dev/zero | tr '\0' x)
while IFS= read -r line; do
  if [[ $line == letter$'\t'c$'\t'* ]]; then
    IFS=$'\t' read -r -a f <<<"$line"
    f[4]=$x10mb
    (IFS=$'\t' && echo "${f[*]}")
  else
    printf '%s\n' "$line"
  fi
done <"$sets/en-US/manifest.tsv" >"$big/manifest.tsv"
unset x10mb
n=$((n + 1))
report=$work/reports/$n
set +e
timeout -s KILL 60 env -i PATH="$PATH" HOME="$home" FAKE_REPORT="$report" "${runner[@]}" "$launcher" --letters big \
  >"$work/out" 2>"$work/err" </dev/null
status=$?
set -e
[ "$status" -eq 1 ] || fail "a manifest with a 10 MB field: status $status: $(cat "$work/err")"
if [ "$(link_of a1.ico)" != "$big/a1.ico" ] || [ -n "$(link_of c1.ico)" ]; then
  fail "a manifest with a 10 MB field: a1.ico is $(link_of a1.ico), c1.ico $(link_of c1.ico)"
fi
expect_cleaned
rm -rf "$big"

note "command line, set choice, run folder and run ends as expected ($n launches)"
