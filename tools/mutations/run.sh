#!/usr/bin/env bash
# Applies each mutation below to the source alone, rebuilds the unit and program tests (and
# every program they run), and reports which tests fail (a mutation that no test notices is
# a hole in the tests). The file is put back after each one, and on any way out of the run
# (an error, Ctrl+C, a signal); a run killed outright leaves FILE.unmutated beside the
# source, and the next run names it and stops. Not part of the test run: it takes a rebuild
# per row. Usage: tools/mutations/run.sh [BUILD_DIR]   (default: build; configured if need be)
set -uo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
jobs=${JOBS:-2}

# file # sed expression # what the mutation does
mutations=(
  "src/screens/title.cpp#s/or ESC to exit\.\"/or ESC to exit\"/#the key prompt's final period dropped"
  "src/screens/board.cpp#s/choose a letter\.\"/choose a letter\"/#the first instruction line's final period dropped"
  "src/screens/title.cpp#s/text_y = 450;/text_y = 452;/#the prompt at row 452"
  "src/screens/title.cpp#s/text_x = 80;/text_x = 90;/#the prompt at column 90"
  "src/screens/board.cpp#s/text_y = 360;/text_y = 362;/#the first instruction line at row 362"
  "src/screens/board.cpp#s/text_x = 80;/text_x = 90;/#the second instruction line at column 90"
  "src/screens/board.cpp#s/.letter_row = 452,/.letter_row = 453,/#the bar letters at row 453"
  "src/screens/title.cpp#s/text_y = 130;/text_y = 136;/#the title at row 136"
  "src/screens/title.cpp#s/{\"E\", 155, 10}/{\"E\", 156, 10}/#the title's E at column 156"
  "src/screens/board.cpp#s/.letter_size = 8,/.letter_size = 7,/#the bar letters at size 7"
  "src/screens/board.cpp#s/HORIZ_DIR, 7)/HORIZ_DIR, 6)/#the instruction lines at size 6"
  "src/app/pointer.cpp#s/0xFE1F, 0xFE0F,/0xFE1F, 0xFF0F,/#screen mask row 15 changed"
  "src/app/pointer.cpp#s/0x00C0, 0x0000,/0x0040, 0x0000,/#pointer mask row 14 changed"
  "src/pictures/display_palette.cpp#s/^\( *\)56,  \/\/ 7/\17,   \/\/ 7/;s/^\( *\)7,   \/\/ 8/\156,  \/\/ 8/#palette entries 7 and 8 swapped"
  "src/platform/core/mouse.cpp#s/mouse_driver.held | mouse_driver.clicked/mouse_driver.held/#the tap latch removed"
  "src/platform/core/mouse.cpp#/if (!mouse_driver.polled) mouse_driver.clicked = 0;/d#presses before the first poll kept"
  "src/platform/core/mouse.cpp#s/if (mouse_driver.visibility > INT16_MIN) --/--/#the visibility counter wraps"
  "src/screens/board.cpp#s/column > outline.right) return 0;/column >= outline.right) return 0;/#column 624 outside the bar"
  "src/app/pointer.cpp#s/mouse_set_pointer(shape, hot_x, hot_y)/mouse_set_pointer(shape, hot_y, hot_x)/#the hot spot's column and row swapped"
)

# The source file under a mutation, while there is one.
mutated=

# Puts the mutated file back with a fresh time stamp, so that the next build compiles it again.
restore() {
  [ -n "$mutated" ] || return 0
  cp "$mutated.unmutated" "$mutated" && rm "$mutated.unmutated"
  mutated=
}
trap restore EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A run killed outright leaves the original beside the mutated file. Which of the two is to
# be kept (the file may have been edited since) is for a person to say: the run stops.
leftovers=$(find "$here/src" -name '*.unmutated')
if [ -n "$leftovers" ]; then
  echo "a killed run left these originals; compare each with its file and move it back first:"
  echo "$leftovers"
  exit 2
fi

# Builds the tests and, as their dependencies, every program they run.
build_tests() {
  cmake --build "$build" -j"$jobs" --target unit_tests program_tests >"$build/mutation.log" 2>&1
}

# The failing tests of the current tree, one line. A binary that hangs is stopped after 5 min.
failing_tests() {
  (cd "$build" && { timeout 300 ./unit_tests --gtest_brief=1;
                    timeout 300 ./program_tests --gtest_brief=1; } 2>/dev/null |
    sed -n 's/^\[  FAILED  \] \([A-Za-z_]*\.[A-Za-z_0-9]*\).*/\1/p' | sort -u | tr '\n' ' ')
}

mkdir -p "$build"
cmake -S "$here" -B "$build" -DLETTRINO_TESTS=ON >"$build/mutation.log" 2>&1 ||
  { echo "cannot configure $build (see $build/mutation.log)"; exit 2; }
build_tests || { echo "the unmutated tree does not build (see $build/mutation.log)"; exit 2; }
baseline=$(failing_tests)
[ -z "$baseline" ] || { echo "the unmutated tree already fails: $baseline"; exit 2; }

failed_to_catch=0
for row in "${mutations[@]}"; do
  IFS='#' read -r file expression what <<<"$row"
  path=$here/$file
  cp "$path" "$path.unmutated"
  mutated=$path
  sed -i "$expression" "$path"
  if cmp -s "$path" "$path.unmutated"; then
    echo "NOT APPLIED  $what ($file: $expression)"
    restore
    failed_to_catch=1
    continue
  fi
  if ! build_tests; then
    echo "NO BUILD     $what (see $build/mutation.log)"
    restore
    continue
  fi
  failing=$(failing_tests)
  restore
  if [ -n "$failing" ]; then
    echo "CAUGHT       $what: $failing"
  else
    echo "MISSED       $what"
    failed_to_catch=1
  fi
done
# The unmutated tree again.
build_tests
exit $failed_to_catch
