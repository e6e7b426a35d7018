#include "platform/web/shown_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/core/mouse_driver.h"

shown_pointer pointer_now(bool touch) {
  shown_pointer p{};
  p.visible = !touch && mouse_pointer_visible();
  if (!p.visible) return p;
  p.left = mouse_driver.column - mouse_driver.hot_x;
  p.top = mouse_driver.row - mouse_driver.hot_y;
  std::memcpy(p.masks, mouse_driver.masks, sizeof p.masks);
  return p;
}

bool same_pointer(const shown_pointer& a, const shown_pointer& b) {
  if (a.visible != b.visible) return false;
  if (!a.visible) return true;
  return a.left == b.left && a.top == b.top && std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
}

picture_area pointer_area(const shown_pointer& pointer) {
  if (!pointer.visible) return {0, 0, 0, 0};
  picture_area a = {std::max(pointer.left, 0), std::max(pointer.top, 0),
                    std::min(pointer.left + 16, screen_width), std::min(pointer.top + 16, screen_height)};
  if (a.right < a.left) a.right = a.left;
  if (a.bottom < a.top) a.bottom = a.top;
  return a;
}

void paint_picture(uint32_t pixels[screen_height * screen_width], const shown_pointer& pointer,
                   const picture_area& area) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    rgb_colour c = index_rgb(static_cast<uint8_t>(i));
    // Little-endian memory order R, G, B, A, as canvas image data holds it.
    colours[i] = 0xFF000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
  }
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* out = pixels + y * screen_width;
    for (int x = area.left; x < area.right; ++x) out[x] = colours[frame_store[y][x] & 15];
  }
  if (!pointer.visible) return;
  for (int r = 0; r < 16; ++r) {
    int y = pointer.top + r;
    if (y < area.top || y >= area.bottom) continue;
    for (int c = 0; c < 16; ++c) {
      int x = pointer.left + c;
      if (x < area.left || x >= area.right) continue;
      pixels[y * screen_width + x] = colours[pointer_pixel(frame_store[y][x], r, c)];
    }
  }
}
