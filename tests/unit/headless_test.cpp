// The headless stand itself: its script, the timeline of keys and mouse states, its
// options, and the PNG snaps that tests read back.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../program/frame_image.h"
#include "app/pointer.h"
#include "platform/command.h"
#include "platform/core/backend.h"
#include "platform/core/frame.h"
#include "platform/core/key_queue.h"
#include "platform/core/mouse_driver.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
 protected:
  void SetUp() override { headless_reset(); }
  // Later tests in this process get the plain platform back: commands really run.
  void TearDown() override {
    closegraph();
    headless_reset();
    headless_set_spawn(true);
  }

  void load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(headless_load_script(text, &error)) << error;
  }
};

struct status {
  int16_t buttons, column, row;
  bool operator==(const status&) const = default;
};
std::ostream& operator<<(std::ostream& out, const status& s) {
  return out << "buttons " << s.buttons << " at (" << s.column << ", " << s.row << ")";
}
status poll() {
  status s{};
  s.buttons = mouse_status(&s.column, &s.row);
  return s;
}

TEST_F(Headless, MalformedLinesAreRefusedByNumber) {
  const char* bad[] = {
      "key",           "key 256",           "key -1",          "key 1x",      "mouse 1 2",
      "mouse 1 2 3 0", "mouse a 2 3",       "mouse 65536 0 0", "snap",        "snap a b",
      "memory",        "memory 4294967296", "nomouse 1",       "close now",   "bogus",
      "spawn 2",       "nosound please",    "tap 1 2",         "tap 1 2 3 4", "tap -1 2 3",
  };
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(headless_load_script(std::string("# fine\nkey 1\n") + line + "\n", &error)) << line;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  }
  // Blank lines, comments, a trailing comment and CR line ends are fine.
  std::string error;
  EXPECT_TRUE(headless_load_script(
      "\n# a comment\r\nkey 1 2 # two bytes\r\n  mouse 0 -5 700 3\nsnap a.png pointer\n", &error))
      << error;
}

// Keys before the first mouse line are there at the first key test; a key test never moves
// the script on; a poll takes one mouse line (COUNT polls for a count) and then runs the
// lines up to the next one; a key read runs lines until a key comes, a mouse line only
// setting the state.
TEST_F(Headless, TheScriptIsPlayedAtTheProgramsWaitPoints) {
  load(
      "key 65\n"
      "mouse 1 10 20 2\n"
      "key 66\n"
      "mouse 0 30 470\n"
      "key 67\n"
      "key 68\n"
      "mouse 2 50 60\n"
      "mouse 4 70 80\n");
  open_screen();
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 65);
  EXPECT_FALSE(key_waiting());
  EXPECT_FALSE(key_waiting());

  EXPECT_EQ(poll(), (status{1, 10, 20}));
  EXPECT_FALSE(key_waiting()) << "the line's second poll is still due";
  EXPECT_EQ(poll(), (status{1, 10, 20}));
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 66);

  // Nothing queued: the read passes over the mouse line to the next key.
  EXPECT_EQ(read_key(), 67);
  EXPECT_EQ(mouse_driver.column, 30);
  EXPECT_EQ(mouse_driver.row, 470);
  EXPECT_FALSE(key_waiting()) << "the read stops at the key it waited for";
  EXPECT_EQ(poll(), (status{2, 50, 60}));
  EXPECT_TRUE(key_waiting()) << "the poll first runs the lines the read left";
  EXPECT_EQ(read_key(), 68);
  EXPECT_EQ(poll(), (status{4, 70, 80}));
}

