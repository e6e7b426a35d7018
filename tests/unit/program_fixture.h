// The unit tests' one way to a screen: a fresh platform (the headless stand as a new
// process finds it) with the graphics screen opened as the program's initgraph opens it.
// ScreenTest gives each test that screen; ProgramPieceTest adds the display palette and a
// scratch folder as the current directory, so each test decides which data files exist.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/display_palette.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

// Opens the graphics screen on the platform as it stands (a script already loaded stays).
inline void open_screen() {
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  ASSERT_EQ(driver, VGA);
  ASSERT_EQ(mode, VGAHI);
}

// A fresh platform with a freshly opened screen: empty frame store, start-up palette, empty
// key queue and trace, the mouse driver as loaded, an empty script.
inline void fresh_screen() {
  closegraph();
  headless_reset();
  open_screen();
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_screen(); }
  void TearDown() override { closegraph(); }
};

class ProgramPieceTest : public ScreenTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lettrino-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    ScreenTest::SetUp();
    setallpalette(&display_palette);
    headless_clear_trace();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    ASSERT_EQ(chdir(previous_), 0);
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // The trace lines that name a file opened or a command run, in order.
  static std::vector<std::string> opens_and_runs() {
    std::vector<std::string> out;
    for (const std::string& line : headless_trace())
      if (line.rfind("open ", 0) == 0 || line.rfind("run ", 0) == 0) out.push_back(line);
    return out;
  }

  // Pixels of `colour` in the rectangle (inclusive).
  static int count(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += frame_store[y][x] == colour;
    return n;
  }

  std::string folder_;
  char previous_[4096];
};
