// Lettrino: a letter-learning program for young children. The fixed order of a run:
// mouse check, graphics screen, palette, letter parade, title and key prompt, letter
// board, pointer, then the main loop until ESC. Every way out ends with status 1.
#include "app/pointer.h"
#include "app/start.h"
#include "lessons/parade.h"
#include "pictures/display_palette.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "screens/board.h"
#include "screens/title.h"
#include "shared/shared.h"
#include "shared/way_out.h"

int main() {
  if (check_mouse() != -1) end_program(1);

  initgraph(&graph_driver, &graph_mode, "");
  int error = graphresult();
  if (error != grOk) {
    console_printf("InitGraph> %s\n", grapherrormsg(error));
    console_printf("InitGraph> Press any key to halt.");
    read_key();
    end_program(1);
  }

  setallpalette(&display_palette);
  letter_parade();
  title_screen();
  draw_board();
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);

  while (key_code != key_escape) {
    if (key_waiting()) key_code = static_cast<int16_t>(read_key());
    poll_mouse();
    if (key_code == key_digit_1) {
      hide_pointer();
      key_code = 0;
    }
    if (key_code == key_digit_2) {
      show_pointer();
      key_code = 0;
    }
  }

  close_graphics_and_end();
}
