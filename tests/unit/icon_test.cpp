// show_icon over the frame store: ImageMagick's icons drawn as stored at the icon's place and
// inside the clip, the display palette installed every time, and bad, cut or missing files
// drawing nothing.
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
#include "program_fixture.h"
#include "shared/shared.h"

using namespace image_checks;

namespace {

class ShowIcon : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    image_clip = whole_screen;
    fill_untouched();
  }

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

// The display palette as the board shows it, written out (index 15 is left out of the
// record's count and keeps its white).
bool display_palette_installed() {
  const int shown[16] = {0, 4, 2, 3, 1, 5, 20, 56, 7, 60, 58, 62, 57, 61, 59, 63};
  for (int i = 0; i < 16; ++i)
    if (frame_palette[i] != shown[i]) return false;
  return true;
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

// Fields that no read depends on are not tested: a cursor's type, a count of 0, a reserved
// byte set, and any width or height in the bitmap header (the colour bitmap's own height,
// not doubled for the mask, or nonsense) all draw the icon as its directory entry sizes it.
// Nor is the mask, which is never read. shape8.ico: directory 0-5, entry 6-21, bitmap
// header 22-61 (width 26, height 30), colour bitmap 126-149, mask 150-173.
TEST_F(ShowIcon, DrawsWhatNoReadDependsOnAsTheEntrySaysWhateverItHolds) {
  struct variant {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  };
  // clang-format off
  const variant variants[] = {
      {"idType 2, a cursor",            2,  2,          2},
      {"idCount 0",                     4,  0,          2},
      {"idReserved set",                0,  1,          2},
      {"biHeight the icon's height, 6", 30, 6,          4},
      {"biHeight 0",                    30, 0,          4},
      {"biHeight -1",                   30, 0xFFFFFFFF, 4},
      {"biWidth 32767",                 26, 32767,      4},
      {"biWidth 65536",                 26, 65536,      4},
  };
  // clang-format on
  const bytes file = read_file(fixture("shape8.ico"));
  for (const variant& v : variants) {
    SCOPED_TRACE(v.what);
    bytes changed = file;
    for (int i = 0; i < v.bytes; ++i) changed[v.at + i] = static_cast<uint8_t>(v.value >> (8 * i));
    fill_untouched();
    draw(write_scratch("lenient.ico", changed));
    EXPECT_TRUE(frame_shows_shape(file, ico_colour_table(file), 8, 6, 100, 202));
  }
  SCOPED_TRACE("no mask");
  const bytes no_mask(file.begin(), file.begin() + 150);
  fill_untouched();
  draw(write_scratch("no_mask.ico", no_mask));
  EXPECT_TRUE(frame_shows_shape(file, ico_colour_table(file), 8, 6, 100, 202));
}

// Only what lies inside image_clip is plotted, the rest of each row passed over: clips that
// cut rows and columns (an odd first column splits a byte), that hold the icon whole, that
// miss it, and an empty one.
TEST_F(ShowIcon, PlotsOnlyInsideTheClip) {
  const std::string path = fixture("shape13.ico");
  draw(path);
  uint8_t whole[screen_height][screen_width];
  std::memcpy(whole, frame_store, sizeof whole);
  const screen_area clips[] = {
      {103, 204, 108, 206},  // rows and columns cut, from an odd column
      {101, 202, 111, 207},  // one column cut at each side
      {0, 0, 639, 479},      // the whole icon
      {120, 0, 639, 479},    // right of it
      {0, 0, 639, 201},      // above it
      {105, 205, 104, 205},  // empty
  };
  for (const screen_area& clip : clips) {
    SCOPED_TRACE(std::to_string(clip.left) + "," + std::to_string(clip.top) + " to " +
                 std::to_string(clip.right) + "," + std::to_string(clip.bottom));
    fill_untouched();
    image_clip = clip;
    draw(path);
    image_clip = whole_screen;
    EXPECT_EQ(pixels_off_clip(whole, clip), 0);
  }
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

// A file this renderer cannot draw as stored, or whose offsets, colour table or colour bitmap
// reach past its end, draws nothing, and the palette is still installed. shape8.ico:
// directory 0-5, first entry 6-21 (image offset at 18), bitmap header 22-61 (colour count
// at 54), colour table 62-125, colour bitmap 126-149.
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
    ::testing::Values(
        bad_icon{"eight_bit", "eight_bit.ico", {}},
        bad_icon{"width_byte_0_header_256", "shape8.ico", {{6, 0}, {26, 0}, {27, 1}}},
        bad_icon{"height_byte_0_header_256", "shape8.ico", {{7, 0}, {30, 0}, {31, 2}}},
        bad_icon{"offset_in_directory", "shape8.ico", {{18, 6}}},
        bad_icon{"offset_past_end", "shape8.ico", {{20, 1}}},
        bad_icon{"offset_4_gib", "shape8.ico", {{18, 0xF0}, {19, 0xFF}, {20, 0xFF}, {21, 0xFF}}},
        bad_icon{"header_size_12", "shape8.ico", {{22, 12}}},
        bad_icon{"header_size_past_end", "shape8.ico", {{22, 0xF0}, {23, 0xFF}, {24, 0xFF}, {25, 0xFF}}},
        bad_icon{"four_bits_claimed_eight", "shape8.ico", {{36, 8}}},
        bad_icon{"compressed", "shape8.ico", {{38, 2}}},
        bad_icon{"colour_count_17", "shape8.ico", {{54, 17}}},
        bad_icon{"colour_count_4_billion", "shape8.ico", {{54, 0xFF}, {55, 0xFF}, {56, 0xFF}, {57, 0xFF}}},
        bad_icon{"width_beyond_the_file", "shape8.ico", {{6, 64}}},
        bad_icon{"cut_in_colour_table", "shape8.ico", {}, 100},
        bad_icon{"cut_in_colour_bitmap", "shape8.ico", {}, 149},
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
