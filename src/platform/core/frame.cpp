#include "platform/core/frame.h"

#include <cstring>

#include "platform/core/drawing.h"

uint8_t frame_store[screen_height][screen_width];
// The palette a freshly opened 16-colour screen has, before the program installs its own.
static const uint8_t startup_palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
uint8_t frame_palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
bool frame_changed;
bool graphics_open;

rgb_colour palette_rgb(uint8_t value) {
  auto level = [value](int primary_bit, int secondary_bit) {
    return uint8_t(85 * (2 * ((value >> primary_bit) & 1) + ((value >> secondary_bit) & 1)));
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

void frame_load_startup_palette() {
  std::memcpy(frame_palette, startup_palette, sizeof frame_palette);
}

void frame_reset() {
  graphics_open = false;
  std::memset(frame_store, 0, sizeof frame_store);
  frame_load_startup_palette();
  frame_changed = false;
}
