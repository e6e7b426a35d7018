// show_picture over the frame store: ImageMagick's pictures drawn as stored, either way up,
// at the picture's place and inside the clip; the memory check with its messages and its
// exit; bad, cut and missing files drawing nothing.
#include "pictures/picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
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
#include "screens/text.h"
#include "shared/shared.h"

using namespace image_checks;

namespace {

constexpr uint32_t plenty = 4294967295u;

class ShowPicture : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    setallpalette(&display_palette);
    settextstyle(SMALL_FONT, HORIZ_DIR, 7);  // what the letter board leaves
    headless_set_free_memory(plenty);
    image_clip = whole_screen;
    fill_untouched();
  }
};

// Draws the file at (x, y) and checks that the placement is as it was and the file closed.
void draw(const std::string& path, int16_t x = 200, int16_t y = 100) {
  image_name = path.c_str();
  picture_x = x;
  picture_y = y;
  show_picture();
  EXPECT_EQ(image_name, path.c_str());
  EXPECT_EQ(picture_x, x);
  EXPECT_EQ(picture_y, y);
  EXPECT_EQ(image_stream, nullptr);
}

// The same picture with its rows stored top down, as a negative height says.
bytes top_down(const bytes& file) {
  bytes flipped = file;
  const int32_t width = static_cast<int32_t>(le32(file, 18)), height = static_cast<int32_t>(le32(file, 22));
  const size_t stride = 4 * ((width + 7) / 8), data = le32(file, 10);
  for (int32_t k = 0; k < height; ++k)
    std::memcpy(&flipped[data + k * stride], &file[data + (height - 1 - k) * stride], stride);
  put_le32(flipped, 22, static_cast<uint32_t>(-height));
  return flipped;
}

struct picture_case {
  const char* file;
  int width, height;
};

class ShowPictureFixture : public ShowPicture, public ::testing::WithParamInterface<picture_case> {};

// Odd widths (no padding nibble plotted) and padded rows (no drift), either way up. The
// top row lands one row above picture_y: 200 x 200 at (200, 100) covers exactly columns
// 200-399 and rows 99-298.
TEST_P(ShowPictureFixture, DrawsAsStoredAboveItsPlaceEitherWayUp) {
  const picture_case& c = GetParam();
  const bytes file = read_file(fixture(c.file));
  draw(fixture(c.file));
  EXPECT_TRUE(frame_shows_shape(file, bmp_colour_table(file), c.width, c.height, 200, 99));

  fill_untouched();
  draw(write_scratch(std::string("top_down_") + c.file, top_down(file)));
  EXPECT_TRUE(frame_shows_shape(file, bmp_colour_table(file), c.width, c.height, 200, 99)) << "top down";
}

INSTANTIATE_TEST_SUITE_P(Widths, ShowPictureFixture,
                         ::testing::Values(picture_case{"shape7.bmp", 7, 5}, picture_case{"shape8.bmp", 8, 5},
                                           picture_case{"shape13.bmp", 13, 5},
                                           picture_case{"shape32.bmp", 32, 5},
                                           picture_case{"shape200.bmp", 200, 200}),
                         [](const auto& info) { return std::to_string(info.param.width); });

// The file's colour table plays no part.
TEST_F(ShowPicture, IgnoresTheFilesColourTable) {
  const bytes file = read_file(fixture("shape13.bmp"));
  bytes recoloured = file;
  for (size_t i = bmp_colour_table(file); i < le32(file, 10); ++i)
    recoloured[i] = static_cast<uint8_t>(~file[i]);
  draw(write_scratch("recoloured.bmp", recoloured));
  EXPECT_TRUE(frame_shows_shape(file, bmp_colour_table(file), 13, 5, 200, 99));
}

