#include "parents/corner_state.h"

corner_mode mode = mode_letters;
int16_t shown_letter;
letter_file recording_for = word_sound_file;
char said[parents_line_size];
bool said_refusal;
int16_t last_buttons;