// A mouse line's buttons and a tap line's press and release reach the driver as a window's
// would. The latch carries a press from one status call to the next, however short; what
// was pressed before the first call is dropped, and only a button still held is seen then.
TEST_F(Headless, TapsAndPressesReachTheDriversLatch) {
  load(
      "mouse 2 5 5\ntap 1 7 7\nkey 9\n"  // while a key read waits: a held right, a left tap
      "mouse 0 5 5\n"                    // the first call: neither is seen
      "tap 1 30 470\n"                   // a tap between two calls
      "mouse 0 40 470\nmouse 0 40 470\n"
      "tap 6 1 1\nmouse 1 2 2\n"  // a tap of two buttons, then the left held
      "mouse 3 -10 900\n");
  open_screen();
  EXPECT_EQ(read_key(), 9);
  EXPECT_EQ(mouse_driver.held, 2) << "the right button is down";
  EXPECT_EQ(poll(), (status{0, 5, 5}));
  EXPECT_EQ(poll(), (status{1, 40, 470})) << "the tap is seen at the next call";
  EXPECT_EQ(poll(), (status{0, 40, 470})) << "and only once";
  EXPECT_EQ(poll(), (status{7, 2, 2}));
  // The driver model holds the position inside its limits.
  EXPECT_EQ(poll(), (status{3, 0, 479}));
}

TEST_F(Headless, TextModeKeysComeFromTheScriptToo) {
  load("key 0 59\nmouse 0 1 1\nkey 7\n");
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), 59);
  EXPECT_EQ(read_key(), 7);
}

TEST_F(Headless, WaitingOnAnExhaustedScriptEndsTheRunWithStatus3) {
  load("key 1\n");
  EXPECT_EXIT(poll(), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        read_key();
        read_key();
      },
      ::testing::ExitedWithCode(3), "");
  load("key 13\nmouse 0 1 1\nclose\n");
  EXPECT_EXIT(poll(), ::testing::ExitedWithCode(1), "");
}

TEST_F(Headless, OptionsSetUpTheMouseGraphicsMemoryAndCommands) {
  int16_t buttons = 0;
  EXPECT_EQ(mouse_reset(&buttons), -1);
  load("nomouse\n");
  EXPECT_EQ(mouse_reset(&buttons), 0);

  load("graphfail no video device here\n");
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  int code = graphresult();
  EXPECT_NE(code, grOk);
  EXPECT_NE(std::string(grapherrormsg(code)).find("no video device here"), std::string::npos);
  EXPECT_FALSE(graphics_open);

  load("");
  uint32_t figure = 0;
  EXPECT_FALSE(backend_free_memory(&figure)) << "without a figure the host's is used";
  load("memory 12345\n");
  EXPECT_EQ(farcoreleft(), 12345u);
}

