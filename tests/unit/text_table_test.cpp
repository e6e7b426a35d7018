// Every text the program draws, written out row by row: the text, its top-left point, the
// font, the size and the colour. Each row is drawn alone into a fresh frame store and its
// ink compared with the screen the program's own code leaves; then each screen is rebuilt
// from its rows (and the board's lines) and compared whole, so that no text is missing,
// moved, resized, recoloured or drawn where no row says.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../program/frame_image.h"
#include "lessons/lesson.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "program_fixture.h"
#include "screens/board.h"
#include "screens/title.h"
#include "tiny_images.h"

namespace {

enum screen_id : unsigned {
  board = 1,          // what draw_board leaves
  title_waiting = 2,  // the title and the prompt while the prompt waits for its key
  title_done = 4,     // the title once the key has been read and the prompt erased
  memory = 8,         // the board with the four memory-check lines, waiting for a key
};

struct text_row {
  const char* name;
  unsigned screens;  // the screens it is on
  const char* text;
  int x, y;
  int font, size, colour;
};

constexpr int S = SMALL_FONT, D = DEFAULT_FONT;
constexpr unsigned title = title_waiting | title_done;

// clang-format off
const text_row rows[] = {
    {"bar letter A", board | memory, "A",   6, 452, S, 8, 15},
    {"bar letter B", board | memory, "B",  30, 452, S, 8, 15},
    {"bar letter C", board | memory, "C",  54, 452, S, 8, 15},
    {"bar letter D", board | memory, "D",  78, 452, S, 8, 15},
    {"bar letter E", board | memory, "E", 102, 452, S, 8, 15},
    {"bar letter F", board | memory, "F", 126, 452, S, 8, 15},
    {"bar letter G", board | memory, "G", 150, 452, S, 8, 15},
    {"bar letter H", board | memory, "H", 174, 452, S, 8, 15},
    {"bar letter I", board | memory, "I", 198, 452, S, 8, 15},
    {"bar letter J", board | memory, "J", 222, 452, S, 8, 15},
    {"bar letter K", board | memory, "K", 246, 452, S, 8, 15},
    {"bar letter L", board | memory, "L", 270, 452, S, 8, 15},
    {"bar letter M", board | memory, "M", 294, 452, S, 8, 15},
    {"bar letter N", board | memory, "N", 318, 452, S, 8, 15},
    {"bar letter O", board | memory, "O", 342, 452, S, 8, 15},
    {"bar letter P", board | memory, "P", 366, 452, S, 8, 15},
    {"bar letter Q", board | memory, "Q", 390, 452, S, 8, 15},
    {"bar letter R", board | memory, "R", 414, 452, S, 8, 15},
    {"bar letter S", board | memory, "S", 438, 452, S, 8, 15},
    {"bar letter T", board | memory, "T", 462, 452, S, 8, 15},
    {"bar letter U", board | memory, "U", 486, 452, S, 8, 15},
    {"bar letter V", board | memory, "V", 510, 452, S, 8, 15},
    {"bar letter W", board | memory, "W", 534, 452, S, 8, 15},
    {"bar letter X", board | memory, "X", 558, 452, S, 8, 15},
    {"bar letter Y", board | memory, "Y", 582, 452, S, 8, 15},
    {"bar letter Z", board | memory, "Z", 606, 452, S, 8, 15},
    {"first instruction line",  board | memory, "Use LEFT MOUSE BUTTON to choose a letter.",    100, 360, S, 7, 14},
    {"second instruction line", board | memory, "Press ESC key or RIGHT MOUSE BUTTON to EXIT.",  80, 400, S, 7, 14},
    {"title letter 1", title, "L", 105, 130, D, 6, 12},
    {"title letter 2", title, "E", 155, 130, D, 6, 10},
    {"title letter 3", title, "T", 205, 130, D, 6,  9},
    {"title letter 4", title, "T", 255, 130, D, 6, 13},
    {"title letter 5", title, "R", 305, 130, D, 6, 11},
    {"title letter 6", title, "I", 355, 130, D, 6,  4},
    {"title letter 7", title, "N", 405, 130, D, 6, 14},
    {"title letter 8", title, "O", 455, 130, D, 6, 12},
    {"key prompt",     title_waiting, "Press any key to continue or ESC to exit.", 80, 450, S, 7, 15},
    {"prompt erased",  title_done,    "Press any key to continue or ESC to exit.", 80, 450, S, 7,  0},
    // In the board's text style, one line height (27 + 2 at size 7) apart; the figures are
    // the picture's 200 x 200 pixels and the scripted second free-memory query.
    {"memory line 1", memory, "Coreleft> not enough heap space. 40000 bytes were requested",    0,  50, S, 7, 15},
    {"memory line 2", memory, "          There are 1234 bytes of available RAM.\n",             0,  79, S, 7, 15},
    {"memory line 3", memory, "          Try reducing the size of the image.\n",                 0, 108, S, 7, 15},
    {"memory line 4", memory, "Coreleft> Press any key to halt.",                                0, 137, S, 7, 15},
};
// clang-format on

using screen = std::vector<uint8_t>;  // 640 x 480 colour indices, row by row

screen frame_copy() {
  return screen(&frame_store[0][0], &frame_store[0][0] + screen_width * screen_height);
}

const char* screen_name(unsigned id) {
  switch (id) {
    case board:
      return "the board";
    case title_waiting:
      return "the title with its prompt";
    case title_done:
      return "the title after the key";
    default:
      return "the memory check";
  }
}

std::string describe(const text_row& row) {
  return std::string(row.name) + " (\"" + row.text + "\" at (" + std::to_string(row.x) + ", " +
         std::to_string(row.y) + "), font " + std::to_string(row.font) + " size " + std::to_string(row.size) +
         ", colour " + std::to_string(row.colour) + ")";
}

// The pixels the row's text inks, drawn alone on an empty screen in a colour that shows.
std::vector<bool> ink_of(const text_row& row) {
  std::memset(frame_store, 0, sizeof frame_store);
  settextstyle(row.font, HORIZ_DIR, row.size);
  setcolor(15);
  outtextxy(row.x, row.y, row.text);
  std::vector<bool> ink(screen_width * screen_height);
  for (size_t i = 0; i < ink.size(); ++i) ink[i] = (&frame_store[0][0])[i] != 0;
  return ink;
}

// The board's lines: the bar's outline and 27 dividers in white, the frame in colour 14.
void draw_board_lines(screen& s) {
  auto set = [&](int x, int y, uint8_t colour) { s[static_cast<size_t>(y) * screen_width + x] = colour; };
  for (int x = 0; x <= 624; ++x) set(x, 456, 15), set(x, 479, 15);
  for (int k = 0; k <= 26; ++k)
    for (int y = 456; y <= 479; ++y) set(24 * k, y, 15);
  for (int x = 159; x <= 441; ++x) set(x, 59, 14), set(x, 342, 14);
  for (int y = 59; y <= 342; ++y) set(159, y, 14), set(441, y, 14);
}

// Under the title, what the parade might have left: a colour no text of the title uses, so
// that the prompt's erasure shows.
constexpr uint8_t under_title = 6;

screen read_snap(const std::string& path) {
  indexed_image image;
  std::string error;
  EXPECT_TRUE(read_indexed_png(path, &image, &error)) << error;
  if (image.pixels.size() != static_cast<size_t>(screen_width * screen_height))
    return screen(screen_width * screen_height, 255);
  return image.pixels;
}

class TextTable : public ProgramPieceTest {
 protected:
  // The screens as the program's own code leaves them.
  void SetUp() override {
    ProgramPieceTest::SetUp();
    std::memset(frame_store, under_title, sizeof frame_store);
    ASSERT_TRUE(headless_load_script("mouse 0 0 0\nsnap prompt.png\nkey 13\n"));
    title_screen();
    screens_[title_waiting] = read_snap("prompt.png");
    screens_[title_done] = frame_copy();

    draw_board();
    screens_[board] = frame_copy();
    tiny_images::write_picture("moon.bmp", 200, 200, 9);
    ASSERT_TRUE(headless_load_script("memory 40000 1234\nmouse 0 0 0\nsnap memory.png\nkey 13\n"));
    EXPECT_EXIT(run_lesson(13), ::testing::ExitedWithCode(1), "");
    screens_[memory] = read_snap("memory.png");
  }

