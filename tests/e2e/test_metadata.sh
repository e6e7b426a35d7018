#!/usr/bin/env bash
# What a desktop reads about the program: the desktop entry passes desktop-file-validate
# and names what the menus need, the AppStream metainfo passes appstreamcli validate
# (offline) and launches that entry, and the man pages format without warnings.
source "$(dirname "$0")/lib.sh"

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream groff:groff-base; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})"
done
entry=$source_dir/packaging/lettrino.desktop
metainfo=$source_dir/packaging/io.github.lettrino.Lettrino.metainfo.xml

desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 || fail "desktop entry: $(cat "$work/desktop.log")"
grep -Ev ': hint: ' "$work/desktop.log" | grep -q . && fail "desktop entry warnings: $(cat "$work/desktop.log")"
for key in Name Comment Exec Icon Categories Keywords; do
  grep -q "^$key=." "$entry" || fail "the desktop entry has no $key"
done
categories=$(sed -n 's/^Categories=//p' "$entry")
for c in Education Game KidsGame; do
  [[ ";$categories" == *";$c;"* ]] || fail "the desktop entry's categories lack $c: $categories"
done
[ "$(sed -n 's/^Exec=//p' "$entry")" = lettrino ] || fail "the desktop entry does not start the launcher"
[ "$(sed -n 's/^Icon=//p' "$entry")" = lettrino ] || fail "the desktop entry's icon is not the installed lettrino.png"

appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 || fail "metainfo: $(cat "$work/metainfo.log")"
grep -q '<launchable type="desktop-id">lettrino.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch lettrino.desktop"

for page in "$source_dir/packaging/lettrino.6" "$source_dir"/tools/assets/*.1; do
  [ -f "$page" ] || continue
  LC_ALL=C.UTF-8 groff -t -man -ww -z "$page" 2>"$work/man.log" || fail "$(basename "$page") does not format"
  [ -s "$work/man.log" ] && fail "$(basename "$page"): $(cat "$work/man.log")"
done
note "desktop entry, metainfo and man pages validate"
