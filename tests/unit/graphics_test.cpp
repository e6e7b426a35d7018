// The graphics calls over the frame store: palette, clipping and the drawing primitives.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/frame.h"
#include "platform/headless/headless.h"
#include "program_fixture.h"

namespace {

using Graphics = ScreenTest;

int count_colour(int colour) {
  int n = 0;
  for (auto& row : frame_store)
    for (uint8_t pixel : row) n += pixel == colour;
  return n;
}

const uint8_t startup[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

TEST_F(Graphics, OpensWithClearStoreStartupPaletteAndWhiteSolidDrawing) {
  putpixel(3, 3, 9);
  setcolor(2);
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
  int16_t driver = DETECT, mode = 0;
  closegraph();
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_TRUE(graphics_open);
  EXPECT_EQ(count_colour(0), screen_width * screen_height);
  for (int i = 0; i < 16; i++) EXPECT_EQ(frame_palette[i], startup[i]) << "index " << i;
  line(0, 0, 0, 0);
  bar(1, 0, 1, 0);
  EXPECT_EQ(getpixel(0, 0), 15u);
  EXPECT_EQ(getpixel(1, 0), 15u);
  EXPECT_EQ(textheight("H"), 8);  // DEFAULT_FONT at size 1
}

TEST(Initgraph, FailureReportsTheBackendsReasonInItsMessage) {
  headless_reset();
  headless_set_graphics_failure("no display (SDL: No available video device)");
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  const int code = graphresult();
  EXPECT_EQ(code, grNotDetected);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_FALSE(graphics_open);
  EXPECT_EQ(driver, DETECT);
  EXPECT_STREQ(grapherrormsg(code),
               "Cannot open the graphics screen: no display (SDL: No available video device)");
  EXPECT_STREQ(grapherrormsg(grOk), "No error");
  const std::vector<std::string> expected = {"initgraph failed: no display (SDL: No available video device)"};
  EXPECT_EQ(headless_trace(), expected);
  headless_reset();
}

TEST(Initgraph, OpeningClearingAndClosingAreTraced) {
  headless_reset();
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  clearviewport();
  closegraph();
  clearviewport();  // closed: neither drawn nor traced
  closegraph();
  const std::vector<std::string> expected = {"initgraph ok", "clearviewport", "closegraph"};
  EXPECT_EQ(headless_trace(), expected);
}

TEST_F(Graphics, GraphresultReportsOnceThenGrOk) {
  closegraph();
  EXPECT_FALSE(graphics_open);
  putpixel(0, 0, 15);  // nothing is drawn while the screen is closed
  EXPECT_EQ(getpixel(0, 0), 0u);
  EXPECT_EQ(graphresult(), grNoInitGraph);
  EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Graphics, SetallpaletteAppliesCountSkipsNegativesKeepsTheRest) {
  struct Case {
    const char* name;
    palettetype palette;
    uint8_t expected[16];
  };
  const Case cases[] = {
      {"count 15 leaves index 15",
       {15, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}},
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 63}},
      {"negative entry keeps its index",
       {16, {9, 9, 9, -1, 9, 9, 9, 9, 9, 9, 9, 9, 9, -128, 9, 9}},
       {9, 9, 9, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 61, 9, 9}},
      {"count 2",
       {2, {40, 41, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
       {40, 41, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
      {"count above 16 applies 16",
       {200, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10}},
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10}},
      {"count 0",
       {0, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
       {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
  };
  for (const Case& c : cases) {
    fresh_screen();
    frame_changed = false;
    setallpalette(&c.palette);
    EXPECT_TRUE(frame_changed) << c.name;
    for (int i = 0; i < 16; i++) EXPECT_EQ(frame_palette[i], c.expected[i]) << c.name << ", index " << i;
  }
}

TEST(PaletteRgb, EachChannelIs85TimesTwicePrimaryPlusSecondary) {
  struct Case {
    uint8_t value, r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {1, 0, 0, 170},     {4, 170, 0, 0},     {20, 170, 85, 0},    {56, 85, 85, 85},
      {7, 170, 170, 170}, {59, 85, 255, 255}, {62, 255, 255, 85}, {63, 255, 255, 255},
  };
  for (const Case& c : cases) {
    rgb_colour rgb = palette_rgb(c.value);
    EXPECT_EQ(rgb.r, c.r) << int(c.value);
    EXPECT_EQ(rgb.g, c.g) << int(c.value);
    EXPECT_EQ(rgb.b, c.b) << int(c.value);
  }
}

TEST_F(Graphics, DrawingOffTheScreenSetsNothing) {
  const std::vector<std::function<void()>> calls = {
      [] { putpixel(-1, 0, 15); },
      [] { putpixel(640, 0, 15); },
      [] { putpixel(0, -1, 15); },
      [] { putpixel(0, 480, 15); },
      [] { line(-100, -5, 700, -5); },
      [] { line(640, 0, 640, 479); },
      [] { line(INT_MIN, INT_MIN, INT_MAX, INT_MIN); },
      [] { line(-50, 600, 50, 481); },
      [] { rectangle(-20, -20, -1, 500); },
      [] { rectangle(INT_MIN, INT_MIN, -1, -1); },
      [] { bar(-50, -50, -1, 479); },
      [] { bar(0, 480, 639, INT_MAX); },
      [] { outtextxy(-1000, 10, "HELLO"); },
      [] { outtextxy(10, 2000, "HELLO"); },
      [] { outtextxy(INT_MAX, 0, "HELLO"); },
      [] {
        settextstyle(SMALL_FONT, HORIZ_DIR, 10);
        outtextxy(INT_MIN, INT_MIN, "HELLO");
      },
  };
  for (size_t i = 0; i < calls.size(); i++) {
    fresh_screen();
    frame_changed = false;
    calls[i]();
    EXPECT_TRUE(frame_changed) << "call " << i;
    EXPECT_EQ(count_colour(0), screen_width * screen_height) << "call " << i;
  }
}

TEST_F(Graphics, PartlyVisibleDrawingKeepsItsOnScreenPixels) {
  line(INT_MIN, 7, INT_MAX, 7);  // a far-reaching line still fills its row, and returns
  EXPECT_EQ(count_colour(15), screen_width);
  for (int x = 0; x < screen_width; x++) ASSERT_EQ(getpixel(x, 7), 15u) << x;

  fresh_screen();
  setfillstyle(SOLID_FILL, 6);
  bar(630, 470, 700, 500);
  EXPECT_EQ(count_colour(6), 10 * 10);
  EXPECT_EQ(getpixel(630, 470), 6u);
  EXPECT_EQ(getpixel(639, 479), 6u);
}

TEST_F(Graphics, LinesAreSolidOnePixelWideAndIncludeBothEnds) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {5, 5, 5, 5},       {0, 456, 624, 456}, {24, 456, 24, 479}, {10, 10, 40, 40}, {40, 10, 10, 40},
      {3, 100, 200, 137}, {200, 137, 3, 100}, {50, 50, 61, 300},  {639, 0, 0, 479},
  };
  for (const Case& c : cases) {
    fresh_screen();
    setcolor(11);
    line(c.x1, c.y1, c.x2, c.y2);
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    const std::string name = testing::PrintToString(std::vector<int>{c.x1, c.y1, c.x2, c.y2});
    EXPECT_EQ(getpixel(c.x1, c.y1), 11u) << name;
    EXPECT_EQ(getpixel(c.x2, c.y2), 11u) << name;
    // One pixel per step of the longer axis, each within a pixel of the ideal line.
    EXPECT_EQ(count_colour(11), std::max(dx, dy) + 1) << name;
    for (int y = 0; y < screen_height; y++)
      for (int x = 0; x < screen_width; x++) {
        if (frame_store[y][x] != 11) continue;
        const double cross = double(x - c.x1) * (c.y2 - c.y1) - double(y - c.y1) * (c.x2 - c.x1);
        const double length = std::max(1.0, std::hypot(dx, dy));
        EXPECT_LE(std::abs(cross) / length, 0.75) << name << " at " << x << "," << y;
      }
  }
}

TEST_F(Graphics, RectangleIsTheOutlineOnly) {
  setcolor(14);
  rectangle(159, 59, 441, 342);
  EXPECT_EQ(count_colour(14), 2 * (441 - 159) + 2 * (342 - 59));
  for (int x = 159; x <= 441; x++) EXPECT_TRUE(getpixel(x, 59) == 14 && getpixel(x, 342) == 14) << x;
  for (int y = 59; y <= 342; y++) EXPECT_TRUE(getpixel(159, y) == 14 && getpixel(441, y) == 14) << y;
  EXPECT_EQ(getpixel(160, 60), 0u);
}

TEST_F(Graphics, BarFillsTheInclusiveRectangleWithTheFillColour) {
  setcolor(3);  // the drawing colour plays no part
  setfillstyle(SOLID_FILL, 9);
  bar(160, 60, 440, 341);
  EXPECT_EQ(count_colour(9), 281 * 282);
  EXPECT_EQ(getpixel(160, 60), 9u);
  EXPECT_EQ(getpixel(440, 341), 9u);
  EXPECT_EQ(getpixel(159, 60), 0u);
  EXPECT_EQ(getpixel(441, 341), 0u);
  EXPECT_EQ(getpixel(160, 342), 0u);

  bar(20, 30, 10, 25);  // corners given the other way round
  EXPECT_EQ(count_colour(9), 281 * 282 + 11 * 6);

  setfillstyle(EMPTY_FILL, 9);  // fills with the background
  bar(160, 60, 440, 341);
  EXPECT_EQ(count_colour(9), 11 * 6);
}

TEST_F(Graphics, ColoursAreTakenModulo16AndGetpixelIsZeroOffScreen) {
  putpixel(5, 5, 31);
  setcolor(18);
  line(6, 5, 6, 5);
  setfillstyle(SOLID_FILL, 0x2c);
  bar(7, 5, 7, 5);
  EXPECT_EQ(getpixel(5, 5), 15u);
  EXPECT_EQ(getpixel(6, 5), 2u);
  EXPECT_EQ(getpixel(7, 5), 12u);
  frame_store[0][0] = 7;
  EXPECT_EQ(getpixel(-1, 0), 0u);
  EXPECT_EQ(getpixel(0, -1), 0u);
  EXPECT_EQ(getpixel(640, 0), 0u);
  EXPECT_EQ(getpixel(0, 480), 0u);
}

TEST_F(Graphics, ClearviewportEmptiesTheWholeScreen) {
  setfillstyle(SOLID_FILL, 4);
  bar(0, 0, 639, 479);
  frame_changed = false;
  clearviewport();
  EXPECT_TRUE(frame_changed);
  EXPECT_EQ(count_colour(0), screen_width * screen_height);
}

}  // namespace
