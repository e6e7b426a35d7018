#!/usr/bin/env bash
# Soak: SOAK_LESSONS lessons in a row (default 10000) on the headless stand with the shipped
# files and a silent player. Prints the open descriptors and resident memory after the first
# 100 lessons and at the end, and fails unless they are equal.
# Usage: bench/soak.sh [BUILD_DIR]   (default: build; the lettrino-soak target is built there)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
lessons=${SOAK_LESSONS:-10000}

cmake --build "$build" --target lettrino-soak >/dev/null
exec "$build/lettrino-soak" "$lessons" "$here/assets/en-US"
