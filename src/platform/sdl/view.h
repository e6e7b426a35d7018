// Where the 640 x 480 picture sits in a window of any size, and painting it there: the
// picture's indices, pointer included (pointer_overlay.h), in the palette's colours. Plain
// code over plain pixel rows, so it is tested without a window.
#pragma once
#include <cstdint>

#include "platform/core/frame.h"
#include "platform/core/pointer_overlay.h"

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

// Paints the window pixels of `area` into 32-bit pixels (`pitch` bytes a row): inside the
// picture the colour of the shown index (colours[index]), outside it `border`.
void paint_view(uint32_t* pixels, int pitch, const view_geometry& view, const window_rect& area,
                const pointer_look& look, const uint32_t colours[16], uint32_t border);

// The part of the picture that differs between two frame stores (now, and as last shown), as
// picture columns [left, right) and rows [top, bottom); empty (right <= left) when equal.
void changed_area(const uint8_t (*now)[screen_width], const uint8_t (*shown)[screen_width], int* left,
                  int* top, int* right, int* bottom);
