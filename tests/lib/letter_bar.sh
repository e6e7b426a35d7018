# shellcheck shell=bash
# The letter bar's cells on the 640 x 480 picture, read from the table the program draws
# and hit-tests them from (letter_bar in src/screens/board.cpp), so that the tests and
# benchmarks click where the program looks.

letter_bar_table() { # the table's lines
  sed -n '/^const letter_bar_parts letter_bar = {/,/^};/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../../src/screens/board.cpp"
}
read -r letter_bar_left letter_bar_top _ letter_bar_bottom < <(letter_bar_table |
  sed -n 's/^ *\.outline = {\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)},.*/\1 \2 \3 \4/p') || true
letter_bar_cell_width=$(letter_bar_table | sed -n 's/^ *\.cell_width = \([0-9]*\),.*/\1/p')
letter_bar_cells=$(letter_bar_table | sed -n 's/^ *\.cells = \([0-9]*\),.*/\1/p')
if [ -z "${letter_bar_bottom:-}" ] || [ -z "$letter_bar_cell_width" ] || [ -z "$letter_bar_cells" ]; then
  echo "letter_bar.sh: the letter_bar table in src/screens/board.cpp could not be read" >&2
  exit 1
fi

# The middle column of cell K (1 for A ... 26 for Z).
letter_cell_x() { # K
  echo $((letter_bar_left + letter_bar_cell_width * ($1 - 1) + letter_bar_cell_width / 2))
}
# The bar's middle row (the lower of the two middle rows).
# shellcheck disable=SC2034 # read by the scripts that source this file
letter_cell_y=$(((letter_bar_top + letter_bar_bottom + 1) / 2))
