#include "screens/board.h"

#include "platform/graphics.h"
#include "screens/text.h"
#include "shared/shared.h"

void draw_board() {
  clearviewport();
  setcolor(15);

  // The letter bar: 26 cells of 24 pixels along the bottom edge, bounded by 27 dividers.
  rectangle(0, 456, 624, 479);
  for (int x = 0; x <= 624; x += 24) line(x, 456, x, 479);

  settextstyle(SMALL_FONT, HORIZ_DIR, 8);
  for (int k = 0; k < 26; ++k) {
    text_y = 452;
    text_x = static_cast<int16_t>(6 + 24 * k);
    text_at(text_x, text_y, "%c", 'A' + k);
  }

  draw_frame();

  // Both lines take colour 14, which draw_frame leaves current.
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  text_x = 100;
  text_y = 360;
  text_at(text_x, text_y, "Use LEFT MOUSE BUTTON to choose a letter.");
  text_x = 80;
  text_y = 400;
  text_at(text_x, text_y, "Press ESC key or RIGHT MOUSE BUTTON to EXIT.");
}

void draw_frame() {
  setcolor(14);
  rectangle(159, 59, 441, 342);
}

void clear_picture_area() {
  // Exactly the inside of the frame, whatever an earlier lesson left there. A border fill
  // from inside, as the board was first designed, would keep every colour-14 pixel of a
  // picture (and what it encloses), and would escape through a frame line that a large
  // image overdrew and wipe the letter bar.
  setfillstyle(SOLID_FILL, 0);
  setcolor(0);
  bar(160, 60, 440, 341);
}
