// The parents' corner: a program of its own beside the child's, in the same window and the
// same 640 x 480, 16-colour picture. A parent chooses a letter, sees its icons and picture as
// its lesson shows them, and gives it a picture or a voice of the family's own.
#include <cstdio>

#include "app/pointer.h"
#include "parents/corner.h"
#include "parents/corner_screens.h"
#include "parents/corner_state.h"
#include "pictures/display_palette.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/parents.h"
#include "platform/process.h"
#include "shared/shared.h"

int main() {
  char message[parents_line_size];
  if (!letters_open(message)) {
    console_printf("lettrino-parents: %s\n", message);
    end_program(1);
  }
  int16_t mouse_buttons = 0;
  mouse_reset(&mouse_buttons);

  initgraph(&graph_driver, &graph_mode, "");
  int error = graphresult();
  if (error != grOk) {
    console_printf("lettrino-parents: the window cannot be opened: %s\n", grapherrormsg(error));
    end_program(1);
  }
  setallpalette(&display_palette);
  draw_corner();
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);

  for (;;) {
    if (key_waiting()) {
      int key = read_key();
      if (key == 0)
        corner_extended_key(uint8_t(read_key()));
      else
        corner_key(uint8_t(key));
    }
    int16_t column = 0, row = 0;
    int16_t buttons = mouse_status(&column, &row);
    if (buttons == 0) show_pointer();
    if ((buttons & 1) && !(last_buttons & 1)) corner_click(column, row);
    last_buttons = buttons;
    char dropped[parents_path_size];
    if (take_dropped_file(dropped)) corner_dropped(dropped);
    if (letters_changed()) corner_folder_changed();
    if (mode == mode_recording) corner_recording_pass();
  }
}
