// Where the 640 x 480 picture sits in a window of any size, and painting it there: the
// frame store's indices in the palette's colours, with the driver's pointer composited
// over them. Plain code over plain pixel rows, so it is tested without a window.
#pragma once
#include <cstdint>

#include "platform/core/frame.h"

// The picture scaled to fit the window with its 4:3 aspect kept, centred, black around it.
struct view_geometry {
  int window_width, window_height;
  int x, y, width, height;  // the picture's rectangle in window pixels
};

struct window_rect {
  int x, y, width, height;
};

view_geometry fit_picture(int window_width, int window_height);

// The picture pixel a window pixel shows (nearest neighbour), clamped into the picture;
// the same mapping answers both "what is drawn here" and "where is the pointer".
int picture_column(const view_geometry& view, int window_x);
int picture_row(const view_geometry& view, int window_y);

// The window pixels that show picture columns [left, right) and rows [top, bottom).
window_rect window_rect_of(const view_geometry& view, int left, int top, int right, int bottom);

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

// The colour index shown at one picture pixel: the frame store with the pointer over it.
// The masks are the driver's own (pointer_pixel); the look gives visibility and place.
uint8_t shown_index(const pointer_look& look, int column, int row);

// Paints the window pixels of `area` into 32-bit pixels (`pitch` bytes a row): inside the
// picture the colour of the shown index (colours[index]), outside it `border`.
void paint_view(uint32_t* pixels, int pitch, const view_geometry& view, const window_rect& area,
                const pointer_look& look, const uint32_t colours[16], uint32_t border);

// The part of the picture that differs between two frame stores (now, and as last shown), as
// picture columns [left, right) and rows [top, bottom); empty (right <= left) when equal.
void changed_area(const uint8_t (*now)[screen_width], const uint8_t (*shown)[screen_width], int* left,
                  int* top, int* right, int* bottom);
