#!/usr/bin/env bash
# Builds Lettrino if needed and starts it on the shipped letters (the data folder is the
# current directory of a run). Installs only what building and running need. On a tree
# already built, and unchanged since, it starts the program at once: no package check,
# configure or build runs then.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
# Touched after each set-up and build that this command made. A file of the checkout newer
# than it, or a package installed or removed since, sends the command through the set-up
# again.
built=$build/.run-built

up_to_date() {
  [ -x "$build/lettrino" ] && [ -x "$build/plany" ] && [ -f "$built" ] &&
    [ "$built" -nt "$here/scripts/setup.sh" ] && [ "$built" -nt /var/lib/dpkg/status ] &&
    [ -z "$(find "$here" \( -name .git -o -name build -o -name 'build-*' \) -prune -o \
      -newer "$built" -type f -print -quit)" ]
}

if ! up_to_date; then
  "$here/scripts/setup.sh" --run "$build"
  touch "$built"
fi
cd "$here/assets/en-US"
exec "$build/lettrino"
