#!/usr/bin/env bash
# What a desktop reads about the program: the desktop entry passes desktop-file-validate
# and names what the menus need, the AppStream metainfo passes appstreamcli validate
# (offline) and launches that entry, the man pages format without warnings, the package's
# changelog names this version and the package's maintainer, and the copyright file gives
# every shipped datum (letters, pictures, sounds, application icons) a stanza of its own
# whose licences it spells out.
source "$(dirname "$0")/lib.sh"

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream groff:groff-base \
  dpkg-parsechangelog:dpkg-dev python3:python3; do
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

# The parents' corner's entry: in the same menus, starting the launcher's --parents, with
# an icon of its own.
parents_entry=$source_dir/packaging/lettrino-parents.desktop
desktop-file-validate "$parents_entry" >"$work/parents-desktop.log" 2>&1 ||
  fail "parents' desktop entry: $(cat "$work/parents-desktop.log")"
grep -Ev ': hint: ' "$work/parents-desktop.log" | grep -q . &&
  fail "parents' desktop entry warnings: $(cat "$work/parents-desktop.log")"
[ "$(sed -n 's/^Categories=//p' "$parents_entry")" = "$categories" ] ||
  fail "the parents' desktop entry is not in the same menus"
[ "$(sed -n 's/^Exec=//p' "$parents_entry")" = "lettrino --parents" ] ||
  fail "the parents' desktop entry does not start lettrino --parents"
[ "$(sed -n 's/^Icon=//p' "$parents_entry")" = lettrino-parents ] || fail "the parents' desktop entry's icon"
for size in 32 64 128 256; do
  [ "$(identify -format '%wx%h' "$source_dir/packaging/icons/lettrino-parents-$size.png")" = "${size}x$size" ] ||
    fail "the parents' ${size}x$size icon is missing or of another size"
done

appstreamcli validate --no-net "$metainfo" >"$work/metainfo.log" 2>&1 || fail "metainfo: $(cat "$work/metainfo.log")"
for launched in lettrino.desktop lettrino-parents.desktop; do
  grep -q "<launchable type=\"desktop-id\">$launched</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $launched"
done

for page in "$source_dir/packaging/lettrino.6" "$source_dir"/tools/assets/*.1; do
  [ -f "$page" ] || continue
  LC_ALL=C.UTF-8 groff -t -man -ww -z "$page" 2>"$work/man.log" || fail "$(basename "$page") does not format"
  [ -s "$work/man.log" ] && fail "$(basename "$page"): $(cat "$work/man.log")"
done
changelog=$source_dir/packaging/changelog
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version-1" ] ||
  fail "the changelog's last entry is $(dpkg-parsechangelog -l "$changelog" -S Version), the package $version-1"
contact=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(dpkg-parsechangelog -l "$changelog" -S Maintainer)" = "$contact" ] ||
  fail "the changelog's maintainer is not the package's ($contact)"

# DEP-5: the last Files stanza matching a path is its licence; '*' matches '/' too.
(cd "$source_dir" && ls assets/*/*.ico assets/*/*.bmp assets/*/*.wav packaging/icons/*.png) >"$work/shipped.txt"
python3 - "$source_dir/packaging/copyright" "$work/shipped.txt" >"$work/copyright.log" <<'CHECK' ||
import re, sys
text = open(sys.argv[1]).read()
paragraphs = [p for p in re.split(r"\n\s*\n", text.strip())]
def fields(p):
    out, key = {}, None
    for line in p.splitlines():
        if line[:1] in (" ", "\t"):
            out[key] += "\n" + line.strip()
        else:
            key, _, value = line.partition(":")
            out[key] = value.strip()
    return out
parsed = [fields(p) for p in paragraphs]
problems = []
if not parsed[0].get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
    problems.append("the first paragraph is no DEP-5 header")
files = [(f["Files"].split(), f) for f in parsed if "Files" in f]
licences = {f["License"].split("\n")[0] for f in parsed if "License" in f and "Files" not in f}
for names, f in files:
    if "Copyright" not in f or "License" not in f:
        problems.append(f"stanza {names[0]}: no Copyright or License")
        continue
    for name in re.split(r"\s+(?:and|or)\s+", f["License"].split("\n")[0]):
        if name not in licences:
            problems.append(f"stanza {names[0]}: no License paragraph for {name}")
def glob(pattern):
    return re.compile("".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern) + "$")
for path in open(sys.argv[2]).read().split():
    stanza = None
    for names, f in files:
        if any(glob(n).match(path) for n in names):
            stanza = names
    if stanza == ["*"]:
        problems.append(f"{path} has no stanza of its own")
print("\n".join(problems))
sys.exit(1 if problems else 0)
CHECK
  fail "packaging/copyright: $(cat "$work/copyright.log")"
note "desktop entry, metainfo, man pages, changelog and copyright file check out"
