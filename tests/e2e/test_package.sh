#!/usr/bin/env bash
# The Debian package: cpack -G DEB builds it with its run-time libraries declared,
# apt-get installs it (the installed launcher reaches the board from another folder, the
# installed entries validate) and apt-get remove takes every file away again.
# Needs root and a working apt; skipped otherwise, and when lettrino is already installed
# (this test must not take away a copy someone installed on purpose).
source "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77  # ctest shows the test as not run
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg-query >/dev/null || skip "no apt-get here"
apt-get check >/dev/null 2>&1 || skip "apt is not usable here (apt-get check failed)"
installed_status() { dpkg-query -W -f='${Status}' lettrino 2>/dev/null || true; }
[ "$(installed_status)" = "install ok installed" ] && skip "a lettrino package is already installed"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
deb=$(ls "$work"/pkg/lettrino_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libsdl2-2.0-0* ]] || fail "the package does not depend on the SDL2 library: $depends"
cp "$deb" "$artifacts/"

test_cleanup() {
  [ "$(installed_status)" = "install ok installed" ] && apt-get remove -y -q lettrino >/dev/null 2>&1
  return 0
}
(cd "$work/pkg" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$(basename "$deb")") \
  >"$work/apt-install.log" 2>&1 || fail "apt-get install failed: $(tail -n 5 "$work/apt-install.log")"
[ "$(installed_status)" = "install ok installed" ] || fail "not installed after apt-get install: $(installed_status)"
dpkg -L lettrino >"$work/files.txt"

[ -x /usr/bin/lettrino ] && [ -x /usr/libexec/lettrino/lettrino ] && [ -x /usr/libexec/lettrino/plany ] ||
  fail "the programs are not in /usr/bin and /usr/libexec/lettrino"
desktop-file-validate /usr/share/applications/lettrino.desktop >"$work/validate.log" 2>&1 ||
  fail "installed desktop entry: $(cat "$work/validate.log")"
appstreamcli validate --no-net /usr/share/metainfo/io.github.lettrino.Lettrino.metainfo.xml >>"$work/validate.log" 2>&1 ||
  fail "installed metainfo: $(cat "$work/validate.log")"

# The menu's command from another folder, with the package's own player (no sound device
# here: it gives up at once and the program goes on).
mkdir "$work/elsewhere"
app_program=/usr/bin/lettrino
app_folder=$work/elsewhere
headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/board.png pointer
key 27
mouse 0 560 200" /usr/share/lettrino/en-US
start_x
start_app
window_id >/dev/null
park_pointer 560 200
press_key space
expect_screen "$work/board.png" board 20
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
for d in /usr/share/lettrino /usr/libexec/lettrino; do
  [ ! -e "$d" ] || fail "$d left after remove"
done
note "$(basename "$deb") built, installed (board from /usr/bin/lettrino), removed cleanly"
