#include "platform/web/shown_picture.h"

pointer_look pointer_now(bool touch) {
  pointer_look look = current_pointer();
  if (touch) look.visible = false;
  return look;
}

picture_area pointer_square(const pointer_look& look) {
  picture_area a;
  pointer_area(look, &a.left, &a.top, &a.right, &a.bottom);
  return a;
}

void paint_picture(uint32_t pixels[screen_height * screen_width], const pointer_look& look,
                   const picture_area& area) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    rgb_colour c = index_rgb(static_cast<uint8_t>(i));
    // Little-endian memory order R, G, B, A, as canvas image data holds it.
    colours[i] = 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
  }
  uint8_t row[screen_width];
  for (int y = area.top; y < area.bottom; ++y) {
    shown_row(look, y, row);
    uint32_t* out = pixels + y * screen_width;
    for (int x = area.left; x < area.right; ++x) out[x] = colours[row[x]];
  }
}
