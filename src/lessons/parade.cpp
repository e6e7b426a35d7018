#include "lessons/parade.h"

#include "lessons/lesson_table.h"
#include "lessons/sound.h"
#include "pictures/icon.h"
#include "platform/graphics.h"
#include "shared/shared.h"

void letter_parade() {
  clearviewport();
  for (int k = 1; k <= letter_count; ++k) {
    // a to t on the first line, u to z on the second; a step of 32 whatever the icon's width.
    if (k <= 20) {
      icon_y = 0;
      icon_x = static_cast<int16_t>(32 * (k - 1));
    } else {
      icon_y = 36;
      icon_x = static_cast<int16_t>(32 * (k - 21));
    }
    if (k == letter_count) play_sound("plany and.wav");  // "... y, and z"
    image_name = lesson_table[k - 1].icon_file;
    show_icon();
    play_sound(lesson_table[k - 1].letter_cue);
  }
}
