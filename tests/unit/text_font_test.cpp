// Text over the frame store: the 8x8 bitmap font, the stroked font and their sizes, and
// the fit of the board's texts that the stroked font's scale was chosen for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "program_fixture.h"

namespace {

using Text = ScreenTest;

struct Box {
  int left = screen_width, top = screen_height, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The bounding box of every pixel that is not colour 0.
Box ink_box() {
  Box b;
  for (int y = 0; y < screen_height; y++)
    for (int x = 0; x < screen_width; x++)
      if (frame_store[y][x]) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

using Frame = std::vector<uint8_t>;
Frame snapshot() {
  return Frame(&frame_store[0][0], &frame_store[0][0] + sizeof frame_store);
}

struct Style {
  int font, size;
};
std::string name(Style s) {
  return (s.font == SMALL_FONT ? "SMALL_FONT " : "DEFAULT_FONT ") + std::to_string(s.size);
}

TEST_F(Text, BitmapGlyphFillsAnEightByEightCellScaledByTheSize) {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(0, 0, "H");
  Box unit = ink_box();
  ASSERT_FALSE(unit.empty());
  EXPECT_GE(unit.left, 0);
  EXPECT_LE(unit.right, 7);
  EXPECT_LE(unit.bottom, 7);
  bool glyph[8][8];
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) glyph[y][x] = frame_store[y][x] != 0;

  for (int m : {2, 6, 10}) {
    fresh_screen();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, m);
    outtextxy(100, 50, "H");
    Box box = ink_box();
    EXPECT_GE(box.left, 100) << m;
    EXPECT_GE(box.top, 50) << m;
    EXPECT_LT(box.right, 100 + 8 * m) << m;
    EXPECT_LT(box.bottom, 50 + 8 * m) << m;
    for (int y = 0; y < 8 * m; y++)
      for (int x = 0; x < 8 * m; x++)
        ASSERT_EQ(frame_store[50 + y][100 + x] != 0, glyph[y / m][x / m])
            << "size " << m << " at " << x << "," << y;
  }
}

TEST_F(Text, EveryPrintableCharacterHasInkInBothFonts) {
  for (Style style : {Style{DEFAULT_FONT, 1}, Style{SMALL_FONT, 7}})
    for (int code = 33; code <= 126; code++) {
      fresh_screen();
      settextstyle(style.font, HORIZ_DIR, style.size);
      const char text[2] = {char(code), 0};
      outtextxy(100, 100, text);
      EXPECT_FALSE(ink_box().empty()) << name(style) << " code " << code;
    }
}

TEST_F(Text, LatinOneLettersComeFromTheConsoleFont) {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(0, 0, "e");
  Frame plain = snapshot();
  fresh_screen();
  outtextxy(0, 0, "\xe9");  // e acute
  EXPECT_FALSE(ink_box().empty());
  EXPECT_NE(snapshot(), plain);
}

// A character advances by its own width whatever it draws; a control character draws
// nothing, and is not a line break.
TEST_F(Text, CharactersFollowEachOtherAndControlsDrawNothing) {
  struct Case {
    Style style;
    const char* text;
    const char* left;
    const char* right;
    int right_x;  // where `right` starts when drawn alone, 0 to take it from textheight's font
  };
  const Case cases[] = {
      {{DEFAULT_FONT, 3}, "AB", "A", "B", 10 + 24}, {{DEFAULT_FONT, 3}, "A\nB", "A", "B", 10 + 48},
      {{DEFAULT_FONT, 1}, "\n\t\x01", "", "", 0},   {{SMALL_FONT, 7}, "A\nB", "A B", "", 0},
      {{SMALL_FONT, 7}, "\n\x1b", "", "", 0},
  };
  for (const Case& c : cases) {
    fresh_screen();
    settextstyle(c.style.font, HORIZ_DIR, c.style.size);
    outtextxy(10, 20, c.text);
    Frame together = snapshot();
    fresh_screen();
    settextstyle(c.style.font, HORIZ_DIR, c.style.size);
    outtextxy(10, 20, c.left);
    if (c.right_x) outtextxy(c.right_x, 20, c.right);
    EXPECT_EQ(together, snapshot()) << name(c.style) << " \"" << c.text << "\"";
  }
}

// Text sets only its glyphs' pixels: the background shows between the strokes, and the
// same text drawn again in the background colour gives back exactly the background.
TEST_F(Text, TextSetsOnlyItsGlyphPixels) {
  for (Style style :
       {Style{DEFAULT_FONT, 1}, Style{DEFAULT_FONT, 6}, Style{SMALL_FONT, 7}, Style{SMALL_FONT, 8}}) {
    fresh_screen();
    setfillstyle(SOLID_FILL, 5);
    bar(0, 100, 639, 300);
    Frame background = snapshot();
    settextstyle(style.font, HORIZ_DIR, style.size);
    setcolor(9);
    outtextxy(20, 150, "Press any key");
    int text_pixels = 0, other = 0;
    for (int y = 0; y < screen_height; y++)
      for (int x = 0; x < screen_width; x++) {
        const uint8_t pixel = frame_store[y][x];
        if (pixel == 9) {
          text_pixels++;
          EXPECT_TRUE(y >= 100 && y <= 300) << name(style) << " ink outside its box at " << x << "," << y;
        } else if (pixel != background[y * screen_width + x]) {
          other++;
        }
      }
    EXPECT_GT(text_pixels, 0) << name(style);
    EXPECT_EQ(other, 0) << name(style);
    setcolor(5);
    outtextxy(20, 150, "Press any key");
    EXPECT_EQ(snapshot(), background) << name(style);
  }
}

TEST_F(Text, TextheightIsTheBoxHeightWhateverTheText) {
  int previous = 0;
  for (int size = 1; size <= 10; size++) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    EXPECT_EQ(textheight("H"), 8 * size);
    settextstyle(SMALL_FONT, HORIZ_DIR, size);
    const int height = textheight("H");
    EXPECT_GT(height, previous) << "SMALL_FONT grows with the size, at " << size;
    previous = height;
    for (const char* text : {"", "gjpqy", "(|)", "\xc9", "\n"}) EXPECT_EQ(textheight(text), height) << size;
  }
}

