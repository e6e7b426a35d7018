// show_icon over the frame store: ImageMagick's icons drawn as stored at the icon's place,
// the display palette installed every time, and bad or missing files drawing nothing.
#include "pictures/icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../fixtures/image_checks.h"
#include "pictures/display_palette.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shared/shared.h"

using namespace image_checks;

namespace {

class ShowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    fill_untouched();
  }
  void TearDown() override { closegraph(); }

  // Draws the file at (x, y) and checks that the placement is as it was.
  void draw(const std::string& path, int16_t x = 100, int16_t y = 200) {
    image_name = path.c_str();
    icon_x = x;
    icon_y = y;
    show_icon();
    EXPECT_EQ(image_name, path.c_str());
    EXPECT_EQ(icon_x, x);
    EXPECT_EQ(icon_y, y);
    EXPECT_EQ(image_stream, nullptr);
  }
};

bool display_palette_installed() {
  for (int i = 0; i < 15; ++i)
    if (frame_palette[i] != display_palette.colors[i]) return false;
  return frame_palette[15] == 63;  // left out by the record's count: keeps its white
}

struct icon_case {
  const char* file;
  int width, height;
};

class ShowIconFixture : public ShowIcon, public ::testing::WithParamInterface<icon_case> {};

// Odd widths (no padding nibble plotted), padded rows (no drift), the letters' 32 x 32 size.
// The top row lands two rows below icon_y: a 32 x 32 icon at (100, 200) covers exactly
// columns 100-131 and rows 202-233.
TEST_P(ShowIconFixture, DrawsAsStoredBelowItsPlace) {
  const icon_case& c = GetParam();
  const bytes file = read_file(fixture(c.file));
  draw(fixture(c.file));
  EXPECT_TRUE(frame_shows_shape(file, ico_colour_table(file), c.width, c.height, 100, 202));
  EXPECT_TRUE(display_palette_installed());
}

INSTANTIATE_TEST_SUITE_P(Widths, ShowIconFixture,
                         ::testing::Values(icon_case{"shape7.ico", 7, 6}, icon_case{"shape8.ico", 8, 6},
                                           icon_case{"shape13.ico", 13, 6}, icon_case{"shape32.ico", 32, 32}),
                         [](const auto& info) { return std::to_string(info.param.width); });

// The first image comes from where its directory entry puts it, after two entries.
TEST_F(ShowIcon, DrawsTheFirstImageOfSeveral) {
  const bytes file = read_file(fixture("multi.ico"));
  ASSERT_EQ(le32(file, 18), 38u);
  draw(fixture("multi.ico"));
  EXPECT_TRUE(frame_shows_shape(file, ico_colour_table(file), 13, 6, 100, 202));
}

// The file's colour table plays no part: index 1 shows red and 4 blue whatever it says.
TEST_F(ShowIcon, ShowsIndicesThroughTheDisplayPalette) {
  bytes file = read_file(fixture("shape8.ico"));
  const size_t table = ico_colour_table(file);
  const size_t bitmap = table + 16 * 4;
  draw(fixture("shape8.ico"));
  uint8_t original[screen_height][screen_width];
  std::memcpy(original, frame_store, sizeof original);

  for (size_t i = table; i < bitmap; ++i) file[i] = static_cast<uint8_t>(~file[i]);
  file[bitmap] = 0x14;  // bottom row: index 1, then index 4
  fill_untouched();
  draw(write_scratch("recoloured.ico", file));
  original[207][100] = 1;
  original[207][101] = 4;
  EXPECT_EQ(std::memcmp(original, frame_store, sizeof original), 0);
  const rgb_colour shown_red = index_rgb(frame_store[207][100]),
                   shown_blue = index_rgb(frame_store[207][101]);
  EXPECT_EQ((std::vector<int>{shown_red.r, shown_red.g, shown_red.b}), (std::vector<int>{170, 0, 0}));
  EXPECT_EQ((std::vector<int>{shown_blue.r, shown_blue.g, shown_blue.b}), (std::vector<int>{0, 0, 170}));
}

// The bitmap follows the image's own header and colour table, whatever their sizes: here a
// larger header (108 bytes) and a table of only the 4 colours in use.
TEST_F(ShowIcon, FindsTheBitmapAfterTheHeadersOwnSizeAndColourCount) {
  const bytes file = read_file(fixture("shape8.ico"));
  const size_t header = 22, table = header + 40;
  bytes long_header(file.begin(), file.begin() + table);
  long_header.insert(long_header.end(), 108 - 40, 0);
  long_header.insert(long_header.end(), file.begin() + table, file.end());
  put_le32(long_header, header, 108);
  bytes short_table(file.begin(), file.begin() + table + 4 * 4);
  short_table.insert(short_table.end(), file.begin() + table + 16 * 4, file.end());
  put_le32(short_table, header + 32, 4);
  for (const auto& [name, variant] :
       {std::pair{"long_header.ico", long_header}, {"short_table.ico", short_table}}) {
    SCOPED_TRACE(name);
    fill_untouched();
    draw(write_scratch(name, variant));
    EXPECT_TRUE(frame_shows_shape(variant, ico_colour_table(variant), 8, 6, 100, 202));
  }
}

