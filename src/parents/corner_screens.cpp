#include "parents/corner_screens.h"

#include <cstdio>
#include <initializer_list>

#include "lessons/lesson.h"
#include "lessons/lesson_table.h"
#include "parents/corner_state.h"
#include "pictures/picture.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/parents.h"
#include "screens/board.h"
#include "screens/text.h"
#include "shared/shared.h"

namespace {

// left, top, key cap, label, key byte
const corner_button letters_buttons[] = {
    {452, 420, "Esc", "Leave", key_escape},
};
const corner_button page_buttons[] = {
    {452, 64, "P", "New picture", 'p'},            //
    {452, 98, "I", "New icon", 'i'},               //
    {452, 132, "W", "Record word", 'w'},           //
    {452, 166, "L", "Record letter", 'l'},         //
    {452, 200, "Space", "Hear it", ' '},           //
    {452, 234, "R", "Shipped files", 'r'},         //
    {452, 268, "Esc", "All letters", key_escape},  //
};
const corner_button confirm_buttons[] = {
    {140, 400, "Y", "Yes", 'y'},
    {340, 400, "N", "No", 'n'},
};
const corner_button recording_buttons[] = {
    {452, 424, "Esc", "Cancel", key_escape},
};
const corner_button waiting_word_buttons[] = {
    {100, 396, "Enter", "Keep it", key_enter},   //
    {340, 396, "Space", "Hear it again", ' '},   //
    {100, 424, "W", "Record again", 'w'},        //
    {340, 424, "Esc", "Forget it", key_escape},  //
};
const corner_button waiting_letter_buttons[] = {
    {100, 396, "Enter", "Keep it", key_enter},   //
    {340, 396, "Space", "Hear it again", ' '},   //
    {100, 424, "L", "Record again", 'l'},        //
    {340, 424, "Esc", "Forget it", key_escape},  //
};

template <int n>
const corner_button* all(const corner_button (&table)[n], int* count) {
  *count = n;
  return table;
}

// One line of the 8 x 8 font at its place, in a colour.
void say_at(int16_t column, int16_t row, int colour, const char* text) {
  setcolor(colour);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  text_x = column;
  text_y = row;
  text_at(text_x, text_y, "%s", text);
}

void draw_button(const corner_button& b) {
  setcolor(text_colour);
  rectangle(b.left, b.top, b.left + button_width - 1, b.top + button_height - 1);
  say_at(int16_t(b.left + 8), int16_t(b.top + 8), key_colour, b.key_cap);
  say_at(int16_t(b.left + 60), int16_t(b.top + 8), text_colour, b.label);
}

char upper(char letter) {
  return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
}

// The cell of the letter shown, marked inside its dividers.
void mark_cell() {
  if (shown_letter < 1) return;
  const screen_area& o = letter_bar.outline;
  int left = o.left + letter_bar.cell_width * (shown_letter - 1);
  setcolor(key_colour);
  rectangle(left + 1, o.top + 1, left + letter_bar.cell_width - 1, o.bottom - 1);
}

// The lesson's picture area as the child will see it: the ring of icons and the picture,
// from the files the child's run would use.
void draw_lesson_pictures(const lesson_row& row) {
  draw_frame();
  image_clip = picture_frame.inside;
  clear_picture_area();
  image_name = row.icon_file;
  draw_icon_ring();
  picture_x = 200;
  picture_y = 100;
  image_name = row.picture_file;
  show_picture();
  image_clip = whole_screen;
}

// Each of the four files, and whether it is the shipped one or the family's.
void draw_file_states(const letter_entry& entry) {
  struct row {
    const char* label;
    letter_file file;
  };
  const row rows[] = {
      {"Icon", icon_file},
      {"Picture", picture_file},
      {"Letter sound", letter_sound_file},
      {"Word sound", word_sound_file},
  };
  int16_t top = 64;
  for (const row& r : rows) {
    bool own = letters_own(letters_file_name(entry, r.file));
    say_at(8, top, text_colour, r.label);
    say_at(16, int16_t(top + 12), own ? own_colour : shipped_colour, own ? "your own" : "shipped");
    top = int16_t(top + 36);
  }
}

void draw_letters_screen() {
  setcolor(key_colour);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  text_x = 192;
  text_y = 40;
  text_at(text_x, text_y, "Lettrino letters");
  say_at(64, 100, text_colour, "Give a letter a picture and a voice of your own.");
  say_at(64, 116, text_colour, "Click a letter below, or type it.");
  say_at(64, 132, text_colour, "Your child sees and hears it the next time Lettrino starts.");
  char line[parents_line_size];
  std::snprintf(line, sizeof line, "Letter set: %s", letters_set_name());
  say_at(64, 164, text_colour, line);
  int n = std::snprintf(line, sizeof line, "Letters with files of your own:");
  int own = 0;
  for (int k = 0; k < letters_count(); ++k) {
    const letter_entry* e = letters_entry(k);
    bool any = false;
    for (letter_file f : {icon_file, picture_file, letter_sound_file, word_sound_file})
      any = any || letters_own(letters_file_name(*e, f));
    if (any && n + 3 < int(sizeof line)) {
      n += std::snprintf(line + n, sizeof line - size_t(n), " %c", upper(e->letter));
      ++own;
    }
  }
  say_at(64, 180, own ? own_colour : shipped_colour, own ? line : "No letter has files of your own yet.");
}

void draw_page() {
  const letter_entry* entry = letters_entry(shown_letter - 1);
  if (!entry) return;
  char title[parents_line_size];
  std::snprintf(title, sizeof title, "%c: %s", upper(entry->letter), entry->word);
  setcolor(text_colour);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  text_x = 160;
  text_y = title_row;
  text_at(text_x, text_y, "%s", title);
  draw_file_states(*entry);
  if (shown_letter <= letter_count) draw_lesson_pictures(lesson_table[shown_letter - 1]);
}

const char* hint() {
  switch (mode) {
    case mode_letters:
      return "";
    case mode_page:
      return "Press a key or click a button. A picture dropped here becomes the picture.";
    case mode_confirm:
      return "Your own files of this letter are removed; the shipped ones are used again.";
    case mode_recording:
      return "Speak after the count. It stops a second after you do.";
    case mode_waiting:
      return "Nothing is changed until you keep it.";
  }
  return "";
}

}  // namespace

