#!/usr/bin/env bash
# The Debian packages: cpack -G DEB builds exactly lettrino, lettrino-data and
# lettrino-parents, each with its run-time libraries and the others declared (lettrino
# without the converter's image libraries), lintian finds nothing in them, and a family's
# way through them works: lettrino alone installs with hardened binaries and its documents
# and runs B's lesson with the user's own picture, without any converter; adding
# lettrino-parents brings lettrino-convert, whose picture C's lesson then shows; removing
# lettrino-parents takes its files away while C's lesson still shows the family's picture;
# purging all three leaves no file of theirs and the user's letters as they were. No step
# changes the user's letters folder.
# Needs root and a working apt; skipped otherwise, and when one of the packages is already
# installed (this test must not take away a copy someone installed on purpose).
source "$(dirname "$0")/lib.sh"

skip() {
  echo "skipped: $*"
  exit 77  # ctest shows the test as not run
}
packages=(lettrino lettrino-data lettrino-parents)
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
{ command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; } || skip "no apt-get here"
apt-get check >/dev/null 2>&1 || skip "apt is not usable here (apt-get check failed)"
installed_status() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true; }
is_installed() { [ "$(installed_status "$1")" = "install ok installed" ]; }
for p in "${packages[@]}"; do
  is_installed "$p" && skip "a $p package is already installed"
done
# apt-get without questions, failing with its log. Another apt or dpkg at work on the
# machine holds the lock for a while: apt waits up to two minutes for it.
apt_get() { # LOG ARGS...
  local log=$work/apt-$1.log
  shift
  (cd "$work/pkg" && DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=120 "$@") >"$log" 2>&1 ||
    fail "apt-get $*: $(tail -n 5 "$log")"
}

