#!/usr/bin/env bash
# The Debian package: cpack -G DEB builds it with its run-time libraries declared, lintian
# finds no error and no warning in it, apt-get installs it with hardened binaries and its
# documents, a reinstall keeps the user's own letters, also those made with the installed
# lettrino-convert (the installed launcher, started from another folder, shows the user's
# picture in B's lesson), and apt-get remove takes every file of the package away again and
# leaves the user's letters alone.
# Needs root and a working apt; skipped otherwise, and when lettrino is already installed
# (this test must not take away a copy someone installed on purpose).
source "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77  # ctest shows the test as not run
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
{ command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; } || skip "no apt-get here"
apt-get check >/dev/null 2>&1 || skip "apt is not usable here (apt-get check failed)"
installed_status() { dpkg-query -W -f='${Status}' lettrino 2>/dev/null || true; }
[ "$(installed_status)" = "install ok installed" ] && skip "a lettrino package is already installed"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
deb=$(ls "$work"/pkg/lettrino_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libsdl2-2.0-0* ]] || fail "the package does not depend on the SDL2 library: $depends"
cp "$deb" "$artifacts/"

# lintian as a maintainer runs it; each remaining note is explained in packaging/.
command -v lintian >/dev/null || fail "lintian is missing (Debian package lintian)"
lintian_status=0
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
cp "$work/lintian.log" "$artifacts/"
[ "$lintian_status" -eq 0 ] || fail "lintian (status $lintian_status): $(grep -E '^[EW]: ' "$work/lintian.log" || tail -n 5 "$work/lintian.log")"

# The user's own letters, there before the package and never touched by it.
export XDG_DATA_HOME=$work/xdg LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C.UTF-8
mine=$XDG_DATA_HOME/lettrino/letters
mkdir -p "$mine"
cp "$source_dir/assets/en-US/apple.bmp" "$mine/ball.bmp"
cp "$source_dir/assets/en-US/a1.wav" "$mine/ball.wav"
user_state() { (cd "$mine" && stat -c '%n %i %s %Y' -- * && sha256sum -- *); }
user_state >"$work/user-before.txt"

test_cleanup() {
  [ "$(installed_status)" = "install ok installed" ] && apt-get remove -y -q lettrino >/dev/null 2>&1
  return 0
}
(cd "$work/pkg" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$(basename "$deb")") \
  >"$work/apt-install.log" 2>&1 || fail "apt-get install failed: $(tail -n 5 "$work/apt-install.log")"
[ "$(installed_status)" = "install ok installed" ] || fail "not installed after apt-get install: $(installed_status)"
dpkg -L lettrino >"$work/files.txt"
user_state | cmp -s - "$work/user-before.txt" || fail "the install changed the user's letters"
# More of the user's letters, made with the installed converter as a parent makes them.
convert -size 300x200 gradient:orange-navy "$work/our-cat.png"
sox -n -r 44100 "$work/word.wav" synth 0.4 sine 330 vol 0.5 pad 0.3 0.3
{ lettrino-convert picture "$work/our-cat.png" cat >"$work/convert.log" 2>&1 &&
  lettrino-convert sound "$work/word.wav" cat >>"$work/convert.log" 2>&1; } ||
  fail "the installed lettrino-convert: $(cat "$work/convert.log")"
{ [ -f "$mine/cat.bmp" ] && [ -f "$mine/cat.wav" ]; } || fail "lettrino-convert wrote elsewhere: $(cat "$work/convert.log")"
user_state >"$work/user-before.txt"

{ [ -x /usr/bin/lettrino ] && [ -x /usr/libexec/lettrino/lettrino ] && [ -x /usr/libexec/lettrino/plany ]; } ||
  fail "the programs are not in /usr/bin and /usr/libexec/lettrino"
for f in copyright changelog.Debian.gz README; do
  [ -s "/usr/share/doc/lettrino/$f" ] || fail "/usr/share/doc/lettrino/$f is missing"
done
[ "$(lettrino --version)" = "lettrino $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "lettrino --version says $(lettrino --version)"

# Every protection on. Stack clash protection shows as "unknown" when no function has a
# frame large enough to need probes. Control-flow protection is left out of hardening-check's verdict:
# Debian 12's C library start files carry no IBT/SHSTK note, so no program linked against
# them gets one (/usr/bin/ls has none either); that the code is built with -fcf-protection
# shows in its endbr64 landing pads.
command -v hardening-check >/dev/null || fail "hardening-check is missing (Debian package devscripts)"
for bin in /usr/libexec/lettrino/lettrino /usr/libexec/lettrino/plany /usr/bin/lettrino-convert; do
  hardening-check --nocfprotection "$bin" >"$work/hardening.log" 2>&1 ||
    fail "hardening-check $bin: $(cat "$work/hardening.log")"
  objdump -d "$bin" | grep -c endbr64 >/dev/null || fail "$bin is not built with -fcf-protection"
  cat "$work/hardening.log" >>"$artifacts/hardening.log"
done

# A reinstall unpacks every file of the package again.
(cd "$work/pkg" && DEBIAN_FRONTEND=noninteractive apt-get install --reinstall -y -q "./$(basename "$deb")") \
  >"$work/apt-reinstall.log" 2>&1 || fail "apt-get install --reinstall failed: $(tail -n 5 "$work/apt-reinstall.log")"
user_state | cmp -s - "$work/user-before.txt" || fail "the reinstall changed the user's letters"
desktop-file-validate /usr/share/applications/lettrino.desktop >"$work/validate.log" 2>&1 ||
  fail "installed desktop entry: $(cat "$work/validate.log")"
appstreamcli validate --no-net /usr/share/metainfo/io.github.lettrino.Lettrino.metainfo.xml >>"$work/validate.log" 2>&1 ||
  fail "installed metainfo: $(cat "$work/validate.log")"

# The menu's command from another folder, with the package's own player (no sound device
# here: it gives up at once and the program goes on), the user's B on the installed set.
mkdir "$work/elsewhere" "$work/mixed"
cp /usr/share/lettrino/en-US/* "$work/mixed/"
cp "$mine"/* "$work/mixed/"
app_program=/usr/bin/lettrino
app_folder=$work/elsewhere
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
start_app
window_id >/dev/null
park_pointer 560 200
press_key space
expect_screen "$work/board.png" board 20
click 1 "$b" $cell_y
expect_screen "$work/lesson-b.png" lesson-b 20
press_key Escape
expect_exit 1

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q lettrino >"$work/apt-remove.log" 2>&1 ||
  fail "apt-get remove failed: $(tail -n 5 "$work/apt-remove.log")"
status=$(installed_status)
[ "$status" = "" ] || [[ $status == *not-installed* ]] || fail "package state after remove: $status"
left=""
while read -r f; do
  [ -d "$f" ] && continue
  [ -e "$f" ] && left+=" $f"
done <"$work/files.txt"
[ -z "$left" ] || fail "files left after remove:$left"
for d in /usr/share/lettrino /usr/libexec/lettrino /usr/share/doc/lettrino; do
  [ ! -e "$d" ] || fail "$d left after remove"
done
user_state | cmp -s - "$work/user-before.txt" || fail "the removal changed the user's letters"
note "$(basename "$deb") lintian-clean and hardened; installed, reinstalled (the user's B from /usr/bin/lettrino), removed cleanly, the user's letters kept"
