// The letter board's pixels, text_at's cursor rules, and clearing the picture area.
#include "screens/board.h"

#include <cstring>
#include <string>

#include "program_fixture.h"
#include "screens/text.h"
#include "shared/shared.h"

namespace {

using BoardTest = ProgramPieceTest;

TEST_F(BoardTest, BarCellsFrameAndInstructions) {
  draw_board();

  // 27 dividers bound 26 cells; the outline's top and bottom rows run from 0 to 624.
  for (int x = 0; x <= 639; ++x) {
    bool divider = x <= 624 && x % 24 == 0;
    for (int y = 456; y <= 479; ++y) {
      bool outline = x <= 624 && (y == 456 || y == 479);
      if (divider || outline) {
        ASSERT_EQ(frame_store[y][x], 15) << x << "," << y;
      }
      if (x >= 625) {
        ASSERT_EQ(frame_store[y][x], 0) << "right of the bar " << x << "," << y;
      }
    }
  }
  // Each letter's ink is white and inside its own cell, clear of the dividers (its exact
  // pixels, and the instruction lines', are pinned in text_table_test).
  for (int k = 0; k < 26; ++k) {
    EXPECT_GT(count(15, 24 * k + 1, 457, 24 * k + 23, 478), 10) << char('A' + k);
    EXPECT_EQ(count(15, 24 * k + 1, 440, 24 * k + 23, 455), 0) << char('A' + k) << " above the bar";
  }
  // The frame: a closed outline of colour 14 around an empty area.
  for (int x = 159; x <= 441; ++x) EXPECT_TRUE(frame_store[59][x] == 14 && frame_store[342][x] == 14) << x;
  for (int y = 59; y <= 342; ++y) EXPECT_TRUE(frame_store[y][159] == 14 && frame_store[y][441] == 14) << y;
  EXPECT_EQ(count(0, 160, 60, 440, 341), 281 * 282);
  // Both instruction lines are in the frame's colour, 14, never the letters' white, and
  // nothing else lies between the frame and the bar.
  EXPECT_EQ(count(14, 100, 360, 639, 395) + count(14, 80, 400, 639, 435), count(14, 0, 343, 639, 455));
  EXPECT_EQ(count(0, 0, 343, 639, 455) + count(14, 0, 343, 639, 455), 640 * (455 - 343 + 1));
  EXPECT_EQ(count(15, 0, 343, 639, 455), 0);
  EXPECT_EQ(count(14, 0, 343, 79, 455), 0);
}

// The cell under a pixel: the columns between two drawn dividers are that cell's, a divider
// is the cell's on its right, 624 is Z's, and nothing outside the outline is a cell's.
TEST_F(BoardTest, LetterAtNamesTheCellOfEachPixelOfTheBar) {
  for (int16_t k = 1; k <= 26; ++k)
    for (int16_t column = 24 * (k - 1) + 1; column < 24 * k; ++column)
      ASSERT_EQ(letter_at(column, 470), k) << "column " << column;
  struct {
    int16_t column, row, cell;
  } cases[] = {
      {0, 456, 1},    {24, 470, 2},   {288, 479, 13}, {600, 470, 26}, {624, 456, 26},
      {624, 479, 26}, {625, 470, 0},  {639, 479, 0},  {300, 455, 0},  {300, 480, 0},
      {-1, 470, 0},   {300, -470, 0}, {-24, 470, 0},  {0, 455, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(letter_at(c.column, c.row), c.cell) << c.column << "," << c.row;
}

TEST_F(BoardTest, ClearingEmptiesExactlyThePictureArea) {
  draw_board();
  uint8_t board[screen_height][screen_width];
  std::memcpy(board, frame_store, sizeof board);

  // What a lesson might leave: colour-14 walls enclosing other colours, and an image that
  // overdrew the frame line (which would let a border fill escape onto the letter bar).
  setfillstyle(SOLID_FILL, 9);
  bar(150, 50, 450, 350);
  setcolor(14);
  rectangle(200, 100, 300, 200);
  putpixel(161, 61, 14);
  putpixel(162, 62, 14);
  setcolor(3);
  line(159, 200, 441, 200);

  clear_picture_area();

  EXPECT_EQ(count(0, 160, 60, 440, 341), 281 * 282);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      bool inside = x >= 160 && x <= 440 && y >= 60 && y <= 341;
      bool overdrawn = x >= 150 && x <= 450 && y >= 50 && y <= 350;
      if (!inside && !overdrawn) {
        ASSERT_EQ(frame_store[y][x], board[y][x]) << x << "," << y;
      }
    }
  EXPECT_EQ(getpixel(159, 200), 3u);  // outside the area nothing is touched, not even repaired
}

TEST_F(BoardTest, TextAtAdvancesOneLineWhateverTheText) {
  struct style {
    int font, size;
  } styles[] = {{DEFAULT_FONT, 1}, {DEFAULT_FONT, 6}, {SMALL_FONT, 7}, {SMALL_FONT, 8}};
  const char* texts[] = {"", "abc", "HELLO", "two\nlines"};
  for (const style& s : styles) {
    settextstyle(s.font, HORIZ_DIR, s.size);
    const int advance = textheight("H") + 2;
    for (const char* text : texts) {
      text_x = 37;
      text_y = 100;
      int16_t count = text_at(text_x, text_y, "%s", text);
      EXPECT_EQ(count, int(std::strlen(text)));
      EXPECT_EQ(text_x, 37);
      EXPECT_EQ(text_y, 100 + advance) << "font " << s.font << " size " << s.size << " text '" << text << "'";
    }
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 6);
  EXPECT_EQ(textheight("H"), 48);
}

TEST_F(BoardTest, TextAtCutsALongTextAt139Characters) {
  // 150 characters 8 pixels wide ending at column 639: only the first 139 may be drawn.
  setcolor(15);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  std::string text(150, 'W');
  text_x = 640 - 150 * 8;
  text_y = 10;
  EXPECT_EQ(text_at(text_x, text_y, "%s", text.c_str()), 150);
  EXPECT_GT(count(15, 640 - 12 * 8, 10, 640 - 11 * 8 - 1, 17), 0) << "character 139 is drawn";
  EXPECT_EQ(count(15, 640 - 11 * 8, 0, 639, 30), 0) << "characters 140 to 150 are cut";
}

}  // namespace
