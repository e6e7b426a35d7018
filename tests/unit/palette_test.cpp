// The display palette written out: the record's count and its 16 stored values, and the
// colour each index shows once the record is installed on a fresh screen.
#include <gtest/gtest.h>

#include <string>

#include "pictures/display_palette.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "program_fixture.h"

namespace {

TEST(DisplayPalette, EachIndexHoldsAndShowsItsColour) {
  struct entry {
    const char* name;
    int stored;
    uint8_t r, g, b;
  };
  // clang-format off
  const entry entries[16] = {
      {"black",          0,   0,   0,   0},
      {"red",            4, 170,   0,   0},
      {"green",          2,   0, 170,   0},
      {"cyan",           3,   0, 170, 170},
      {"blue",           1,   0,   0, 170},
      {"magenta",        5, 170,   0, 170},
      {"brown",         20, 170,  85,   0},
      {"dark grey",     56,  85,  85,  85},
      {"light grey",     7, 170, 170, 170},
      {"light red",     60, 255,  85,  85},
      {"light green",   58,  85, 255,  85},
      {"yellow",        62, 255, 255,  85},
      {"light blue",    57,  85,  85, 255},
      {"light magenta", 61, 255,  85, 255},
      {"light cyan",    59,  85, 255, 255},
      {"white",         63, 255, 255, 255},
  };
  // clang-format on
  EXPECT_EQ(display_palette.size, 15) << "index 15 is left out and keeps its start-up white";

  fresh_screen();
  setallpalette(&display_palette);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(std::string("index ") + std::to_string(i) + ", " + entries[i].name);
    EXPECT_EQ(display_palette.colors[i], entries[i].stored);
    EXPECT_EQ(frame_palette[i], entries[i].stored);
    rgb_colour shown = index_rgb(static_cast<uint8_t>(i));
    EXPECT_EQ(shown.r, entries[i].r);
    EXPECT_EQ(shown.g, entries[i].g);
    EXPECT_EQ(shown.b, entries[i].b);
  }
  closegraph();
}

}  // namespace