// Only what lies inside image_clip is plotted, the rest of each row passed over, either way
// up: clips that cut rows and columns (an odd first column splits a byte), that hold the
// picture whole, that miss it, and an empty one.
TEST_F(ShowPicture, PlotsOnlyInsideTheClipEitherWayUp) {
  const bytes file = read_file(fixture("shape13.bmp"));
  const screen_area clips[] = {
      {203, 100, 208, 101},  // rows and columns cut, from an odd column
      {201, 99, 211, 103},   // one column cut at each side
      {0, 0, 639, 479},      // the whole picture
      {0, 104, 639, 479},    // below it
      {213, 0, 639, 479},    // right of it
      {205, 101, 204, 101},  // empty
  };
  for (bool is_top_down : {false, true}) {
    const std::string path =
        is_top_down ? write_scratch("clipped.bmp", top_down(file)) : fixture("shape13.bmp");
    fill_untouched();
    draw(path);
    uint8_t whole[screen_height][screen_width];
    std::memcpy(whole, frame_store, sizeof whole);
    for (const screen_area& clip : clips) {
      SCOPED_TRACE(std::string(is_top_down ? "top down, " : "bottom up, ") + std::to_string(clip.left) + "," +
                   std::to_string(clip.top) + " to " + std::to_string(clip.right) + "," +
                   std::to_string(clip.bottom));
      fill_untouched();
      image_clip = clip;
      draw(path);
      image_clip = whole_screen;
      EXPECT_EQ(pixels_off_clip(whole, clip), 0);
    }
  }
}

