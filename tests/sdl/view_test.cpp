// The picture in the window: where it sits, which picture pixel a window pixel shows, and
// the painted pixels with the driver's pointer composited over the frame store.
#include "platform/sdl/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/frame.h"
#include "platform/core/mouse_driver.h"

namespace {

TEST(View, FitsThePictureWithItsAspectKept) {
  struct fit_case {
    int window_w, window_h, x, y, w, h;
  } cases[] = {
      {640, 480, 0, 0, 640, 480},
      {1280, 960, 0, 0, 1280, 960},
      {1920, 1080, 240, 0, 1440, 1080},
      {1280, 1024, 0, 32, 1280, 960},
      {1000, 700, 33, 0, 933, 700},
      {641, 481, 0, 0, 641, 480},
      {0, 0, 0, 0, 1, 1},
  };
  for (const fit_case& c : cases) {
    view_geometry v = fit_picture(c.window_w, c.window_h);
    EXPECT_EQ(v.x, c.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(v.y, c.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(v.width, c.w) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(v.height, c.h) << c.window_w << "x" << c.window_h;
  }
}

TEST(View, MapsWindowPixelsToPicturePixelsClamped) {
  view_geometry v = fit_picture(1920, 1080);  // picture at x 240-1679, scale 2.25
  struct point_case {
    int window, picture;
  } columns[] = {{0, 0}, {239, 0}, {240, 0}, {242, 0}, {243, 1}, {960, 320}, {1679, 639}, {1919, 639}};
  for (const point_case& c : columns) EXPECT_EQ(picture_column(v, c.window), c.picture) << c.window;
  struct point_case rows[] = {{0, 0}, {2, 0}, {3, 1}, {540, 240}, {1079, 479}, {5000, 479}, {-7, 0}};
  for (const point_case& c : rows) EXPECT_EQ(picture_row(v, c.window), c.picture) << c.window;
}

// The window rectangle of a picture rectangle holds exactly the window pixels that show it:
// what a pointer-only repaint pushes is neither too little nor spills over.
TEST(View, WindowRectOfAPictureRectIsExact) {
  const int sizes[][2] = {{1920, 1080}, {1000, 700}, {641, 481}, {1280, 960}, {640, 480}};
  for (const auto& size : sizes) {
    view_geometry v = fit_picture(size[0], size[1]);
    const int left = 100, top = 200, right = 116, bottom = 216;
    window_rect r = window_rect_of(v, left, top, right, bottom);
    for (int x = r.x - 1; x <= r.x + r.width; ++x) {
      bool inside = x >= r.x && x < r.x + r.width;
      int c = picture_column(v, x);
      EXPECT_EQ(inside, c >= left && c < right) << size[0] << "x" << size[1] << " x " << x;
    }
    for (int y = r.y - 1; y <= r.y + r.height; ++y) {
      bool inside = y >= r.y && y < r.y + r.height;
      int row = picture_row(v, y);
      EXPECT_EQ(inside, row >= top && row < bottom) << size[0] << "x" << size[1] << " y " << y;
    }
  }
}

class PaintedPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_reset();
    mouse_driver_reset_model();
    // Left half black (0), right half white (15) from column 320.
    for (int row = 0; row < screen_height; ++row) std::memset(&frame_store[row][320], 15, 320);
    // Row 0 of the block holds every mask combination, four columns each:
    // and 0 xor 0, and 0 xor 1, and 1 xor 0, and 1 xor 1.
    for (int i = 0; i < 32; ++i) mouse_driver.masks[i] = i < 16 ? 0xFFFF : 0x0000;
    mouse_driver.masks[0] = 0x00FF;
    mouse_driver.masks[16] = 0x0F0F;
    mouse_driver.hot_x = 2;
    mouse_driver.hot_y = 3;
    mouse_driver.visibility = 0;
    for (int i = 0; i < 16; ++i) colours[i] = uint32_t(i);  // painted pixel = colour index
  }

  // Paints the whole window and returns its pixels.
  std::vector<uint32_t> paint(int window_w, int window_h) {
    std::vector<uint32_t> pixels(size_t(window_w) * window_h, 0xDEAD);
    view_geometry v = fit_picture(window_w, window_h);
    paint_view(pixels.data(), window_w * 4, v, {0, 0, window_w, window_h}, current_pointer(), colours, 99);
    return pixels;
  }

  uint32_t colours[16];
};

TEST_F(PaintedPointer, ShowsScreenAndMaskRuleOverBlackAndWhite) {
  const uint8_t expected_over_black[4] = {0, 15, 0, 15};
  const uint8_t expected_over_white[4] = {0, 15, 15, 0};
  struct {
    int column;
    const uint8_t* expected;
  } places[] = {{100, expected_over_black}, {400, expected_over_white}};
  for (const auto& place : places) {
    mouse_feed_position(place.column, 50);  // block's top-left at (column - 2, 47)
    std::vector<uint32_t> pixels = paint(640, 480);
    for (int c = 0; c < 16; ++c) {
      int x = place.column - 2 + c;
      EXPECT_EQ(pixels[size_t(47) * 640 + x], place.expected[c / 4]) << "column " << x;
    }
    // Rows 1-15 of the block: screen mask all ones, pointer mask zero, so the screen shows.
    EXPECT_EQ(pixels[size_t(48) * 640 + place.column], frame_store[48][place.column]);
    // Just outside the block, nothing changed.
    EXPECT_EQ(pixels[size_t(46) * 640 + place.column], frame_store[46][place.column]);
    EXPECT_EQ(pixels[size_t(47) * 640 + place.column + 14], frame_store[47][place.column + 14]);
  }
  // The frame store itself never holds the pointer.
  for (int c = 0; c < 640; ++c) ASSERT_EQ(frame_store[47][c], c < 320 ? 0 : 15) << c;
}

TEST_F(PaintedPointer, HiddenPointerShowsTheFrameStoreOnly) {
  mouse_feed_position(100, 50);
  mouse_driver.visibility = -1;
  std::vector<uint32_t> pixels = paint(640, 480);
  for (int c = 90; c < 120; ++c) EXPECT_EQ(pixels[size_t(47) * 640 + c], 0u) << c;
}

TEST_F(PaintedPointer, ScaledWindowShowsEachPicturePixelAsABlockAndBlackBorders) {
  mouse_feed_position(100, 50);                      // block row 0 at picture row 47, columns 98-113
  std::vector<uint32_t> pixels = paint(1280, 1024);  // scale 2, picture rows start at window row 32
  auto at = [&](int x, int y) { return pixels[size_t(y) * 1280 + x]; };
  EXPECT_EQ(at(0, 0), 99u);     // border above
  EXPECT_EQ(at(0, 1023), 99u);  // border below
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      EXPECT_EQ(at(2 * 102 + dx, 32 + 2 * 47 + dy), 15u);  // and 0, xor 1 over black
      EXPECT_EQ(at(2 * 98 + dx, 32 + 2 * 47 + dy), 0u);    // and 0, xor 0
      EXPECT_EQ(at(2 * 400 + dx, 32 + 2 * 47 + dy), 15u);  // no pointer: white screen
    }
  }
}

