// The mouse driver model behind mouse.h. Plain state that a backend feeds with the host
// pointer and buttons, and that it reads to draw the pointer.
#pragma once
#include <cstdint>

struct mouse_driver_state {
  bool present;         // what the reset reports (-1 when true)
  int16_t visibility;   // pointer shown exactly while 0; reset sets -1
  int16_t column, row;  // hot spot position in screen pixels, inside the limits
  int16_t min_column, max_column, min_row, max_row;
  uint16_t held;       // buttons down now
  uint16_t clicked;    // buttons pressed since the last status call, even if released again
  bool polled;         // a status call has been made since the reset
  uint16_t masks[32];  // screen mask rows 0-15, pointer mask rows 16-31
  int16_t hot_x, hot_y;
};

extern mouse_driver_state mouse_driver;

void mouse_driver_reset_model();                // as a fresh process: present, hidden, default arrow
void mouse_feed_position(int column, int row);  // clamped to the limits
void mouse_feed_button(int bit, bool down);     // a press is remembered until the next status call
void mouse_discard_clicks();  // presses made while the program was busy (not polling) are not seen
bool mouse_pointer_visible();

// The colour index the pointer block shows at (row, col) of the block over a screen pixel:
// (screen AND screen-mask bit) XOR pointer-mask bit, a bit standing for all four planes.
uint8_t pointer_pixel(uint8_t screen, int row, int col);
