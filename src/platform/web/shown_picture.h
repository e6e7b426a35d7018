// What the canvas shows: the frame store's indices in the palette's colours, with the
// driver's pointer laid over them by the core's compositor when a mouse drives it (a finger
// needs no pointer). Plain code over plain pixels, tested without a browser.
#pragma once
#include <cstdint>

#include "platform/core/frame.h"
#include "platform/core/pointer_overlay.h"

// The pointer the driver shows now; hidden when `touch` (the last pointer was a finger).
pointer_look pointer_now(bool touch);

// A rectangle of picture pixels: columns [left, right), rows [top, bottom).
struct picture_area {
  int left, top, right, bottom;
};
constexpr picture_area whole_picture = {0, 0, screen_width, screen_height};

// The pixels the pointer covers, clipped to the screen; empty (right <= left) when hidden.
picture_area pointer_square(const pointer_look& look);

// Paints `area` of the picture as canvas pixels (a 640 x 480 image, bytes R, G, B, A in
// memory order); the rest of `pixels` is left as it was.
void paint_picture(uint32_t pixels[screen_height * screen_width], const pointer_look& look,
                   const picture_area& area = whole_picture);