TEST_F(PaintedPointer, BlockPartlyOffTheScreenIsClipped) {
  mouse_feed_position(0, 0);  // block's top-left at (-2, -3): row 0 of the block is off screen
  mouse_driver.masks[3] = 0x0000;
  mouse_driver.masks[19] = 0xFFFF;  // block row 3, at screen row 0: all 15
  std::vector<uint32_t> pixels = paint(640, 480);
  for (int c = 0; c < 14; ++c) EXPECT_EQ(pixels[size_t(c)], 15u) << c;
  EXPECT_EQ(pixels[14], 0u);
  int left, top, right, bottom;
  pointer_area(current_pointer(), &left, &top, &right, &bottom);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(right, 14);
  EXPECT_EQ(bottom, 13);
}

TEST_F(PaintedPointer, LookChangesWithPlaceShapeAndVisibility) {
  pointer_look before = current_pointer();
  mouse_feed_position(300, 300);
  EXPECT_FALSE(same_look(before, current_pointer()));
  before = current_pointer();
  mouse_driver.masks[20] ^= 1;
  EXPECT_FALSE(same_look(before, current_pointer()));
  before = current_pointer();
  mouse_driver.visibility = -1;
  EXPECT_FALSE(same_look(before, current_pointer()));
  before = current_pointer();
  mouse_feed_position(10, 10);  // a hidden pointer moving needs no repaint
  EXPECT_TRUE(same_look(before, current_pointer()));
}

}  // namespace

namespace {

// The box the window backend repaints after drawing: exactly the span of changed pixels.
TEST(View, ChangedAreaIsTheBoxOfDifferingPixels) {
  static uint8_t now[screen_height][screen_width], shown[screen_height][screen_width];
  struct change {
    int x, y;
  };
  struct area_case {
    std::vector<change> changes;
    int left, top, right, bottom;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{{0, 0}}, 0, 0, 1, 1},
      {{{639, 479}}, 639, 479, 640, 480},
      {{{300, 10}, {5, 200}, {600, 100}}, 5, 10, 601, 201},  // extremes on different rows
      {{{0, 479}, {639, 0}}, 0, 0, 640, 480},
  };
  for (const area_case& c : cases) {
    std::memset(now, 7, sizeof now);
    std::memset(shown, 7, sizeof shown);
    for (const change& p : c.changes) now[p.y][p.x] = 8;
    int left = -1, top = -1, right = -1, bottom = -1;
    changed_area(now, shown, &left, &top, &right, &bottom);
    const std::string what = std::to_string(c.changes.size()) + " changes";
    if (c.changes.empty()) {
      EXPECT_LE(right, left) << what;
      continue;
    }
    EXPECT_EQ(left, c.left) << what;
    EXPECT_EQ(top, c.top) << what;
    EXPECT_EQ(right, c.right) << what;
    EXPECT_EQ(bottom, c.bottom) << what;
  }
}

}  // namespace