// Placements at the ends of 16-bit coordinates put nothing on the screen, wrapping included.
TEST_F(ShowPicture, FarPlacementsDrawNothingOnTheScreen) {
  const std::string path = fixture("shape200.bmp");
  for (auto [x, y] : std::vector<std::pair<int16_t, int16_t>>{
           {32767, 100}, {200, 32767}, {32700, 32700}, {-32768, -32768}, {-32768, 100}, {200, -32768}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    draw(path, x, y);
    EXPECT_TRUE(frame_untouched());
  }
}

struct bad_picture {
  const char* name;
  const char* file;
  std::vector<std::pair<size_t, uint32_t>> fields;  // byte offset of a 32-bit field, new value
  size_t cut_to = 0;                                // file length, 0 for as is
};

// Test listings name a case rather than dump its bytes.
inline void PrintTo(const bad_picture& c, std::ostream* out) {
  *out << c.name;
}

class ShowPictureBad : public ShowPicture, public ::testing::WithParamInterface<bad_picture> {};

// A file this renderer cannot draw as stored, or whose pixel array reaches past its end,
// draws nothing and makes no memory check (the
// free amount is 0, so a check would end the run), after a good picture has been drawn, so
// nothing of its headers can be left over.
TEST_P(ShowPictureBad, DrawsNothingWithoutMemoryCheck) {
  const bad_picture& c = GetParam();
  bytes file = read_file(fixture(c.file));
  for (const auto& [at, value] : c.fields) put_le32(file, at, value);
  if (c.cut_to != 0) file.resize(c.cut_to);
  const std::string path = write_scratch(std::string(c.name) + ".bmp", file);
  EXPECT_EXIT(
      {
        draw(fixture("shape8.bmp"));
        fill_untouched();
        headless_set_free_memory(0);
        draw(path);
        std::exit(frame_untouched() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// shape8.bmp: signature 0, pixel offset 10, header size 14, width 18, height 22,
// planes 26 and bit count 28, compression 30, colour count 46; 138 bytes, the pixel array's
// 20 from 118.
INSTANTIATE_TEST_SUITE_P(
    Files, ShowPictureBad,
    ::testing::Values(bad_picture{"eight_bit", "eight_bit.bmp", {}},
                      bad_picture{"not_bm", "shape8.bmp", {{0, 0x00004142}}},  // "BA" and bfSize's low half
                      bad_picture{"eight_bits_claimed", "shape8.bmp", {{26, 0x00080001}}},
                      bad_picture{"rle4", "shape8.bmp", {{30, 2}}},
                      bad_picture{"header_size_12", "shape8.bmp", {{14, 12}}},
                      bad_picture{"width_0", "shape8.bmp", {{18, 0}}},
                      bad_picture{"height_0", "shape8.bmp", {{22, 0}}},
                      bad_picture{"width_negative", "shape8.bmp", {{18, static_cast<uint32_t>(-8)}}},
                      bad_picture{"width_32768", "shape8.bmp", {{18, 32768}}},
                      bad_picture{"height_minus_32768", "shape8.bmp", {{22, static_cast<uint32_t>(-32768)}}},
                      bad_picture{"height_int_min", "shape8.bmp", {{22, 0x80000000u}}},
                      bad_picture{"huge_product", "shape8.bmp", {{18, 65536}, {22, 65536}}},
                      bad_picture{"pixels_inside_headers", "shape8.bmp", {{10, 20}}},
                      bad_picture{"pixels_start_past_the_end", "shape8.bmp", {{10, 139}}},
                      bad_picture{"pixels_start_at_4_gib", "shape8.bmp", {{10, 0xFFFFFFF0u}}},
                      bad_picture{"pixels_end_past_the_end", "shape8.bmp", {{10, 119}}},
                      bad_picture{"rows_past_the_end", "shape8.bmp", {{22, 6}}},
                      bad_picture{"colour_count_17", "shape8.bmp", {{46, 17}}},
                      bad_picture{"cut_in_pixels", "shape8.bmp", {}, 137},
                      bad_picture{"cut_in_file_header", "shape8.bmp", {}, 10},
                      bad_picture{"cut_in_info_header", "shape8.bmp", {}, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing files, folders and FIFOs (whose opening must not block) draw nothing.
TEST_F(ShowPicture, NoRegularFileDrawsNothing) {
  const std::string dir = scratch_dir() + "/no_regular_file";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/apple.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {dir + "/missing.bmp", dir, fifo}) {
    SCOPED_TRACE(path);
    draw(path);
    EXPECT_TRUE(frame_untouched());
  }
}

// The check compares the pixel count with the free amount: equal ends the run, one less draws.
TEST_F(ShowPicture, MemoryCheckFailsFromAnEqualFreeAmount) {
  const std::string path = fixture("shape200.bmp");
  EXPECT_EXIT(
      {
        headless_load_script("memory 40000\nkey 13\n");
        draw(path);
      },
      ::testing::ExitedWithCode(1), "");
  headless_set_free_memory(200 * 200 + 1);
  draw(path);
  EXPECT_FALSE(frame_untouched());
}

// After the run, counts the descriptors still open on the picture, then writes the trace.
std::string traced_picture;
void report_at_exit() {
  int open_on_picture = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == traced_picture) ++open_on_picture;
  }
  std::fprintf(stderr, "descriptors on the picture: %d\n", open_on_picture);
  for (const std::string& line : headless_trace()) std::fprintf(stderr, "%s\n", line.c_str());
}

// Reads a PNG snap as RGB rows.
std::vector<uint8_t> read_png_rgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  return pixels;
}

// The failure path: four white lines from (0, 50) in the current style, the first with the
// pixel count and the second with the free amount of its own, second query (the stand
// answers 40000 first, equal to the pixel count, then 1234), drawn before anything of
// the picture; one key awaited; then the file closed, the screen cleared and closed, status 1.
TEST_F(ShowPicture, MemoryCheckFailureShowsWhyWaitsForAKeyAndEnds) {
  const std::string snap = scratch_dir() + "/memory_check.png";
  std::filesystem::remove(snap);
  traced_picture = std::filesystem::canonical(fixture("shape200.bmp"));
  clearviewport();
  EXPECT_EXIT(
      {
        headless_load_script("memory 40000 1234\nmouse 0 0 0\nsnap " + snap + "\nkey 13\n");
        headless_clear_trace();
        std::atexit(report_at_exit);
        draw(traced_picture);
      },
      ::testing::ExitedWithCode(1),
      "descriptors on the picture: 0\nopen [^\n]*shape200.bmp\nsnap [^\n]*\nclearviewport\nclosegraph\nexit "
      "1\n$");

  setcolor(15);
  text_x = 0;
  text_y = 50;
  text_at(text_x, text_y, "Coreleft> not enough heap space. %lu bytes were requested", 40000ul);
  text_at(text_x, text_y, "          There are %lu bytes of available RAM.\n", 1234ul);
  text_at(text_x, text_y, "          Try reducing the size of the image.\n");
  text_at(text_x, text_y, "Coreleft> Press any key to halt.");
  const std::vector<uint8_t> shown = read_png_rgb(snap);
  ASSERT_EQ(shown.size(), size_t{3} * screen_width * screen_height) << "no snap at the key wait";
  long differ = 0;
  for (int row = 0; row < screen_height; ++row)
    for (int column = 0; column < screen_width; ++column) {
      const rgb_colour expected = index_rgb(frame_store[row][column]);
      const uint8_t* got = &shown[3 * (row * screen_width + column)];
      if (got[0] != expected.r || got[1] != expected.g || got[2] != expected.b) {
        if (differ++ < 5) ADD_FAILURE() << "column " << column << ", row " << row << " differs";
      }
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(std::count_if(&frame_store[0][0], &frame_store[0][0] + sizeof frame_store,
                          [](uint8_t p) { return p == 15; }),
            1000);
}

}  // namespace
