#!/usr/bin/env bash
# cmake --install into a staging folder (DESTDIR and a prefix): the layout a desktop needs,
# and the installed launcher, started from an unrelated folder, runs the program on the
# installed letters with the user's own picture for B in place of the shipped one: the board
# appears and B's lesson runs, as the headless build draws them on those files.
source "$(dirname "$0")/lib.sh"

install_staged

for f in bin/lettrino bin/lettrino-convert libexec/lettrino/lettrino libexec/lettrino/plany; do
  [ -x "$installed/$f" ] || fail "$f is not installed as a program"
done
for f in share/applications/lettrino.desktop share/metainfo/io.github.lettrino.Lettrino.metainfo.xml \
  share/man/man6/lettrino.6.gz share/man/man1/lettrino-convert.1.gz \
  share/doc/lettrino/{copyright,changelog.Debian.gz,README} \
  share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/lettrino.png; do
  [ -s "$installed/$f" ] || fail "$f is not installed"
done
for size in 32 64 128 256; do
  [ "$(identify -format '%wx%h' "$installed/share/icons/hicolor/${size}x$size/apps/lettrino.png")" = "${size}x$size" ] ||
    fail "the ${size}x$size icon has another size"
done
# The data set exactly as shipped; no installed text (launcher, entries) names the build folder.
(cd "$source_dir/assets/en-US" && ls -- *.ico *.bmp *.wav manifest.tsv) >"$work/shipped.txt"
(cd "$installed/share/lettrino/en-US" && ls) >"$work/installed-data.txt"
diff "$work/shipped.txt" "$work/installed-data.txt" >/dev/null || fail "installed data differ: $(diff "$work/shipped.txt" "$work/installed-data.txt" | head)"
while read -r f; do
  cmp -s "$source_dir/assets/en-US/$f" "$installed/share/lettrino/en-US/$f" || fail "share/lettrino/en-US/$f differs from assets/en-US/$f"
done <"$work/shipped.txt"
grep -rlI "$build" "$installed" && fail "installed text files name the build folder"
# The installed player itself runs: a missing file ends it at once with a failure.
if timeout 5 "$installed/libexec/lettrino/plany" "$work/missing.wav" 2>"$work/plany.err"; then
  fail "the installed player reported success on a missing file"
fi
[ -s "$work/plany.err" ] || fail "the installed player gave no message for a missing file"

# Each install component alone, as each Debian package gets it: the program's has neither
# the converter nor the letter sets, and the three together are exactly the whole install
# (so no file belongs to two packages or to none).
for component in program data parents; do
  DESTDIR=$work/component-$component cmake --install "$build" --prefix "$prefix" --component "$component" \
    >>"$work/install.log" || fail "cmake --install --component $component failed: $(tail -n 5 "$work/install.log")"
  (cd "$work/component-$component" && find . ! -type d) >>"$work/components.txt"
done
(cd "$root" && find . ! -type d | sort) >"$work/whole.txt"
sort "$work/components.txt" | diff - "$work/whole.txt" >"$work/components.diff" ||
  fail "the components do not add up to the whole install: $(head "$work/components.diff")"
for f in bin/lettrino-convert share/lettrino; do
  [ ! -e "$work/component-program$prefix/$f" ] || fail "the program's component holds $f"
done
[ -x "$work/component-parents$prefix/bin/lettrino-convert" ] || fail "the parents' component has no lettrino-convert"

for f in share/man/man6/lettrino.6.gz share/man/man1/lettrino-convert.1.gz share/doc/lettrino/changelog.Debian.gz; do
  gzip -t "$installed/$f" || fail "$f is not gzip-compressed"
done

# From here the logging player stands in for the installed one, so the cues can be seen.
write_player "$installed/libexec/lettrino/plany"
: >"$work/cues.log"
mkdir "$work/elsewhere"
app_program=$installed/bin/lettrino
app_folder=$work/elsewhere
# The user's letters: B's picture is the apple. The set is pinned to en-US through the locale.
export XDG_DATA_HOME=$work/xdg LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C.UTF-8
mkdir -p "$XDG_DATA_HOME/lettrino/letters" "$work/mixed"
cp "$source_dir/assets/en-US/apple.bmp" "$XDG_DATA_HOME/lettrino/letters/ball.bmp"
cp "$source_dir"/assets/en-US/* "$work/mixed/"
cp "$source_dir/assets/en-US/apple.bmp" "$work/mixed/ball.bmp"
b=$(cell_x 2)
headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/board.png pointer
mouse 0 $b $cell_y
mouse 1 $b $cell_y
mouse 0 $b $cell_y
snap $work/lesson-b.png pointer
key 27
mouse 0 $b $cell_y" "$work/mixed"

start_x
reach_board 560 200
expect_screen "$work/board.png" board
[ "$(cues_from 1 | wc -w)" -eq 27 ] || fail "parade cues: $(cues_from 1)"
set_player_delay 0.15
click 1 "$b" $cell_y
wait_cues 29
expect_screen "$work/lesson-b.png" lesson-b
[ "$(cues_from 28)" = "b1.wav ball.wav" ] || fail "lesson cues: $(cues_from 28)"
press_key Escape
expect_exit 1
cmp -s "$source_dir/assets/en-US/apple.bmp" "$XDG_DATA_HOME/lettrino/letters/ball.bmp" || fail "the user's ball.bmp changed"
note "installed under DESTDIR$prefix; the launcher ran the board and B's lesson with the user's picture from another folder"