  // What the screen must be: its background and lines, then every row on it in order.
  screen rebuilt(unsigned id) {
    screen s(screen_width * screen_height, id & title ? under_title : 0);
    if (id & (board | memory)) draw_board_lines(s);
    for (const text_row& row : rows) {
      if (!(row.screens & id)) continue;
      std::vector<bool> ink = ink_of(row);
      for (size_t i = 0; i < s.size(); ++i)
        if (ink[i]) s[i] = static_cast<uint8_t>(row.colour);
    }
    return s;
  }

  std::map<unsigned, screen> screens_;
};

TEST_F(TextTable, EveryTextIsWhereItsRowSaysInItsFontSizeAndColour) {
  for (const text_row& row : rows) {
    std::vector<bool> ink = ink_of(row);
    int inked = 0;
    for (bool b : ink) inked += b;
    EXPECT_GT(inked, 0) << describe(row) << " draws nothing on its own";
    for (unsigned id : {board, title_waiting, title_done, memory}) {
      if (!(row.screens & id)) continue;
      const screen& s = screens_[id];
      int wrong = 0;
      std::string first;
      for (size_t i = 0; i < ink.size(); ++i) {
        if (!ink[i] || s[i] == row.colour) continue;
        if (wrong++ == 0)
          first = "column " + std::to_string(i % screen_width) + " row " + std::to_string(i / screen_width) +
                  " is colour " + std::to_string(s[i]);
      }
      EXPECT_EQ(wrong, 0) << describe(row) << " on " << screen_name(id) << ": " << wrong << " of its "
                          << inked << " pixels differ; first " << first;
    }
  }
}

TEST_F(TextTable, NothingButTheRowsAndTheBoardsLinesIsOnTheScreens) {
  for (unsigned id : {board, title_waiting, title_done, memory}) {
    screen expected = rebuilt(id);
    EXPECT_EQ(frame_diff(expected.data(), screens_[id].data(), screen_width, screen_height), "")
        << screen_name(id);
  }
}

}  // namespace
