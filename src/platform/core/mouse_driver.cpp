#include "platform/core/mouse_driver.h"

#include "platform/core/frame.h"

namespace {
// The driver as loaded before the program starts: a mouse there, pointer hidden and centred,
// limits the whole screen, and a shape that changes no pixel until one is installed.
mouse_driver_state initial_state() {
  mouse_driver_state s = {};
  s.present = true;
  s.visibility = -1;
  s.min_column = 0;
  s.max_column = screen_width - 1;
  s.min_row = 0;
  s.max_row = screen_height - 1;
  s.column = screen_width / 2;
  s.row = screen_height / 2;
  for (int r = 0; r < 16; ++r) s.masks[r] = 0xFFFF;
  return s;
}
}  // namespace

mouse_driver_state mouse_driver = initial_state();

void mouse_driver_reset_model() {
  mouse_driver = initial_state();
}

namespace {
int16_t clamp(int value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return static_cast<int16_t>(value);
}
}  // namespace

void mouse_feed_position(int column, int row) {
  mouse_driver.column = clamp(column, mouse_driver.min_column, mouse_driver.max_column);
  mouse_driver.row = clamp(row, mouse_driver.min_row, mouse_driver.max_row);
}

void mouse_feed_button(int bit, bool down) {
  if (bit < 0 || bit > 15) return;
  uint16_t mask = static_cast<uint16_t>(1u << bit);
  if (down) {
    mouse_driver.held |= mask;
    mouse_driver.clicked |= mask;
  } else {
    mouse_driver.held &= static_cast<uint16_t>(~mask);
  }
}

void mouse_discard_clicks() {
  mouse_driver.clicked = 0;
}

bool mouse_pointer_visible() {
  return mouse_driver.visibility == 0;
}

uint8_t pointer_pixel(uint8_t screen, int row, int col) {
  if (row < 0 || row > 15 || col < 0 || col > 15) return screen;
  uint16_t bit = static_cast<uint16_t>(0x8000u >> col);
  uint8_t and_plane = (mouse_driver.masks[row] & bit) ? 0x0F : 0x00;
  uint8_t xor_plane = (mouse_driver.masks[16 + row] & bit) ? 0x0F : 0x00;
  return static_cast<uint8_t>(((screen & and_plane) ^ xor_plane) & 0x0F);
}
