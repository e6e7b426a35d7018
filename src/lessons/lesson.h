// A letter lesson: the cleared picture area, a ring of 29 icons of the letter, the
// letter's sound, the picture of its word inside the ring, the word's sound.
#pragma once
#include <cstdint>

void run_lesson(int16_t letter_index);  // 1 for a up to 26 for z; any other index does nothing
// The lesson's ring of 29 icons of image_name inside the picture frame, clockwise from the top left.
void draw_icon_ring();
