// The frame store behind graphics.h: what the screen holds, as colour indices, and the
// palette that says which display colour each index shows. Backends read it to show it.
#pragma once
#include <cstdint>

constexpr int screen_width = 640;
constexpr int screen_height = 480;

extern uint8_t frame_store[screen_height][screen_width];  // colour index 0-15 per pixel
extern uint8_t frame_palette[16];                         // 6-bit rgbRGB value per index
extern bool frame_changed;  // set by every drawing call and palette change; a backend clears it once shown
extern bool graphics_open;  // between a successful initgraph and closegraph

struct rgb_colour {
  uint8_t r, g, b;
};

// An rgbRGB palette value as RGB: each channel 85 x (2 x primary bit + secondary bit).
rgb_colour palette_rgb(uint8_t value);
// The colour a frame-store index shows under the current palette.
inline rgb_colour index_rgb(uint8_t index) {
  return palette_rgb(frame_palette[index & 15]);
}

// Puts back the state of a fresh process (closed screen, start-up palette, empty store).
void frame_reset();