const corner_button* mode_buttons(int* count) {
  switch (mode) {
    case mode_letters:
      return all(letters_buttons, count);
    case mode_page:
      return all(page_buttons, count);
    case mode_confirm:
      return all(confirm_buttons, count);
    case mode_recording:
      return all(recording_buttons, count);
    case mode_waiting:
      break;
  }
  return recording_for == word_sound_file ? all(waiting_word_buttons, count)
                                          : all(waiting_letter_buttons, count);
}

const corner_button* button_at(int16_t column, int16_t row) {
  int count = 0;
  const corner_button* buttons = mode_buttons(&count);
  for (int i = 0; i < count; ++i) {
    const corner_button& b = buttons[i];
    if (column >= b.left && column < b.left + button_width && row >= b.top && row < b.top + button_height)
      return &b;
  }
  return nullptr;
}

void draw_corner() {
  clearviewport();
  draw_letter_bar();
  if (mode == mode_letters)
    draw_letters_screen();
  else
    draw_page();
  mark_cell();
  int count = 0;
  const corner_button* buttons = mode_buttons(&count);
  for (int i = 0; i < count; ++i) draw_button(buttons[i]);
  draw_said();
}

void draw_said() {
  setfillstyle(SOLID_FILL, 0);
  bar(0, said_row, 639, hint_row + 8);
  say_at(8, said_row, said_refusal ? refusal_colour : prompt_colour, said);
  say_at(8, hint_row, text_colour, hint());
}

void draw_meter(int count_in, double level, double seconds) {
  setfillstyle(SOLID_FILL, 0);
  bar(0, meter_row, 440, meter_row + 30);
  char line[parents_line_size];
  if (count_in > 0) {
    std::snprintf(line, sizeof line, "Ready? %d ...", count_in);
    say_at(8, meter_row, prompt_colour, line);
    return;
  }
  std::snprintf(line, sizeof line, "Speak now  %4.1f s", seconds);
  say_at(8, meter_row, prompt_colour, line);
  // The level from -60 to 0 dB of full scale, as the converter's terminal bar shows it.
  const int left = 8, right = 432, top = meter_row + 14, bottom = meter_row + 26;
  setcolor(text_colour);
  rectangle(left, top, right, bottom);
  int filled = int((level + 60) / 60 * (right - left - 2));
  if (filled > right - left - 2) filled = right - left - 2;
  if (filled > 0) {
    setfillstyle(SOLID_FILL, own_colour);
    bar(left + 1, top + 1, left + filled, bottom - 1);
  }
}
