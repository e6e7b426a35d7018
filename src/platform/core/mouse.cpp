#include "platform/mouse.h"

#include <cstdint>

#include "platform/core/backend.h"
#include "platform/core/mouse_driver.h"

int16_t mouse_reset(int16_t* buttons) {
  backend_trace("mouse reset");  // also lets a backend apply its settings before the answer
  bool present = mouse_driver.present;
  mouse_driver_reset_model();  // hidden, centred, limits the whole screen
  mouse_driver.present = present;
  if (buttons != nullptr) *buttons = present ? 3 : 0;
  return present ? -1 : 0;
}

void mouse_show() {
  if (mouse_driver.visibility < 0) ++mouse_driver.visibility;
  backend_trace("mouse show");
}

void mouse_hide() {
  // The counter stops at its lowest value instead of wrapping round to "shown" and beyond.
  if (mouse_driver.visibility > INT16_MIN) --mouse_driver.visibility;
  backend_trace("mouse hide");
}

int16_t mouse_status(int16_t* column, int16_t* row) {
  backend_mouse_poll();
  // A press since the last call counts even if it was released again: a quick tap between
  // two polls is still seen once. The latch only carries a press from one call to the next:
  // what was pressed before the first call (the program was not polling yet) is dropped,
  // and only buttons still held are seen.
  if (!mouse_driver.polled) mouse_driver.clicked = 0;
  mouse_driver.polled = true;
  uint16_t bits = mouse_driver.held | mouse_driver.clicked;
  mouse_driver.clicked = 0;
  if (column != nullptr) *column = mouse_driver.column;
  if (row != nullptr) *row = mouse_driver.row;
  return static_cast<int16_t>(bits);
}

namespace {
void order(int16_t& low, int16_t& high) {
  if (low > high) {
    int16_t t = low;
    low = high;
    high = t;
  }
}
}  // namespace

void mouse_set_columns(int16_t min, int16_t max) {
  order(min, max);
  mouse_driver.min_column = min;
  mouse_driver.max_column = max;
  mouse_feed_position(mouse_driver.column, mouse_driver.row);
}

void mouse_set_rows(int16_t min, int16_t max) {
  order(min, max);
  mouse_driver.min_row = min;
  mouse_driver.max_row = max;
  mouse_feed_position(mouse_driver.column, mouse_driver.row);
}

void mouse_set_pointer(const uint16_t masks[32], int16_t hot_x, int16_t hot_y) {
  for (int i = 0; i < 32; ++i) mouse_driver.masks[i] = masks[i];
  mouse_driver.hot_x = hot_x;
  mouse_driver.hot_y = hot_y;
}