# The parents' corner is built beside the program when the checkout has it; its files are
# checked only then (the build's list of targets says, not a file that an older
# configuration may have left).
corner=""
grep -q '/lettrino-parents\.dir$' "$build/CMakeFiles/TargetDirectories.txt" && corner=1

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
arch=$(dpkg --print-architecture)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")-1
expected="lettrino-data_${version}_all.deb lettrino-parents_${version}_$arch.deb lettrino_${version}_$arch.deb"
made=$(cd "$work/pkg" && printf '%s\n' *.deb | sort | tr '\n' ' ')
[ "$made" = "$expected " ] || fail "cpack made $made; expected $expected"
deb_of() { echo "$work/pkg/${1}_${version}_$([ "$1" = lettrino-data ] && echo all || echo "$arch").deb"; }
cp "$work"/pkg/*.deb "$artifacts/"

# What each package declares: the program's libraries and its data, never the converter's.
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
depends=$(field lettrino Depends)
for want in "lettrino-data (= $version)" libsdl2-2.0-0 libpulse0; do
  [[ $depends == *"$want"* ]] || fail "lettrino does not depend on $want: $depends"
done
for heavy in libvips libsndfile libsamplerate libebur128; do
  [[ $depends == *"$heavy"* ]] && fail "lettrino depends on the converter's $heavy: $depends"
done
[ "$(field lettrino Suggests)" = lettrino-parents ] || fail "lettrino suggests $(field lettrino Suggests)"
[ -z "$(field lettrino Recommends)" ] || fail "lettrino recommends $(field lettrino Recommends)"
parents_depends=$(field lettrino-parents Depends)
for want in "lettrino (= $version)" libvips42 libsndfile1; do
  [[ $parents_depends == *"$want"* ]] || fail "lettrino-parents does not depend on $want: $parents_depends"
done
[ -z "$(field lettrino-data Depends)" ] || fail "lettrino-data depends on $(field lettrino-data Depends)"

# Which package holds what.
contents() { dpkg-deb -c "$(deb_of "$1")" | awk '{print substr($6, 2)}'; }
holds() { contents "$1" | grep -xF "$2" >/dev/null; }
for p in "${packages[@]}"; do
  for f in copyright changelog.Debian.gz; do
    holds "$p" "/usr/share/doc/$p/$f" || fail "$p has no /usr/share/doc/$p/$f"
  done
done
parents_files=(/usr/bin/lettrino-convert /usr/share/man/man1/lettrino-convert.1.gz)
[ -n "$corner" ] && parents_files+=(/usr/libexec/lettrino/lettrino-parents /usr/share/applications/lettrino-parents.desktop)
for f in "${parents_files[@]}"; do
  holds lettrino-parents "$f" || fail "lettrino-parents lacks $f"
done
contents lettrino | grep -E 'lettrino-convert|lettrino-parents|^/usr/share/lettrino/.' &&
  fail "lettrino holds files of the other packages"
contents lettrino-data |
  grep -vE '^/(usr/(share/(doc/|lintian/)?)?)?$|^/usr/share/(lettrino|doc/lettrino-data|lintian/overrides)(/|$)' &&
  fail "lettrino-data holds more than the letter sets"
holds lettrino-data /usr/share/lettrino/en-US/manifest.tsv || fail "lettrino-data lacks the en-US set"

# lintian as a maintainer runs it, all three together; each override is explained in
# packaging/lintian/.
command -v lintian >/dev/null || fail "lintian is missing (Debian package lintian)"
lintian_status=0
lintian --info --display-info --fail-on error,warning,info "$work"/pkg/*.deb >"$work/lintian.log" 2>&1 || lintian_status=$?
cp "$work/lintian.log" "$artifacts/"
[ "$lintian_status" -eq 0 ] || fail "lintian (status $lintian_status): $(grep -E '^[EWI]: ' "$work/lintian.log" || tail -n 5 "$work/lintian.log")"

# The user's own letters, there before the packages and never touched by them.
export XDG_DATA_HOME=$work/xdg LANGUAGE="" LC_ALL="" LC_MESSAGES="" LANG=C.UTF-8
mine=$XDG_DATA_HOME/lettrino/letters
mkdir -p "$mine"
cp "$source_dir/assets/en-US/apple.bmp" "$mine/ball.bmp"
cp "$source_dir/assets/en-US/a1.wav" "$mine/ball.wav"
user_state() { (cd "$mine" && stat -c '%n %i %s %Y' -- * && sha256sum -- *); }
user_state >"$work/user-before.txt"
keeps_letters() { user_state | cmp -s - "$work/user-before.txt" || fail "$1 changed the user's letters"; }

test_cleanup() {
  local p still=()
  for p in "${packages[@]}"; do is_installed "$p" && still+=("$p"); done
  ((${#still[@]} == 0)) || apt-get purge -y -q -o DPkg::Lock::Timeout=120 "${still[@]}" >/dev/null 2>&1
  return 0
}

# Every protection on. Stack clash protection shows as "unknown" when no function has a
# frame large enough to need probes. Control-flow protection is left out of hardening-check's
# verdict: Debian 12's C library start files carry no IBT/SHSTK note, so no program linked
# against them gets one (/usr/bin/ls has none either); that the code is built with
# -fcf-protection shows in its endbr64 landing pads.
command -v hardening-check >/dev/null || fail "hardening-check is missing (Debian package devscripts)"
hardened() { # BINARY...
  local bin
  for bin in "$@"; do
    hardening-check --nocfprotection "$bin" >"$work/hardening.log" 2>&1 ||
      fail "hardening-check $bin: $(cat "$work/hardening.log")"
    objdump -d "$bin" | grep -c endbr64 >/dev/null || fail "$bin is not built with -fcf-protection"
    cat "$work/hardening.log" >>"$artifacts/hardening.log"
  done
}

# The menu's command from another folder, with the package's own player (no sound device
# here: it gives up at once and the program goes on), on the installed set with the user's
# letters in place of the shipped ones: the board, then letter K's lesson, as the headless
# build draws them on the same files.
start_x
mkdir "$work/elsewhere"
app_program=/usr/bin/lettrino
app_folder=$work/elsewhere
lesson_shows() { # K NAME
  local x
  x=$(cell_x "$1")
  rm -rf "$work/mixed"
  mkdir "$work/mixed"
  cp /usr/share/lettrino/en-US/* "$work/mixed/"
  cp "$mine"/* "$work/mixed/"
  headless_run "$(pass_title_script 560 200)
mouse 0 560 200
snap $work/board.png pointer
mouse 0 $x $cell_y
mouse 1 $x $cell_y
mouse 0 $x $cell_y
snap $work/lesson.png pointer
key 27
mouse 0 $x $cell_y" "$work/mixed"
  start_app
  window_id >/dev/null
  park_pointer 560 200
  press_key space
  expect_screen "$work/board.png" "$2-board" 20
  click 1 "$x" $cell_y
  expect_screen "$work/lesson.png" "$2-lesson" 20
  press_key Escape
  expect_exit 1
}

# 1. lettrino alone (with its data): the child's program, and no converter.
apt_get install-lettrino install "./$(basename "$(deb_of lettrino)")" "./$(basename "$(deb_of lettrino-data)")"
{ is_installed lettrino && is_installed lettrino-data; } || fail "not installed: lettrino $(installed_status lettrino), lettrino-data $(installed_status lettrino-data)"
is_installed lettrino-parents && fail "installing lettrino brought lettrino-parents"
keeps_letters "installing lettrino"
{ [ -x /usr/bin/lettrino ] && [ -x /usr/libexec/lettrino/lettrino ] && [ -x /usr/libexec/lettrino/plany ]; } ||
  fail "the programs are not in /usr/bin and /usr/libexec/lettrino"
[ -e /usr/bin/lettrino-convert ] || command -v lettrino-convert >/dev/null &&
  fail "lettrino-convert is there without lettrino-parents"
for f in copyright changelog.Debian.gz README; do
  [ -s "/usr/share/doc/lettrino/$f" ] || fail "/usr/share/doc/lettrino/$f is missing"
done
[ "$(lettrino --version)" = "lettrino ${version%-*}" ] || fail "lettrino --version says $(lettrino --version)"
# Where the launcher knows the parents' corner, asking for it says what to install.
if grep -q -- '--parents' /usr/bin/lettrino; then
  status=0
  lettrino --parents >"$work/parents.out" 2>"$work/parents.err" || status=$?
  { [ "$status" -eq 2 ] && [ "$(wc -l <"$work/parents.err")" -eq 1 ] && grep -q lettrino-parents "$work/parents.err"; } ||
    fail "lettrino --parents without the corner: status $status, $(cat "$work/parents.out" "$work/parents.err")"
fi
hardened /usr/libexec/lettrino/lettrino /usr/libexec/lettrino/plany
desktop-file-validate /usr/share/applications/lettrino.desktop >"$work/validate.log" 2>&1 ||
  fail "installed desktop entry: $(cat "$work/validate.log")"
appstreamcli validate --no-net /usr/share/metainfo/io.github.lettrino.Lettrino.metainfo.xml >>"$work/validate.log" 2>&1 ||
  fail "installed metainfo: $(cat "$work/validate.log")"
# A reinstall unpacks every file of both packages again.
apt_get reinstall install --reinstall "./$(basename "$(deb_of lettrino)")" "./$(basename "$(deb_of lettrino-data)")"
keeps_letters "reinstalling lettrino"
lesson_shows 2 alone-b

# 2. lettrino-parents beside it: the converter makes C's picture and word, and C's lesson
# shows the family's picture.
apt_get install-parents install "./$(basename "$(deb_of lettrino-parents)")"
is_installed lettrino-parents || fail "lettrino-parents not installed: $(installed_status lettrino-parents)"
keeps_letters "installing lettrino-parents"
dpkg -L lettrino-parents >"$work/parents-files.txt"
hardened /usr/bin/lettrino-convert
if [ -n "$corner" ]; then
  hardened /usr/libexec/lettrino/lettrino-parents
  desktop-file-validate /usr/share/applications/lettrino-parents.desktop >"$work/validate.log" 2>&1 ||
    fail "installed corner's desktop entry: $(cat "$work/validate.log")"
fi
convert -size 300x200 gradient:orange-navy "$work/our-cat.png"
sox -n -r 44100 "$work/word.wav" synth 0.4 sine 330 vol 0.5 pad 0.3 0.3
(cd "$work/elsewhere" && lettrino-convert picture "$work/our-cat.png" cat && lettrino-convert sound "$work/word.wav" cat) \
  >"$work/convert.log" 2>&1 || fail "the installed lettrino-convert: $(cat "$work/convert.log")"
{ [ -f "$mine/cat.bmp" ] && [ -f "$mine/cat.wav" ]; } || fail "lettrino-convert wrote elsewhere: $(cat "$work/convert.log")"
cmp -s "$mine/cat.bmp" /usr/share/lettrino/en-US/cat.bmp && fail "the converted cat.bmp is the shipped one"
user_state >"$work/user-before.txt"
lesson_shows 3 parents-c

# 3. lettrino-parents removed: its files go, the program and the family's cat stay.
apt_get remove-parents remove lettrino-parents
is_installed lettrino-parents && fail "lettrino-parents still installed after remove"
is_installed lettrino || fail "removing lettrino-parents removed lettrino: $(installed_status lettrino)"
keeps_letters "removing lettrino-parents"
left=""
while read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || left+=" $f"
done <"$work/parents-files.txt"
[ -z "$left" ] || fail "files of lettrino-parents left after remove:$left"
lesson_shows 3 removed-c

# 4. All purged: no file of any package is left, and the user's letters are as they were.
: >"$work/files.txt"
for p in lettrino lettrino-data; do dpkg -L "$p" >>"$work/files.txt"; done
apt_get purge purge "${packages[@]}"
for p in "${packages[@]}"; do
  status=$(installed_status "$p")
  [ "$status" = "" ] || [[ $status == *not-installed* ]] || fail "$p after purge: $status"
done
left=""
while read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || left+=" $f"
done <"$work/files.txt"
[ -z "$left" ] || fail "files left after purge:$left"
for d in /usr/share/lettrino /usr/libexec/lettrino /usr/share/doc/lettrino{,-data,-parents}; do
  [ ! -e "$d" ] || fail "$d left after purge"
done
keeps_letters "purging the packages"
with_corner=""
[ -n "$corner" ] && with_corner=" (with the parents' corner)"
note "$expected: lintian-clean and hardened; lettrino alone ran B's lesson with the user's picture and had no converter; lettrino-parents's converter made C's picture, which C's lesson showed before and after lettrino-parents was removed; purged cleanly, the user's letters kept$with_corner"
