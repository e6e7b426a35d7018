#!/usr/bin/env bash
# Builds Lettrino and runs its whole test suite: unit, program and end-to-end tests (ctest),
# then the robustness checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# A build folder left by a checkout elsewhere cannot be configured for this one: its cache
# is removed so that the folder is configured afresh.
cache=$here/build/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$here" "$cache"; then
  echo "test: build/ was configured for another checkout; configuring it afresh"
  rm -rf "$cache" "$here/build/CMakeFiles"
fi
"$here/scripts/setup.sh" "$here/build"
# The folder may have been configured without tests or benchmarks (by scripts/run.sh, or
# the "From source" build of docs/install.md): the options are forced back on, so what this
# command promises is built and run whatever it finds. A run that finds no tests fails.
cmake -S "$here" -B "$here/build" -DLETTRINO_TESTS=ON -DLETTRINO_BENCH=ON >/dev/null
cmake --build "$here/build" -j"$(nproc)"
cd "$here/build"
# Every part runs even when an earlier one failed, so one run reports all that is wrong; the
# command fails at the end when any part did.
status=0
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600 || status=$?
[ "$status" -eq 0 ] || echo "test: ctest failed (status $status); the robustness checks run all the same"
# Sanitizers, fuzzing (bounded), memcheck and a soak, each in a build folder of its own.
robust=0
"$here/scripts/robustness.sh" || robust=$?
[ "$status" -eq 0 ] || echo "test: FAILED: ctest (status $status)"
[ "$robust" -eq 0 ] || echo "test: FAILED: the robustness checks (status $robust)"
[ "$status" -eq 0 ] && [ "$robust" -eq 0 ]
