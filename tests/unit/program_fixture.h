// A fresh platform with the graphics screen open and the display palette installed, run in
// a scratch folder of its own, so each test decides which data files exist.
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

class ProgramPieceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lettrino-unit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    headless_reset();
    ASSERT_TRUE(headless_load_script(""));
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    setallpalette(&display_palette);
    headless_clear_trace();
  }
  void TearDown() override {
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
