// Letter selection: which cell a pointer position selects, and what each button state does.
#include "app/pointer.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/frame.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/pointer_overlay.h"
#include "platform/headless/headless.h"
#include "program_fixture.h"
#include "shared/shared.h"

namespace {

using PointerTest = ProgramPieceTest;

TEST_F(PointerTest, HitTestTable) {
  // A divider belongs to the cell on its right; 624 is Z; 625-639 and row 455 keep the last.
  struct {
    int column, row, selected;
  } cases[] = {
      {300, 455, 0},  {0, 456, 1},    {23, 470, 1},   {24, 470, 2},   {600, 479, 26}, {623, 470, 26},
      {624, 456, 26}, {625, 470, 26}, {639, 479, 26}, {0, 479, 1},    {24, 455, 1},   {312, 470, 14},
      {300, 470, 13}, {639, 470, 13}, {300, 100, 13}, {288, 456, 13},
  };
  std::string script;
  for (const auto& c : cases)
    script += "mouse 4 " + std::to_string(c.column) + " " + std::to_string(c.row) + "\n";
  ASSERT_TRUE(headless_load_script(script));
  selected_letter = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(poll_mouse(), 4);
    EXPECT_EQ(selected_letter, c.selected) << "at " << c.column << "," << c.row;
  }
  EXPECT_TRUE(headless_trace().empty()) << "a middle button runs nothing and shows nothing";
}

TEST_F(PointerTest, ButtonsShowRunOrDoNothing) {
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);
  ASSERT_TRUE(mouse_pointer_visible());
  ASSERT_TRUE(
      headless_load_script("mouse 1 300 100\n"    // left before any cell was visited: nothing
                           "mouse 0 300 470\n"    // over M, no button: shown
                           "mouse 3 300 100\n"    // left and right together: nothing
                           "mouse 1 300 100\n"    // left over the picture: M's lesson
                           "mouse 5 30 470\n"     // left with middle: nothing, though B is now selected
                           "mouse 1 30 470\n"));  // left over B: B's lesson
  selected_letter = 0;
  headless_clear_trace();

  hide_pointer();
  poll_mouse();
  EXPECT_FALSE(mouse_pointer_visible()) << "a press shows nothing";
  poll_mouse();
  EXPECT_TRUE(mouse_pointer_visible()) << "no button: shown";
  hide_pointer();
  poll_mouse();
  EXPECT_FALSE(mouse_pointer_visible());
  EXPECT_EQ(opens_and_runs().size(), 0u);
  poll_mouse();
  EXPECT_EQ(opens_and_runs().back(), "run plany moon.wav");
  headless_clear_trace();
  poll_mouse();
  EXPECT_EQ(opens_and_runs().size(), 0u);
  EXPECT_EQ(selected_letter, 2);
  poll_mouse();
  EXPECT_EQ(opens_and_runs().back(), "run plany ball.wav");
}

// The right button alone clears the screen painted in colour 7, closes the graphics screen
// and ends with status 1. The checks run at exit in the ending process: a wrong screen or
// trace turns its status into 2.
TEST_F(PointerTest, RightButtonAloneClearsClosesAndEnds) {
  ASSERT_TRUE(headless_load_script("mouse 2 300 470\n"));
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 639, 479);
  headless_clear_trace();
  EXPECT_EXIT(
      {
        std::atexit([] {
          for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x)
              if (frame_store[y][x] != 0) _exit(2);
          const std::vector<std::string> way_out = {"clearviewport", "closegraph", "exit 1"};
          if (headless_trace() != way_out || graphics_open) _exit(2);
        });
        poll_mouse();
        std::_Exit(0);  // not reached when the poll ends the program
      },
      ::testing::ExitedWithCode(1), "");
}

// The arrow, written out: screen mask rows 0-15, then pointer mask rows 0-15, hot spot at
// the block's top-left pixel. set_pointer hands exactly these to the driver.
TEST_F(PointerTest, ShapeAndHotSpotAreTheArrowsMasks) {
  const uint16_t expected[32] = {
      0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,  // screen mask 0-7
      0x801F, 0x800F, 0x80FF, 0x887F, 0xBC7F, 0xFC3F, 0xFE1F, 0xFE0F,  // screen mask 8-15
      0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,  // pointer mask 0-7
      0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0100, 0x0180, 0x00C0, 0x0000,  // pointer mask 8-15
  };
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(pointer_shape[i], expected[i]) << (i < 16 ? "screen" : "pointer") << " mask row " << i % 16;
  EXPECT_EQ(pointer_hot_x, 0);
  EXPECT_EQ(pointer_hot_y, 0);

  ASSERT_TRUE(headless_load_script(""));
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(mouse_driver.masks[i], expected[i]) << "driver word " << i;
  EXPECT_EQ(mouse_driver.hot_x, 0);
  EXPECT_EQ(mouse_driver.hot_y, 0);
  EXPECT_EQ(mouse_driver.min_column, 0);
  EXPECT_EQ(mouse_driver.max_column, 639);
  EXPECT_EQ(mouse_driver.min_row, 0);
  EXPECT_EQ(mouse_driver.max_row, 479);
  EXPECT_TRUE(mouse_pointer_visible());
}

// A hot spot off the diagonal: its column and row reach the driver as they were given, so
// the block lands that far left of and above the position.
TEST_F(PointerTest, SetPointerTakesTheHotSpotsColumnThenItsRow) {
  ASSERT_TRUE(headless_load_script(""));
  set_pointer(pointer_shape, 3, 7);
  EXPECT_EQ(mouse_driver.hot_x, 3);
  EXPECT_EQ(mouse_driver.hot_y, 7);
  mouse_feed_position(100, 200);
  const pointer_look look = current_pointer();
  EXPECT_TRUE(look.visible);
  EXPECT_EQ(look.left, 97);
  EXPECT_EQ(look.top, 193);
}

// Key 1 pressed 32,769 times with a middle button held: the counter stops at its lowest
// value instead of wrapping, so as many shows as hides bring the pointer back.
TEST_F(PointerTest, TheVisibilityCounterStopsAtItsLowestValue) {
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);
  for (int i = 0; i < 32769; ++i) hide_pointer();
  EXPECT_EQ(mouse_driver.visibility, INT16_MIN);
  EXPECT_FALSE(mouse_pointer_visible());
  for (int i = 0; i < 32767; ++i) show_pointer();
  EXPECT_FALSE(mouse_pointer_visible()) << "one hide is still to undo";
  show_pointer();
  EXPECT_TRUE(mouse_pointer_visible());
  show_pointer();
  EXPECT_EQ(mouse_driver.visibility, 0) << "never above 0";
}

}  // namespace