// A command leaves a file when it really runs: only with spawn does it.
TEST_F(Headless, CommandsAreAnsweredByTheStandUnlessTheScriptSaysSpawn) {
  const std::string mark = ::testing::TempDir() + "headless_spawned_" + std::to_string(getpid());
  const std::string line = "touch " + mark;
  struct Case {
    const char* script;
    int status;
    bool ran;
  };
  const Case cases[] = {{"", 0, false}, {"nosound\n", -1, false}, {"spawn\n", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove(mark);
    load(c.script);
    headless_clear_trace();
    EXPECT_EQ(run_command(line.c_str()), c.status);
    EXPECT_EQ(fs::exists(mark), c.ran);
    EXPECT_EQ(headless_trace(), std::vector<std::string>{"run " + line});
  }
  fs::remove(mark);
}

TEST_F(Headless, ResetPutsBackAFreshProcess) {
  open_screen();
  putpixel(1, 1, 9);
  palettetype grey = {1, {7}};
  setallpalette(&grey);
  key_queue_push(5);
  mouse_hide();
  load("nomouse\nmemory 1\n");
  headless_reset();
  EXPECT_FALSE(graphics_open);
  EXPECT_EQ(frame_store[1][1], 0);
  EXPECT_EQ(frame_palette[0], 0);
  EXPECT_TRUE(key_queue_empty());
  EXPECT_EQ(mouse_driver.visibility, -1);
  EXPECT_TRUE(mouse_driver.present);
  EXPECT_TRUE(headless_trace().empty());
  uint32_t figure = 0;
  EXPECT_FALSE(backend_free_memory(&figure));
}

// The snap holds the frame store's indices and the colours they show; with the pointer
// asked for, the visible pointer's block is laid over it, and only that.
TEST_F(Headless, SnapsHoldTheIndicesThePaletteAndOnRequestThePointer) {
  open_screen();
  setfillstyle(SOLID_FILL, 9);
  bar(300, 150, 315, 165);  // under the pointer's block: kept, outlined or covered
  for (int i = 0; i < 16; ++i) putpixel(100 + i, 200, i);
  putpixel(639, 479, 9);
  palettetype changed = {3, {-1, 0, 63}};  // index 1 black, 2 white, 0 unchanged
  setallpalette(&changed);
  load("mouse 0 300 150\n");
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);
  poll();

  // Names of this process's own: test runs side by side must not share the files.
  const std::string tag = std::to_string(getpid());
  const std::string plain = ::testing::TempDir() + "headless_plain_" + tag + ".png";
  const std::string pointed = ::testing::TempDir() + "headless_pointer_" + tag + ".png";
  std::string error;
  ASSERT_TRUE(headless_write_png(plain, false, &error)) << error;
  ASSERT_TRUE(headless_write_png(pointed, true, &error)) << error;

  indexed_image image;
  ASSERT_TRUE(read_indexed_png(plain, &image, &error)) << error;
  ASSERT_EQ(image.width, screen_width);
  ASSERT_EQ(image.height, screen_height);
  EXPECT_EQ(frame_diff(&frame_store[0][0], image.pixels.data(), screen_width, screen_height), "");
  ASSERT_EQ(image.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    rgb_colour c = index_rgb(static_cast<uint8_t>(i));
    EXPECT_EQ(image.palette[i], (std::array<uint8_t, 3>{c.r, c.g, c.b})) << "index " << i;
  }

  indexed_image with_pointer;
  ASSERT_TRUE(read_indexed_png(pointed, &with_pointer, &error)) << error;
  // The arrow over colour 9: '.' keeps the screen, '#' is the black outline, 'W' the white body.
  const char* arrow[16] = {
      ".##.............", ".#W#............", ".#WW#...........", ".#WWW#..........",
      ".#WWWW#.........", ".#WWWWW#........", ".#WWWWWW#.......", ".#WWWWWWW#......",
      ".#WWWWWWWW#.....", ".#WWWWW#####....", ".#WW#WW#........", ".#W#.#WW#.......",
      ".#....#W#.......", "......#WW#......", ".......#WW#.....", ".......#####....",
  };
  indexed_image expected = image;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const char look = arrow[r][c];
      expected.pixels[(150 + r) * screen_width + 300 + c] = look == '.' ? 9 : look == '#' ? 0 : 15;
    }
  EXPECT_EQ(frame_diff(expected, with_pointer), "");

  mouse_hide();
  ASSERT_TRUE(headless_write_png(pointed, true, &error)) << error;
  ASSERT_TRUE(read_indexed_png(pointed, &with_pointer, &error)) << error;
  EXPECT_EQ(frame_diff(image, with_pointer), "") << "a hidden pointer is not drawn";
  fs::remove(plain);
  fs::remove(pointed);

  EXPECT_FALSE(headless_write_png("/nonexistent-folder/x.png", false, &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

TEST(FrameDiff, NamesTheColumnRowAndBothIndicesOfTheFirstDifferences) {
  uint8_t expected[3 * 4] = {};
  uint8_t actual[3 * 4] = {};
  EXPECT_EQ(frame_diff(expected, actual, 4, 3), "");
  actual[1 * 4 + 3] = 9;
  actual[2 * 4 + 0] = 2;
  actual[2 * 4 + 1] = 5;
  std::string report = frame_diff(expected, actual, 4, 3, 2);
  EXPECT_EQ(
      report,
      "3 pixel(s) differ; first:\n  column 3 row 1: expected 0, got 9\n  column 0 row 2: expected 0, got 2");

  indexed_image a{2, 1, {0, 1}, {{0, 0, 0}, {255, 255, 255}}};
  indexed_image b = a;
  b.palette[1] = {85, 85, 85};
  EXPECT_EQ(frame_diff(a, b), "palettes differ:\n  index 1: expected (255, 255, 255), got (85, 85, 85)");
  b = a;
  b.width = 1;
  EXPECT_NE(frame_diff(a, b).find("size differs"), std::string::npos);
}

}  // namespace
