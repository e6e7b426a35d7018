#!/usr/bin/env bash
# The installed launcher and the installed lettrino-convert, given the same environment and
# the same --letters, take the same letter set and the same letters folder: the set that
# `lettrino-convert list` names is the one the launcher's run folder leads into, and the
# picture the converter writes for "cat" is the one the launcher puts in the run folder.
# Also, `list` marks a file "yours" exactly when the launcher uses it. The launcher runs a
# stand-in program that reports where the run folder's names lead. Run as root, both run
# as nobody, so an unreadable file is really unreadable to them.
source "$(dirname "$0")/lib.sh"

install_staged
launcher=$root$prefix/bin/lettrino
convert_tool=$root$prefix/bin/lettrino-convert
sets=$root$prefix/share/lettrino

# Beside en-US: en-GB, a set named by its language alone (de), and a folder without a
# manifest, which is no set (xx).
for s in en-GB de; do
  cp -r "$sets/en-US" "$sets/$s"
  sed -i "s/^set\ten-US\t.*/set\t$s\tsome language/" "$sets/$s/manifest.tsv"
done
mkdir "$sets/xx"
cat >"$root$prefix/libexec/lettrino/lettrino" <<'FAKE'
#!/bin/sh
{
  echo "set $(readlink a1.ico)"
  echo "cat $(readlink cat.bmp)"
} >"${FAKE_REPORT:?}"
exit 1
FAKE

runner=()
if [ "$(id -u)" -eq 0 ]; then
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work"
fi
convert -size 40x30 xc:red "$work/red.png"
chmod 644 "$work/red.png"
t=$work/t    # the user's side: homes, data folders, the folder both start in
mkdir -m 777 "$work/reports"
report=$work/reports/report

