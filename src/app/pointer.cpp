#include "app/pointer.h"

#include "lessons/lesson.h"
#include "platform/mouse.h"
#include "screens/board.h"
#include "shared/shared.h"
#include "shared/way_out.h"

// An arrow pointing up and to the left: screen mask 1 with pointer mask 0 keeps the screen
// pixel, both 0 give the black outline, screen 0 with pointer 1 the white body.
const uint16_t pointer_shape[32] = {
    // screen mask
    0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,  //
    0x801F, 0x800F, 0x80FF, 0x887F, 0xBC7F, 0xFC3F, 0xFE1F, 0xFE0F,  //
    // pointer mask
    0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,  //
    0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0100, 0x0180, 0x00C0, 0x0000,  //
};

// The hot spot is the block's top-left pixel, one column left of the arrow's tip.
const int16_t pointer_hot_x = 0;
const int16_t pointer_hot_y = 0;

void set_pointer(const uint16_t shape[32], int16_t hot_x, int16_t hot_y) {
  mouse_set_pointer(shape, hot_x, hot_y);
  mouse_set_columns(0, 639);
  mouse_set_rows(0, 479);
  mouse_show();
}

void show_pointer() {
  mouse_show();
}

void hide_pointer() {
  mouse_hide();
}

int16_t poll_mouse() {
  int16_t column = 0;
  int16_t row = 0;
  int16_t buttons = mouse_status(&column, &row);

  if (buttons == 0) show_pointer();

  // Away from the cells (columns 625-639 of the bar's rows too) the last selection stays.
  const int16_t cell = letter_at(column, row);
  if (cell != 0) selected_letter = cell;

  if (buttons == 1 && selected_letter != 0) run_lesson(selected_letter);

  if (buttons == 2) close_graphics_and_end();
  return buttons;
}
