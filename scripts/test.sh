#!/usr/bin/env bash
# Builds Lettrino and runs its whole test suite (unit, program and end-to-end tests).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# Sanitizers, fuzzing (bounded), memcheck and a soak, each in a build folder of its own.
"$here/scripts/robustness.sh"
