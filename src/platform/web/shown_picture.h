// What the canvas shows: the frame store's indices in the palette's colours, with the
// driver's pointer over them when a mouse drives it (a finger needs no pointer). Plain code
// over plain pixels, tested without a browser.
#pragma once
#include <cstdint>

#include "platform/core/frame.h"

// The pointer as it was last painted, to tell when it must be painted again.
struct shown_pointer {
  bool visible;
  int left, top;  // the 16 x 16 block's top-left corner in picture pixels
  uint16_t masks[32];
};

// The pointer the driver shows now; hidden when `touch` (the last pointer was a finger).
shown_pointer pointer_now(bool touch);
bool same_pointer(const shown_pointer& a, const shown_pointer& b);

// Paints the whole picture as canvas pixels, bytes R, G, B, A in memory order.
void paint_picture(uint32_t pixels[screen_height * screen_width], const shown_pointer& pointer);
