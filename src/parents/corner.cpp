#include "parents/corner.h"

#include <cstdio>
#include <cstring>

#include "parents/corner_screens.h"
#include "parents/corner_state.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/parents.h"
#include "platform/process.h"
#include "screens/board.h"

namespace {

void say(const char* text, bool refusal = false) {
  std::snprintf(said, sizeof said, "%s", text);
  said_refusal = refusal;
}

const letter_entry* shown_entry() {
  return letters_entry(shown_letter - 1);
}

void show_letter(int16_t letter) {
  if (letter < 1 || letter > letters_count()) return;
  shown_letter = letter;
  mode = mode_page;
  say("");
  draw_corner();
}

// The letter bar lists the letters with files of the family's own, and the pages chosen
// from it show their files: the folder is looked at again, as files may have come into it
// from outside since the corner last looked.
void back_to_letters() {
  letters_reread();
  mode = mode_letters;
  shown_letter = 0;
  say("");
  draw_corner();
}

void use_image(letter_file file, const char* path) {
  char message[parents_line_size];
  say(file == icon_file ? "Making the icon ..." : "Making the picture ...");
  draw_said();
  bool ok = letters_convert_image(*shown_entry(), file, path, message);
  say(message, !ok);
  draw_corner();
}

void choose_image(letter_file file) {
  char path[parents_path_size], message[parents_line_size];
  say("Choose a picture file in the window that opens.");
  draw_said();
  switch (choose_image_file(path, message)) {
    case chooser_chosen:
      use_image(file, path);
      return;
    case chooser_closed:
      say("No file was chosen; nothing was changed.");
      break;
    case chooser_unavailable:
      say(message, true);
      break;
  }
  draw_said();
}

void start_recording(letter_file file) {
  char message[parents_line_size];
  recording_forget();
  recording_for = file;
  if (!microphone_start(message)) {
    mode = mode_page;
    say(message, true);
    draw_corner();
    return;
  }
  mode = mode_recording;
  say(file == word_sound_file ? "Say the word after the count." : "Say the letter after the count.");
  draw_corner();
  draw_meter(3, -100, 0);
}

void hear_letter() {
  const letter_entry* e = shown_entry();
  say("Listen ...");
  draw_said();
  letters_play(e->letter_sound);
  letters_play(e->word_sound);
  say("");
  draw_said();
}

void page_key(uint8_t key) {
  switch (key) {
    case 'p':
      choose_image(picture_file);
      break;
    case 'i':
      choose_image(icon_file);
      break;
    case 'w':
      start_recording(word_sound_file);
      break;
    case 'l':
      start_recording(letter_sound_file);
      break;
    case ' ':
      hear_letter();
      break;
    case 'r': {
      mode = mode_confirm;
      char question[parents_line_size];
      std::snprintf(question, sizeof question, "Back to the shipped files for %c?",
                    char(shown_entry()->letter - 'a' + 'A'));
      say(question);
      draw_corner();
      break;
    }
    case key_escape:
      back_to_letters();
      break;
    default:
      break;
  }
}

void confirm_key(uint8_t key) {
  if (key == 'y') {
    char message[parents_line_size];
    bool ok = letters_restore(*shown_entry(), message);
    mode = mode_page;
    say(message, !ok);
    draw_corner();
  } else if (key == 'n' || key == key_escape) {
    mode = mode_page;
    say("Nothing was changed.");
    draw_corner();
  }
}

void waiting_key(uint8_t key) {
  char message[parents_line_size];
  uint8_t again = recording_for == word_sound_file ? 'w' : 'l';
  if (key == key_enter) {
    bool ok = recording_keep(message);
    mode = mode_page;
    say(message, !ok);
    draw_corner();
  } else if (key == again) {
    start_recording(recording_for);
  } else if (key == ' ') {
    recording_play();
  } else if (key == key_escape) {
    recording_forget();
    mode = mode_page;
    say("The recording was forgotten; nothing was changed.");
    draw_corner();
  }
}

}  // namespace

void corner_key(uint8_t key) {
  if (key >= 'A' && key <= 'Z') key = uint8_t(key - 'A' + 'a');
  switch (mode) {
    case mode_letters:
      if (key == key_escape) {
        clearviewport();
        closegraph();
        end_program(0);
      }
      for (int k = 0; k < letters_count(); ++k)
        if (letters_entry(k)->letter == char(key)) show_letter(int16_t(k + 1));
      break;
    case mode_page:
      page_key(key);
      break;
    case mode_confirm:
      confirm_key(key);
      break;
    case mode_recording:
      if (key == key_escape) {
        microphone_cancel();
        mode = mode_page;
        say("Recording cancelled; nothing was changed.");
        draw_corner();
      }
      break;
    case mode_waiting:
      waiting_key(key);
      break;
  }
}

void corner_extended_key(uint8_t scan_code) {
  if (mode != mode_page) return;
  if (scan_code == 75 && shown_letter > 1) show_letter(int16_t(shown_letter - 1));
  if (scan_code == 77 && shown_letter < letters_count()) show_letter(int16_t(shown_letter + 1));
}

void corner_click(int16_t column, int16_t row) {
  if (const corner_button* b = button_at(column, row)) {
    corner_key(b->key);
    return;
  }
  int16_t cell = letter_at(column, row);  // as on the child's board
  if (cell != 0 && (mode == mode_letters || mode == mode_page)) show_letter(cell);
}

void corner_dropped(const char* path) {
  if (mode == mode_page) {
    use_image(picture_file, path);
    return;
  }
  say(mode == mode_letters ? "Choose a letter first, then drop the picture onto its page."
                           : "Finish this first, then drop the picture again.",
      true);
  draw_said();
}

void corner_folder_changed() {
  letters_reread();
  // The letter bar and a letter's page show the family's files; the other screens are
  // drawn again when they end.
  if (mode == mode_letters || mode == mode_page) draw_corner();
}

void corner_recording_pass() {
  microphone_news news{};
  microphone_poll(&news);
  static microphone_news shown{-1, 0, 0, false};
  if (news.count_in != shown.count_in || news.level != shown.level || news.seconds != shown.seconds)
    draw_meter(news.count_in, news.level, news.seconds);
  shown = news;
  if (!news.stopped) return;
  char message[parents_line_size];
  say("Trimming and levelling ...");
  draw_said();
  if (!recording_convert(*shown_entry(), recording_for, message)) {
    mode = mode_page;
    say(message, true);
    draw_corner();
    return;
  }
  mode = mode_waiting;
  say("This is your recording.");
  draw_corner();
  recording_play();
  say("Keep it? Enter keeps it.");
  draw_said();
}
