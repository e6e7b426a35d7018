// Letter selection: which cell a pointer position selects, and what each button state does.
#include "app/pointer.h"

#include <string>

#include "platform/core/mouse_driver.h"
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
  set_pointer(pointer_shape, pointer_hot_y, pointer_hot_x);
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

TEST_F(PointerTest, RightButtonAloneClearsClosesAndEnds) {
  ASSERT_TRUE(headless_load_script("mouse 2 300 470\n"));
  setfillstyle(SOLID_FILL, 7);
  bar(0, 0, 639, 479);
  EXPECT_EXIT(
      {
        poll_mouse();
        std::_Exit(0);  // not reached when the poll ends the program
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
