#!/usr/bin/env bash
# Builds Lettrino if needed and starts it on the shipped letters (the data folder is the
# current directory of a run).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
cd "$here/assets/en-US"
exec "$here/build/lettrino"
