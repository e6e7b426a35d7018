#include "platform/core/pointer_overlay.h"

#include <cstring>

#include "platform/core/mouse_driver.h"

pointer_look current_pointer() {
  pointer_look look = {};
  look.visible = mouse_pointer_visible();
  look.left = mouse_driver.column - mouse_driver.hot_x;
  look.top = mouse_driver.row - mouse_driver.hot_y;
  std::memcpy(look.masks, mouse_driver.masks, sizeof look.masks);
  return look;
}

bool same_look(const pointer_look& a, const pointer_look& b) {
  if (!a.visible && !b.visible) return true;  // a hidden pointer looks the same wherever it is
  return a.visible == b.visible && a.left == b.left && a.top == b.top &&
         std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
}

void pointer_area(const pointer_look& look, int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  if (!look.visible) return;
  int l = look.left < 0 ? 0 : look.left;
  int t = look.top < 0 ? 0 : look.top;
  int r = look.left + 16 > screen_width ? screen_width : look.left + 16;
  int b = look.top + 16 > screen_height ? screen_height : look.top + 16;
  if (l >= r || t >= b) return;
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
}

void shown_row(const pointer_look& look, int row, uint8_t out[screen_width]) {
  for (int c = 0; c < screen_width; ++c) out[c] = frame_store[row][c] & 0x0F;
  if (!look.visible || row < look.top || row >= look.top + 16) return;
  int first = look.left < 0 ? 0 : look.left;
  for (int c = first; c < look.left + 16 && c < screen_width; ++c) {
    out[c] = pointer_pixel(out[c], row - look.top, c - look.left);
  }
}