// Colour data that ends early: the pixels in the file are drawn, nothing for the rest.
TEST_F(ShowIcon, StopsWhereTheColourBitmapEnds) {
  bytes file = read_file(fixture("shape13.ico"));
  const size_t bitmap = ico_colour_table(file) + 16 * 4;
  file.resize(bitmap + 2 * 8 + 3);  // rows of 8 bytes: two rows and 6 pixels of the third
  draw(write_scratch("cut.ico", file));
  EXPECT_TRUE(frame_shows_shape(file, ico_colour_table(file), 13, 6, 100, 202, 2 * 13 + 6));
  EXPECT_TRUE(display_palette_installed());
}

struct bad_icon {
  const char* name;
  const char* file;
  std::vector<std::pair<size_t, uint8_t>> changes;  // byte offset, new value
  size_t cut_to = 0;                                // file length, 0 for as is
};

// Test listings name a case rather than dump its bytes.
inline void PrintTo(const bad_icon& c, std::ostream* out) {
  *out << c.name;
}

class ShowIconBad : public ShowIcon, public ::testing::WithParamInterface<bad_icon> {};

// A file this renderer cannot draw as stored draws nothing, and the palette is still installed.
// shape8.ico: directory 0-5, first entry 6-21 (image offset at 18), bitmap header 22-61.
TEST_P(ShowIconBad, DrawsNothingButInstallsThePalette) {
  const bad_icon& c = GetParam();
  bytes file = read_file(fixture(c.file));
  for (const auto& [at, value] : c.changes) file[at] = value;
  if (c.cut_to != 0) file.resize(c.cut_to);
  draw(write_scratch(std::string(c.name) + ".ico", file));
  EXPECT_TRUE(frame_untouched());
  EXPECT_TRUE(display_palette_installed());
}

const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

INSTANTIATE_TEST_SUITE_P(
    Files, ShowIconBad,
    ::testing::Values(bad_icon{"eight_bit", "eight_bit.ico", {}},
                      bad_icon{"reserved_set", "shape8.ico", {{0, 1}}},
                      bad_icon{"cursor_type", "shape8.ico", {{2, 2}}},
                      bad_icon{"no_images", "shape8.ico", {{4, 0}}},
                      bad_icon{"width_byte_0_header_256", "shape8.ico", {{6, 0}, {26, 0}, {27, 1}}},
                      bad_icon{"height_byte_0_header_256", "shape8.ico", {{7, 0}, {30, 0}, {31, 2}}},
                      bad_icon{"entry_disagrees", "shape8.ico", {{6, 16}}},
                      bad_icon{"offset_in_directory", "shape8.ico", {{18, 6}}},
                      bad_icon{"offset_past_end", "shape8.ico", {{20, 1}}},
                      bad_icon{"header_size_12", "shape8.ico", {{22, 12}}},
                      bad_icon{"four_bits_claimed_eight", "shape8.ico", {{36, 8}}},
                      bad_icon{"compressed", "shape8.ico", {{38, 2}}},
                      bad_icon{"png_image",
                               "shape8.ico",
                               {{22, png[0]},
                                {23, png[1]},
                                {24, png[2]},
                                {25, png[3]},
                                {26, png[4]},
                                {27, png[5]},
                                {28, png[6]},
                                {29, png[7]}}},
                      bad_icon{"cut_in_directory", "shape8.ico", {}, 10},
                      bad_icon{"cut_in_bitmap_header", "shape8.ico", {}, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing files, folders and FIFOs (whose opening must not block) draw nothing.
TEST_F(ShowIcon, NoRegularFileDrawsNothingButInstallsThePalette) {
  const std::string dir = scratch_dir() + "/no_regular_icon";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/a1.ico";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const uint8_t startup_palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (const std::string& path : {dir + "/missing.ico", dir, fifo}) {
    SCOPED_TRACE(path);
    std::memcpy(frame_palette, startup_palette, sizeof startup_palette);
    draw(path);
    EXPECT_TRUE(frame_untouched());
    EXPECT_TRUE(display_palette_installed());
  }
}

}  // namespace
