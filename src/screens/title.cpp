#include "screens/title.h"

#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screens/text.h"
#include "shared/shared.h"
#include "shared/way_out.h"

namespace {
struct title_letter {
  const char* text;  // passed to text_at as its format: one letter, no "%"
  int16_t column;
  int colour;
};

// "LETTRINO", eight 48 x 48 letters on row 130, 50 columns apart.
const title_letter title_letters[8] = {
    {"L", 105, 12},  // light blue
    {"E", 155, 10},  // light green
    {"T", 205, 9},   // light red
    {"T", 255, 13},  // light magenta
    {"R", 305, 11},  // yellow
    {"I", 355, 4},   // blue
    {"N", 405, 14},  // light cyan
    {"O", 455, 12},  // light blue again
};

const char prompt_text[] = "Press any key to continue or ESC to exit.";
}  // namespace

void title_screen() {
  // Drawn over the parade's icons, which stay until the board clears the screen.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 6);
  for (const title_letter& letter : title_letters) {
    setcolor(letter.colour);
    text_x = letter.column;
    text_y = 130;
    // Each letter is its own format text; none holds a "%".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    text_at(text_x, text_y, letter.text);
#pragma GCC diagnostic pop
  }
  key_prompt();
}

void key_prompt() {
  setcolor(15);
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  text_x = 80;
  text_y = 450;
  text_at(text_x, text_y, prompt_text);

  // One byte: an extended key continues on its 0 and leaves its scan code waiting.
  int key = read_key();

  // Drawing the same text in the background colour takes back exactly its pixels.
  setcolor(0);
  text_x = 80;
  text_y = 450;
  text_at(text_x, text_y, prompt_text);

  if (key == key_escape) close_graphics_and_end();
}