// The tallest and deepest glyphs stay inside the box from the reference row down
// textheight rows, at every size of both fonts.
TEST_F(Text, InkStaysInsideTheTextBox) {
  for (int font : {DEFAULT_FONT, SMALL_FONT})
    for (int size = 1; size <= 10; size++) {
      fresh_screen();
      settextstyle(font, HORIZ_DIR, size);
      outtextxy(30, 40, "H(gjpqy|)[]_^");
      Box box = ink_box();
      EXPECT_GE(box.left, 30) << name({font, size});
      EXPECT_GE(box.top, 40) << name({font, size});
      EXPECT_LT(box.bottom, 40 + textheight("H")) << name({font, size});
    }
}

// The board's texts in the stroked font. Text is placed by whole pixels, so drawing a
// text at column 0 or higher up shows exactly its ink, which clipping at the right and
// bottom edges could hide at the real place.
TEST_F(Text, InstructionLinesAndKeyPromptFitTheScreenAtSize7) {
  struct Case {
    const char* text;
    int column, row;
  };
  const Case cases[] = {
      {"Use LEFT MOUSE BUTTON to choose a letter.", 100, 360},
      {"Press ESC key or RIGHT MOUSE BUTTON to EXIT.", 80, 400},
      {"Press any key to continue or ESC to exit.", 80, 450},
  };
  Box line_box[3];
  for (int i = 0; i < 3; i++) {
    fresh_screen();
    settextstyle(SMALL_FONT, HORIZ_DIR, 7);
    outtextxy(0, 0, cases[i].text);
    line_box[i] = ink_box();
    EXPECT_LT(cases[i].column + line_box[i].right, screen_width) << cases[i].text;
    EXPECT_LT(cases[i].row + line_box[i].bottom, screen_height) << cases[i].text;
  }
  EXPECT_LT(360 + line_box[0].bottom, 400 + line_box[1].top) << "the two instruction lines overlap";
}

TEST_F(Text, EachLetterStaysInsideItsCellAtSize8) {
  for (int k = 0; k < 26; k++) {
    fresh_screen();
    settextstyle(SMALL_FONT, HORIZ_DIR, 8);
    const char letter[2] = {char('A' + k), 0};
    outtextxy(6 + 24 * k, 452 - 400, letter);
    Box box = ink_box();
    ASSERT_FALSE(box.empty()) << letter;
    EXPECT_GE(box.left, 24 * k + 1) << letter;
    EXPECT_LE(box.right, 24 * k + 23) << letter;
    EXPECT_GE(box.top + 400, 457) << letter << ": touches the bar's top line";
    EXPECT_LE(box.bottom + 400, 478) << letter << ": touches the bar's bottom line";
  }
}

}  // namespace
