#!/usr/bin/env bash
# Robustness checks, run by CI after the normal tests:
#   1. the whole tree built with AddressSanitizer and UndefinedBehaviorSanitizer, its unit
#      and program tests run, and the end-to-end smoke test run on its window program;
#   2. the renderers' fuzz harnesses built with clang and run FUZZ_SECONDS each (default 60);
#   3. one full headless run (parade, title, board, 26 lessons, ESC) under valgrind memcheck;
#   4. the soak, SOAK_LESSONS lessons in a row (default 2000).
# Every step runs even when an earlier one failed; a summary ends the output, and the status is
# non-zero when any step failed.
# Build folders (made when missing): ASAN_BUILD (build-asan), FUZZ_BUILD (build-fuzz) and
# PLAIN_BUILD (build-robust), beside the checkout's own build folder.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
asan_build=${ASAN_BUILD:-$here/build-asan}
fuzz_build=${FUZZ_BUILD:-$here/build-fuzz}
plain_build=${PLAIN_BUILD:-$here/build-robust}
fuzz_seconds=${FUZZ_SECONDS:-60}
soak_lessons=${SOAK_LESSONS:-2000}
jobs=$(nproc)
# LeakSanitizer excuses only the system libraries listed there (a block D-Bus keeps).
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp
# shellcheck source=../tests/lib/letter_bar.sh
source "$here/tests/lib/letter_bar.sh"

summary=()
failed=0
passed_steps=0
failed_steps=0
record() { # record STEP STATUS DETAIL
  local mark=ok
  if [ "$2" -ne 0 ]; then mark=FAILED; failed=1; failed_steps=$((failed_steps + 1)); else passed_steps=$((passed_steps + 1)); fi
  summary+=("$(printf '%-28s %-6s %s' "$1" "$mark" "$3")")
}
step() { echo; echo "=== robustness: $* ==="; }

configure() { # configure BUILD_DIR CMAKE_ARGS...
  local build=$1
  shift
  cmake -S "$here" -B "$build" "$@" >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; return 1; }
}

# 1. Sanitizers over the whole tree.
step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests ($asan_build)"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
status=0
configure "$asan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLETTRINO_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" && cmake --build "$asan_build" -j"$jobs" || status=$?
asan_built=$status
detail="build failed"
if [ "$status" -eq 0 ]; then
  # Unit and program tests, not the end-to-end label, nor the web label: the site and its
  # browser tests run WebAssembly and a browser, nothing the sanitizers build. A sanitizer
  # report fails its test: ASan and UBSan abort, and LeakSanitizer changes the exit status.
  (cd "$asan_build" && ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -LE 'e2e|web' --output-on-failure -j"$jobs" --timeout 600) | tee "$asan_build/robustness-ctest.log"
  status=${PIPESTATUS[0]}
  detail=$(grep -E 'tests passed' "$asan_build/robustness-ctest.log" | tail -n 1)
fi
record "sanitizers (ASan+UBSan)" "$status" "$detail"

# The window program itself under the sanitizers, with SDL and the X libraries: the
# end-to-end smoke test (parade, title, board, ESC) on the sanitizer build.
step "end-to-end smoke test on the sanitizer build"
status=$asan_built
detail="build failed"
if [ "$status" -eq 0 ]; then
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LETTRINO_BUILD="$asan_build" LETTRINO_SOURCE="$here" bash "$here/tests/e2e/test_smoke.sh" 2>&1 |
    tee "$asan_build/robustness-smoke.log"
  status=${PIPESTATUS[0]}
  detail=$(tail -n 1 "$asan_build/robustness-smoke.log")
fi
record "e2e smoke under ASan" "$status" "$detail"

# 2. Fuzzing the renderers.
step "fuzz harnesses, $fuzz_seconds s each ($fuzz_build)"
status=0
CC=clang CXX=clang++ configure "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLETTRINO_BENCH=OFF \
  -DLETTRINO_FUZZ=ON -DCMAKE_C_FLAGS="-fsanitize=address,undefined" -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined" &&
  cmake --build "$fuzz_build" -j"$jobs" --target fuzz_icon fuzz_picture || status=$?
if [ "$status" -ne 0 ]; then
  record "fuzz build" "$status" "clang build failed"
else
  for harness in icon picture; do
    work=$fuzz_build/fuzz-work/$harness
    mkdir -p "$work/corpus" "$work/artifacts"
    # New inputs go into the work corpus; the committed seeds are read, never written.
    "$fuzz_build/fuzz_$harness" -max_total_time="$fuzz_seconds" -max_len=8192 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/tests/fuzz/corpus/$harness" \
      >"$work/log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    [ "$status" -ne 0 ] && tail -n 40 "$work/log"
    record "fuzz_$harness" "$status" "${runs:-?} executions in $fuzz_seconds s (log: $work/log)"
  done
fi

# Both remaining steps use a plain optimised build.
step "plain build ($plain_build)"
status=0
configure "$plain_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLETTRINO_BENCH=OFF &&
  cmake --build "$plain_build" -j"$jobs" --target lettrino-headless lettrino-soak || status=$?
[ "$status" -ne 0 ] && record "plain build" "$status" "build failed"

# 3. One whole run under valgrind: parade, title, board, the 26 lessons, ESC.
if [ "$status" -eq 0 ]; then
  step "valgrind memcheck: a full headless run"
  run=$plain_build/valgrind-run
  mkdir -p "$run"
  {
    echo "key 13"
    echo "mouse 0 320 240"
    for k in $(seq 1 26); do
      echo "mouse 1 $(letter_cell_x "$k") $letter_cell_y"
      echo "mouse 0 320 240"
    done
    echo "key 27"
    echo "mouse 0 320 240"
  } >"$run/script"
  (cd "$here/assets/en-US" && LETTRINO_SCRIPT="$run/script" LETTRINO_TRACE="$run/trace" \
    valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --log-file="$run/valgrind.log" \
    "$plain_build/lettrino-headless" >/dev/null)
  status=$?
  opens=$(grep -c '^open ' "$run/trace")
  cues=$(grep -c '^run ' "$run/trace")
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$run/valgrind.log" | tail -n 1)
  # The program ends with status 1 on ESC; 99 is valgrind's own, for an error or a leak.
  ok=1
  [ "$status" -eq 1 ] && [ "$(tail -n 1 "$run/trace")" = "exit 1" ] && [ "$opens" -eq 806 ] && [ "$cues" -eq 79 ] &&
    [ "${errors:-1}" -eq 0 ] && ok=0
  [ "$ok" -ne 0 ] && cat "$run/valgrind.log"
  record "valgrind full run" "$ok" "status $status, $opens files opened, $cues cues, ${errors:-?} errors (log: $run/valgrind.log)"

  # 4. The soak.
  step "soak: $soak_lessons lessons"
  "$plain_build/lettrino-soak" "$soak_lessons" "$here/assets/en-US" 2>&1 | tee "$plain_build/soak.log"
  status=${PIPESTATUS[0]}
  record "soak" "$status" "$(grep -E 'descriptors|resident|run more' "$plain_build/soak.log" | sed 's/^soak: //' | paste -sd ';')"
fi

echo
echo "=== robustness summary ==="
printf '%s\n' "${summary[@]}"
echo "robustness: $passed_steps passed, $failed_steps failed"
exit "$failed"
