// The graphics calls over the frame store: opening and closing the screen, the palette,
// and the drawing primitives. Text lives in text.cpp.
#include "platform/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/drawing.h"
#include "platform/core/frame.h"

uint8_t drawing_colour = 15;

static int last_result = grOk;                        // what graphresult reports next
static int fill_colour = 15;                          // setfillstyle's colour, 0-15
static int fill_pattern = SOLID_FILL;                 // setfillstyle's pattern
static char open_failure[200];                        // the backend's reason for the last failed initgraph
static char error_message[sizeof open_failure + 64];  // grapherrormsg's text

bool drawing_allowed() {
  if (graphics_open) return true;
  last_result = grNoInitGraph;
  return false;
}

void plot(int64_t x, int64_t y, uint8_t colour) {
  if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return;
  frame_store[y][x] = colour;
}

void fill_rect(int64_t left, int64_t top, int64_t right, int64_t bottom, uint8_t colour) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, screen_width - 1);
  bottom = std::min<int64_t>(bottom, screen_height - 1);
  for (int64_t y = top; y <= bottom; y++)
    for (int64_t x = left; x <= right; x++) frame_store[y][x] = colour;
}

// One pixel per step along the major axis; the minor coordinate is the ideal line's,
// rounded half up. Only the steps whose major coordinate lies on the screen are walked,
// so a line from far outside costs no more than one across the screen.
static void walk_line(int64_t major1, int64_t minor1, int64_t major2, int64_t minor2, int64_t major_limit,
                      bool x_major, uint8_t colour) {
  const int64_t length = major2 >= major1 ? major2 - major1 : major1 - major2;
  const int64_t rise = minor2 >= minor1 ? minor2 - minor1 : minor1 - minor2;
  const int64_t major_step = major2 >= major1 ? 1 : -1, minor_step = minor2 >= minor1 ? 1 : -1;
  // Steps t with 0 <= major1 + major_step * t < major_limit.
  int64_t first = major_step > 0 ? -major1 : major1 - (major_limit - 1);
  int64_t last = major_step > 0 ? major_limit - 1 - major1 : major1;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, length);
  for (int64_t t = first; t <= last; t++) {
    __int128 offset = length == 0 ? 0 : (__int128(2) * rise * t + length) / (__int128(2) * length);
    int64_t major = major1 + major_step * t, minor = minor1 + minor_step * int64_t(offset);
    if (x_major)
      plot(major, minor, colour);
    else
      plot(minor, major, colour);
  }
}

void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour) {
  const int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2, dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  if (dx >= dy)
    walk_line(x1, y1, x2, y2, screen_width, true, colour);
  else
    walk_line(y1, x1, y2, x2, screen_height, false, colour);
}

// A second initgraph on an open screen keeps the window and starts the screen afresh.
// The backend gives a reason but no kind of failure, so every failure is grNotDetected.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*pathtodriver*/) {
  if (!graphics_open) {
    open_failure[0] = '\0';
    if (!backend_open(open_failure, sizeof open_failure)) {
      if (open_failure[0] == '\0') std::snprintf(open_failure, sizeof open_failure, "no reason given");
      last_result = grNotDetected;
      backend_trace("initgraph failed: %s", open_failure);
      return;
    }
  }
  graphics_open = true;
  if (graphdriver) *graphdriver = VGA;
  if (graphmode) *graphmode = VGAHI;
  std::memset(frame_store, 0, sizeof frame_store);
  frame_load_startup_palette();
  drawing_colour = 15;
  fill_pattern = SOLID_FILL;
  fill_colour = 15;
  text_style_reset();
  frame_changed = true;
  last_result = grOk;
  backend_trace("initgraph ok");
}

int graphresult() {
  int result = last_result;
  last_result = grOk;
  return result;
}

const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not initialized (use initgraph)";
    case grNotDetected:
      if (open_failure[0] == '\0') return "Cannot open the graphics screen";
      std::snprintf(error_message, sizeof error_message, "Cannot open the graphics screen: %s", open_failure);
      return error_message;
    default:
      std::snprintf(error_message, sizeof error_message, "Graphics error %d", errorcode);
      return error_message;
  }
}

void closegraph() {
  if (!graphics_open) return;
  backend_close();
  graphics_open = false;
  backend_trace("closegraph");
}

void clearviewport() {
  if (!drawing_allowed()) return;
  std::memset(frame_store, 0, sizeof frame_store);
  frame_changed = true;
  backend_trace("clearviewport");
}

void setallpalette(const palettetype* palette) {
  if (!palette || !drawing_allowed()) return;
  const int count = std::min<int>(palette->size, MAXCOLORS + 1);
  for (int i = 0; i < count; i++)
    if (palette->colors[i] >= 0) frame_palette[i] = uint8_t(palette->colors[i] & 63);
  frame_changed = true;
}

void setcolor(int color) {
  drawing_colour = uint8_t(color & 15);
}

void setfillstyle(int pattern, int color) {
  fill_pattern = pattern;
  fill_colour = color & 15;
}

// SOLID_FILL fills with the fill colour; EMPTY_FILL with the background, colour 0. Other
// patterns are not drawn by the program and fill solid.
void bar(int left, int top, int right, int bottom) {
  if (!drawing_allowed()) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  fill_rect(left, top, right, bottom, uint8_t(fill_pattern == EMPTY_FILL ? 0 : fill_colour));
  frame_changed = true;
}

void line(int x1, int y1, int x2, int y2) {
  if (!drawing_allowed()) return;
  draw_line(x1, y1, x2, y2, drawing_colour);
  frame_changed = true;
}

void rectangle(int left, int top, int right, int bottom) {
  if (!drawing_allowed()) return;
  draw_line(left, top, right, top, drawing_colour);
  draw_line(right, top, right, bottom, drawing_colour);
  draw_line(right, bottom, left, bottom, drawing_colour);
  draw_line(left, bottom, left, top, drawing_colour);
  frame_changed = true;
}

void putpixel(int x, int y, int color) {
  if (!drawing_allowed()) return;
  plot(x, y, uint8_t(color & 15));
  frame_changed = true;
}

unsigned getpixel(int x, int y) {
  if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return 0;
  return frame_store[y][x];
}