# Runs COMMAND (the launcher or the converter and its arguments) as the user would, in
# $t/cwd with only PATH, the report's name and ENVS; $out, $err and $status get the result.
as_user() { # ENVS COMMAND...
  local envs=()
  # shellcheck disable=SC2162 # a backslash keeps a space in a value
  read -a envs <<<"$1"
  shift
  set +e
  (cd "$t/cwd" && env -i PATH="$PATH" FAKE_REPORT="$report" "${envs[@]//SCRATCH/$t}" "${runner[@]}" "$@") \
    >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(cat "$work/out") err=$(cat "$work/err")
}
fresh_user() {
  rm -rf "$t" "$report"
  mkdir -p "$t/cwd" "$t/home"
  [ ${#runner[@]} -eq 0 ] || chown -R 65534:65534 "$t"
}

# --- The set and the folder. SCRATCH stands for the user's scratch folder; "none" for a
# refused set or no letters folder. Every run's cwd is SCRATCH/cwd, so relative values would
# land there.
# set | folder | environment | converter's and launcher's options
while IFS='|' read -r want_set want_folder envs args; do
  want_set=${want_set// /} want_folder=$(sed 's/^ *//; s/ *$//; s|SCRATCH|'"$t"'|' <<<"$want_folder")
  row="[$envs] $args"
  fresh_user
  read -r -a argv <<<"$args"

  # What the converter says it uses.
  as_user "$envs" "$convert_tool" "${argv[@]}" list
  c_set=none c_folder=none
  if [ "$status" -eq 0 ]; then
    c_set=$(sed -n 's/^Letter set \([^ ]*\) .*/\1/p' <<<"$out")
    c_folder=$(sed -n 's/^Your own letters: //p' <<<"$out")
  elif [[ $err == *"no letter set"* || $err == *"not a letter set"* ]]; then
    c_set=none
  elif [[ $err == *"letters folder"* ]]; then
    c_set=$want_set # list needs a folder; the set is seen through the picture below
  else
    fail "$row: lettrino-convert list: status $status: $err"
  fi
  [ "$c_set" = "$want_set" ] || fail "$row: lettrino-convert uses the set $c_set, expected $want_set"
  [ "$c_folder" = "$want_folder" ] || fail "$row: lettrino-convert uses the folder $c_folder, expected $want_folder"

  # What the launcher uses.
  as_user "$envs" "$launcher" "${argv[@]}"
  if [ "$want_set" = none ]; then
    { [ "$status" -eq 2 ] && [ ! -e "$report" ]; } || fail "$row: the launcher took a set the converter refused: $err"
    continue
  fi
  { [ "$status" -eq 1 ] && [ -e "$report" ]; } || fail "$row: the launcher: status $status: $err"
  l_set=$(sed -n 's/^set //p' "$report")
  [ "$l_set" = "$sets/$want_set/a1.ico" ] || fail "$row: the launcher's a1.ico leads to $l_set, not the set $want_set"

  # The converter's picture for cat is what the launcher shows for C.
  as_user "$envs" "$convert_tool" "${argv[@]}" picture "$work/red.png" cat
  if [ "$want_folder" = none ]; then
    { [ "$status" -eq 1 ] && [[ $err == *--to* ]]; } || fail "$row: lettrino-convert without a letters folder: status $status: $err"
    want_cat=$sets/$want_set/cat.bmp
  else
    { [ "$status" -eq 0 ] && [ -f "$want_folder/cat.bmp" ]; } || fail "$row: lettrino-convert picture: status $status: $out $err"
    want_cat=$want_folder/cat.bmp
  fi
  rm -f "$report"
  as_user "$envs" "$launcher" "${argv[@]}"
  l_cat=$(sed -n 's/^cat //p' "$report")
  [ "$l_cat" = "$want_cat" ] || fail "$row: the launcher's cat.bmp leads to $l_cat, expected $want_cat"
  # Nothing was written anywhere else on the user's side.
  written=$(cd "$t" && find . -type f | sort | tr '\n' ' ')
  [ "$want_folder" = none ] && want_written="" || want_written="./${want_cat#"$t"/} "
  [ "$written" = "$want_written" ] || fail "$row: files made: $written"
done <<'EOF'
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=C.UTF-8                        |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=en_GB.UTF-8                    |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=en_GB.ISO-8859-15@euro         |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=fr_FR.UTF-8                    |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LC_MESSAGES=en_GB.UTF-8 LANG=en_US.UTF-8 |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LC_ALL=fr_FR.UTF-8 LANG=en_GB.UTF-8 |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LC_ALL=C LANG=en_GB.UTF-8           |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LC_ALL=fr_FR.UTF-8 LC_MESSAGES=en_GB.UTF-8 |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANGUAGE=fr_FR:en_GB:en LANG=en_US.UTF-8 |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANGUAGE=::en_GB LANG=C             |
de      | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=de_AT.UTF-8                    |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANGUAGE=xx:xx_YY LANG=C            |
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=en_US.UTF-8                    | --letters en-GB
en-GB   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=en_US.UTF-8                    | --letters=en-GB
de      | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home LANG=en_GB.UTF-8                    | --letters de
none    | none                                  | HOME=SCRATCH/home                                     | --letters xx
none    | none                                  | HOME=SCRATCH/home                                     | --letters fr-FR
none    | none                                  | HOME=SCRATCH/home                                     | --letters ./en-US
none    | none                                  | HOME=SCRATCH/home                                     | --letters ../share/lettrino/en-US
en-US   | SCRATCH/my data/lettrino/letters            | HOME=SCRATCH/home XDG_DATA_HOME=SCRATCH/my\ data            |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home XDG_DATA_HOME=data                  |
en-US   | SCRATCH/home/.local/share/lettrino/letters  | HOME=SCRATCH/home XDG_DATA_HOME=                      |
en-US   | SCRATCH/xdg/lettrino/letters                | XDG_DATA_HOME=SCRATCH/xdg                             |
en-US   | none                                  | XDG_DATA_HOME=data                              |
en-US   | none                                  | HOME=home                                       |
en-US   | none                                  | HOME=                                           |
EOF

# --- Which of the user's files count: `list` marks a file "yours" exactly when the
# launcher uses it (a readable regular file, also through a link).
# kind | how it is made in the letters folder L | used
fresh_user
L=$t/home/.local/share/lettrino/letters
apple=$sets/en-US/apple.bmp
while IFS='|' read -r kind setup used; do
  # shellcheck disable=SC2001 # a run of trailing spaces, which no expansion strips
  kind=$(sed 's/ *$//' <<<"$kind") used=${used// /}
  rm -rf "$L"
  mkdir -p "$L"
  eval "$setup"
  [ ${#runner[@]} -eq 0 ] || chown -h 65534:65534 "$L" "$L/cat.bmp"
  as_user "HOME=SCRATCH/home LANG=C" "$convert_tool" list
  [ "$status" -eq 0 ] || fail "$kind: lettrino-convert list: status $status: $err"
  c_line=$(grep '^c ' <<<"$out")
  rm -f "$report"
  as_user "HOME=SCRATCH/home LANG=C" "$launcher"
  l_cat=$(sed -n 's/^cat //p' "$report")
  if [ "$used" = yes ]; then
    [ "$l_cat" = "$L/cat.bmp" ] || fail "$kind: the launcher does not use it ($l_cat)"
    [[ $c_line == *"cat.bmp yours"* ]] || fail "$kind: list does not mark it yours: $c_line"
  else
    [ "$l_cat" = "$sets/en-US/cat.bmp" ] || fail "$kind: the launcher uses it ($l_cat)"
    [[ $c_line == *"cat.bmp yours"* ]] && fail "$kind: list marks it yours, though the shipped one is used: $c_line"
  fi
done <<'EOF'
a regular file          | cp "$apple" "$L/cat.bmp"                             | yes
a link to a file        | cp "$apple" "$L/mine.bmp"; ln -s mine.bmp "$L/cat.bmp" | yes
a dangling link         | ln -s gone.bmp "$L/cat.bmp"                          | no
a folder                | mkdir "$L/cat.bmp"                                   | no
a FIFO                  | mkfifo "$L/cat.bmp"                                  | no
EOF
# Unreadable files are only unreadable when the tools do not run as root.
if [ ${#runner[@]} -gt 0 ]; then
  rm -rf "$L" && mkdir -p "$L" && cp "$apple" "$L/cat.bmp" && chown -R 65534:65534 "$L" && chmod 000 "$L/cat.bmp"
  as_user "HOME=SCRATCH/home LANG=C" "$convert_tool" list
  [[ $(grep '^c ' <<<"$out") == *"cat.bmp yours"* ]] && fail "an unreadable file: list marks it yours: $out"
  rm -f "$report"
  as_user "HOME=SCRATCH/home LANG=C" "$launcher"
  [ "$(sed -n 's/^cat //p' "$report")" = "$sets/en-US/cat.bmp" ] || fail "an unreadable file: the launcher uses it"
fi
note "the launcher and lettrino-convert agree on the set, the letters folder and which files are the user's"
