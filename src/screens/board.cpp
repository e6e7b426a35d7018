#include "screens/board.h"

#include "platform/graphics.h"
#include "screens/text.h"
#include "shared/shared.h"

const letter_bar_parts letter_bar = {
    .outline = {0, 456, 624, 479},
    .cell_width = 24,
    .cells = 26,
    .letter_left = 6,
    .letter_row = 452,
    .first_letter = 'A',
    .letter_size = 8,
    .colour = 15,
};

const picture_frame_parts picture_frame = {
    .outline = {159, 59, 441, 342},
    .inside = {160, 60, 440, 341},
    .colour = 14,
};

int16_t letter_at(int16_t column, int16_t row) {
  const screen_area& outline = letter_bar.outline;
  if (row < outline.top || row > outline.bottom || column < outline.left || column > outline.right) return 0;
  const int cell = (column - outline.left) / letter_bar.cell_width + 1;
  return static_cast<int16_t>(cell > letter_bar.cells ? letter_bar.cells : cell);
}

void draw_board() {
  clearviewport();
  draw_letter_bar();
  draw_frame();

  // Both lines take the frame's colour, which draw_frame leaves current.
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  text_x = 100;
  text_y = 360;
  text_at(text_x, text_y, "Use LEFT MOUSE BUTTON to choose a letter.");
  text_x = 80;
  text_y = 400;
  text_at(text_x, text_y, "Press ESC key or RIGHT MOUSE BUTTON to EXIT.");
}

void draw_letter_bar() {
  const screen_area& outline = letter_bar.outline;
  setcolor(letter_bar.colour);
  rectangle(outline.left, outline.top, outline.right, outline.bottom);
  for (int k = 0; k <= letter_bar.cells; ++k) {
    const int divider = outline.left + letter_bar.cell_width * k;
    line(divider, outline.top, divider, outline.bottom);
  }
  settextstyle(SMALL_FONT, HORIZ_DIR, letter_bar.letter_size);
  for (int k = 0; k < letter_bar.cells; ++k) {
    text_y = letter_bar.letter_row;
    text_x = static_cast<int16_t>(outline.left + letter_bar.cell_width * k + letter_bar.letter_left);
    text_at(text_x, text_y, "%c", letter_bar.first_letter + k);
  }
}

void draw_frame() {
  const screen_area& outline = picture_frame.outline;
  setcolor(picture_frame.colour);
  rectangle(outline.left, outline.top, outline.right, outline.bottom);
}

void clear_picture_area() {
  // Exactly the inside of the frame, whatever an earlier lesson left there. A border fill
  // from inside, as the board was first designed, would keep every colour-14 pixel of a
  // picture (and what it encloses), and would escape through a frame line that a large
  // image overdrew and wipe the letter bar.
  const screen_area& inside = picture_frame.inside;
  setfillstyle(SOLID_FILL, 0);
  setcolor(0);
  bar(inside.left, inside.top, inside.right, inside.bottom);
}
