// The mouse pointer and the letter selection of the main loop.
#pragma once
#include <cstdint>

extern const uint16_t pointer_shape[32];  // screen mask rows 0-15, then pointer mask rows 0-15
extern const int16_t pointer_hot_x;       // hot spot column within the 16 x 16 block
extern const int16_t pointer_hot_y;       // hot spot row within the block

// Installs the shape with its hot spot, holds the pointer inside the screen and shows it.
void set_pointer(const uint16_t shape[32], int16_t hot_x, int16_t hot_y);
void show_pointer();
void hide_pointer();
// One poll: shows the pointer while no button is down, remembers the letter cell under it,
// runs that letter's lesson on the left button alone, ends the program on the right alone.
int16_t poll_mouse();
