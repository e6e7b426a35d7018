// The files and sound cues of the 26 letters, row 0 for a up to row 25 for z.
#pragma once

struct lesson_row {
  const char* icon_file;     // the letter's icon
  const char* letter_cue;    // the cue that says the letter
  const char* picture_file;  // the picture of the letter's word
  const char* word_cue;      // the cue that says the word
};

constexpr int letter_count = 26;
extern const lesson_row lesson_table[letter_count];
