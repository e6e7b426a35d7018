// The letter board: the bar of letter cells A to Z, the picture frame and the instructions.
#pragma once
#include <cstdint>

#include "shared/shared.h"

// letter_bar: a row of cells along the bottom edge, one letter in each. Cell k (1 for the
// first letter) lies between the dividers at columns outline.left + cell_width * (k - 1)
// and outline.left + cell_width * k and spans the outline's rows; neighbours share a divider.
struct letter_bar_parts {
  screen_area outline;  // also the first and last dividers' columns
  int16_t cell_width;   // columns from one divider to the next
  int16_t cells;        // one more divider than cells
  int16_t letter_left;  // a letter's reference point: columns right of its cell's left divider
  int16_t letter_row;   // and its row, above the outline's top edge
  char first_letter;    // in the first cell; each next cell holds the next letter
  int16_t letter_size;  // magnification of SMALL_FONT
  int16_t colour;       // outline, dividers and letters
};
extern const letter_bar_parts letter_bar;

// The cell (1 for the first letter) that holds the pixel at (column, row), or 0 outside the
// bar. A divider between two cells belongs to the cell on its right, the last one to the
// last cell; the columns right of the last divider belong to no cell.
int16_t letter_at(int16_t column, int16_t row);

// picture_frame: the outline inside which every lesson draws, and the picture area inside it.
struct picture_frame_parts {
  screen_area outline;
  screen_area inside;  // the picture area: what a lesson may draw on and clears
  int16_t colour;      // the outline's, also left current for the instruction lines
};
extern const picture_frame_parts picture_frame;

void draw_board();          // clears the screen and draws the whole board
void draw_letter_bar();     // the bar's outline, dividers and letters, in the bar's colour
void draw_frame();          // the picture frame in its colour, which it leaves current
void clear_picture_area();  // the inside of the frame back to colour 0
