// The picture as the screen shows it: the frame store with the mouse driver's pointer block
// laid over it. One compositor for every backend: the window paints from it, the headless
// stand's snapshots are written from it.
#pragma once
#include <cstdint>

#include "platform/core/frame.h"

// The pointer as it was last painted, to tell when it must be painted again.
struct pointer_look {
  bool visible;
  int left, top;  // the 16 x 16 block's top-left corner in picture pixels
  uint16_t masks[32];
};
pointer_look current_pointer();
bool same_look(const pointer_look& a, const pointer_look& b);
// The picture rectangle the pointer covers, clipped to the screen; empty when hidden.
void pointer_area(const pointer_look& look, int* left, int* top, int* right, int* bottom);

// The colour indices one picture row shows: the frame store's row with the pointer over it
// where the look says it is visible. The masks are the driver's own (pointer_pixel); the
// look gives visibility and place.
void shown_row(const pointer_look& look, int row, uint8_t out[screen_width]);
