#include "platform/sdl/view.h"

#include <cstring>
#include <vector>

#include "platform/core/frame.h"

view_geometry fit_picture(int window_width, int window_height) {
  view_geometry v = {window_width, window_height, 0, 0, window_width, window_height};
  if (window_width < 1 || window_height < 1) {
    v.width = v.height = 1;  // a window being minimised: keep the arithmetic safe
    return v;
  }
  if (int64_t(window_width) * screen_height <= int64_t(window_height) * screen_width) {
    v.height = int(int64_t(window_width) * screen_height / screen_width);
  } else {
    v.width = int(int64_t(window_height) * screen_width / screen_height);
  }
  if (v.width < 1) v.width = 1;
  if (v.height < 1) v.height = 1;
  v.x = (window_width - v.width) / 2;
  v.y = (window_height - v.height) / 2;
  return v;
}

namespace {
int scale_down(int offset, int size, int picture_size) {
  int64_t p = int64_t(offset) * picture_size;
  // Floor division, so a pixel just left of (or above) the picture maps outside it.
  int64_t q = p >= 0 ? p / size : -((-p + size - 1) / size);
  if (q < 0) return 0;
  if (q >= picture_size) return picture_size - 1;
  return int(q);
}

// The first window offset inside the picture that shows picture pixel p.
int scale_up(int p, int size, int picture_size) {
  return int((int64_t(p) * size + picture_size - 1) / picture_size);
}
}  // namespace

int picture_column(const view_geometry& view, int window_x) {
  return scale_down(window_x - view.x, view.width, screen_width);
}

int picture_row(const view_geometry& view, int window_y) {
  return scale_down(window_y - view.y, view.height, screen_height);
}

window_rect window_rect_of(const view_geometry& view, int left, int top, int right, int bottom) {
  int x0 = view.x + scale_up(left, view.width, screen_width);
  int x1 = view.x + scale_up(right, view.width, screen_width);
  int y0 = view.y + scale_up(top, view.height, screen_height);
  int y1 = view.y + scale_up(bottom, view.height, screen_height);
  return {x0, y0, x1 - x0, y1 - y0};
}

void paint_view(uint32_t* pixels, int pitch, const view_geometry& view, const window_rect& area,
                const pointer_look& look, const uint32_t colours[16], uint32_t border) {
  int x0 = area.x < 0 ? 0 : area.x;
  int y0 = area.y < 0 ? 0 : area.y;
  int x1 = area.x + area.width > view.window_width ? view.window_width : area.x + area.width;
  int y1 = area.y + area.height > view.window_height ? view.window_height : area.y + area.height;
  if (x0 >= x1 || y0 >= y1) return;

  // Which picture column each window column of the area shows (-1: the black border).
  static std::vector<int> column_of;
  column_of.resize(size_t(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    bool inside = x >= view.x && x < view.x + view.width;
    column_of[size_t(x - x0)] = inside ? picture_column(view, x) : -1;
  }

  uint8_t row_indices[screen_width];
  uint32_t row_colours[screen_width];
  int previous_row = -2;  // the picture row the last painted window row showed
  uint32_t* previous_line = nullptr;
  for (int y = y0; y < y1; ++y) {
    uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + int64_t(y) * pitch);
    bool inside = y >= view.y && y < view.y + view.height;
    int row = inside ? picture_row(view, y) : -1;
    if (row == previous_row && previous_line != nullptr) {
      // Scaling up repeats rows: copy the one just painted.
      std::memcpy(line + x0, previous_line + x0, size_t(x1 - x0) * sizeof(uint32_t));
      continue;
    }
    if (row >= 0) {
      shown_row(look, row, row_indices);
      for (int c = 0; c < screen_width; ++c) row_colours[c] = colours[row_indices[c]];
    }
    for (int x = x0; x < x1; ++x) {
      int c = column_of[size_t(x - x0)];
      line[x] = (row < 0 || c < 0) ? border : row_colours[c];
    }
    previous_row = row;
    previous_line = line;
  }
}

// The part of the frame store that differs from what is on the screen, as picture columns
// [left, right) and rows [top, bottom); empty when right <= left. Comparing costs a few tens
// of microseconds a shown frame, far less than repainting the whole window, and keeps the
// drawing calls free of any bookkeeping.
void changed_area(const uint8_t (*now)[screen_width], const uint8_t (*shown)[screen_width], int* left,
                  int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  int first = 0, last = screen_height - 1;
  while (first <= last && std::memcmp(now[first], shown[first], screen_width) == 0) ++first;
  if (first > last) return;
  while (std::memcmp(now[last], shown[last], screen_width) == 0) --last;
  int low = screen_width, high = -1;
  for (int row = first; row <= last; ++row) {
    for (int x = 0; x < low; ++x)
      if (now[row][x] != shown[row][x]) {
        low = x;
        break;
      }
    for (int x = screen_width - 1; x > high; --x)
      if (now[row][x] != shown[row][x]) {
        high = x;
        break;
      }
  }
  *left = low;
  *top = first;
  *right = high + 1;
  *bottom = last + 1;
}
