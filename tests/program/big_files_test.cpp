// Big and lying image files on the real program. Sparse files of 4 GiB and 16 GiB (holes,
// no disk) whose headers point far into them or claim huge sizes must not hold up a lesson:
// each run's lesson ends at once with nothing drawn. And images larger than the picture
// frame stay inside the picture area during a lesson, while the parade draws them whole.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../unit/tiny_images.h"
#include "bytes.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t gib = uint64_t{1} << 30;

const std::string lesson_a = click_cell(1);

// The headers of an uncompressed 4-bit picture whose pixels start right after its colour table.
std::string picture_headers(int32_t width, int32_t height) {
  std::string bytes(118, '\0');
  bytes[0] = 'B', bytes[1] = 'M';
  put32(bytes, 10, 118);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<uint32_t>(width));
  put32(bytes, 22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 4;
  return bytes;
}

class BigFileTest : public ProgramTest {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lettrino-big-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
    ProgramTest::TearDown();
  }

  // `head` followed by a hole up to `size` bytes: only the head takes room on the disk.
  std::string sparse(const std::string& name, const std::string& head, uint64_t size) {
    const fs::path path = scratch_ / name;
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << head;
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << "cannot make " << path;
    return path.string();
  }

  fs::path scratch_;
};

// The lesson of a in a run that then ends on ESC: the file given stands for a1.ico or
// apple.bmp, the other image is missing, so that nothing but that file can draw.
struct big_case {
  const char* what;
  const char* name;  // a1.ico or apple.bmp
  std::string head;
  uint64_t size;
};

TEST_F(BigFileTest, ALessonWithAHugeOrLyingFileEndsAtOnceWithNothingDrawn) {
  const std::string icon = read_text(fs::path(FIXTURES_DIR) / "shape32.ico");
  ASSERT_EQ(icon.size(), 766u);
  std::string far_icon = icon;
  put32(far_icon, 18, 0xFFFFFFF0u);  // dwImageOffset: 16 bytes short of 4 GiB
  std::string colourful_icon = icon;
  put32(colourful_icon, 22 + 32, 0xFFFFFFFFu);  // biClrUsed: a colour table of 16 GiB
  std::string far_picture = picture_headers(200, 200);
  put32(far_picture, 10, 0xFFFFFFF0u);                             // bfOffBits
  const std::string huge_picture = picture_headers(32767, 32767);  // 512 MiB of pixels, all 0

  const big_case cases[] = {
      {"icon offset, 4 GiB", "a1.ico", far_icon, 4 * gib},
      {"icon offset, 16 GiB", "a1.ico", far_icon, 16 * gib},
      {"icon colour count, 4 GiB", "a1.ico", colourful_icon, 4 * gib},
      {"icon colour count, 16 GiB", "a1.ico", colourful_icon, 16 * gib},
      {"picture pixel offset, 4 GiB", "apple.bmp", far_picture, 4 * gib},
      {"picture pixel offset, 16 GiB", "apple.bmp", far_picture, 16 * gib},
      {"picture 32767 x 32767, 4 GiB", "apple.bmp", huge_picture, 4 * gib},
      {"picture 32767 x 32767, 16 GiB", "apple.bmp", huge_picture, 16 * gib},
  };
  for (const big_case& c : cases) {
    SCOPED_TRACE(c.what);
    run_options options;
    options.fixtures.push_back({c.name, sparse(c.name, c.head, c.size)});
    options.seconds = 20;  // a backstop only: the work is measured in processor time below
    const program_run r =
        run("memory 4000000000\n" + to_board + "snap board.png\n" + lesson_a + "snap after.png\n" + escape,
            options);
    EXPECT_EQ(r.status, 1);
    // A whole run with a normal lesson takes some 10 ms of processor time; reading through
    // such a file byte by byte, seconds to minutes.
    EXPECT_LT(r.cpu_seconds, 1.0);
    EXPECT_EQ(count_of(r.trace, "open a1.ico"), 29 + 1) << joined(r.trace);  // the parade's and the ring's
    EXPECT_TRUE(in_order(r.trace, {"snap board.png", "open apple.bmp", "run plany apple.wav",
                                   "snap after.png", "clearviewport", "closegraph", "exit 1"}));
    EXPECT_EQ(frame_diff(snap(r, "board.png"), snap(r, "after.png")), "");
  }
}

// A picture that the file really holds, too large for the free memory, still takes the
// memory check's way out, at once, before any of it is drawn.
TEST_F(BigFileTest, AHugePictureBeyondTheFreeMemoryEndsTheRunThroughTheMemoryCheck) {
  for (const int32_t height : {32767, -32767}) {
    SCOPED_TRACE(height);
    run_options options;
    options.fixtures.push_back({"apple.bmp", sparse("apple.bmp", picture_headers(32767, height), 4 * gib)});
    options.seconds = 20;  // a backstop only
    const program_run r =
        run("memory 1000000\n" + to_board + "snap board.png\n" + lesson_a + "key 32\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.cpu_seconds, 1.0);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 0) << joined(r.trace);
    ASSERT_GE(r.trace.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(r.trace.end() - 3, r.trace.end()),
              (std::vector<std::string>{"clearviewport", "closegraph", "exit 1"}))
        << joined(r.trace);
  }
}

// An unconverted 640 x 480 photo and 64 x 64 icons: the lesson keeps both inside the picture
// area (columns 160-440, rows 60-341), so the frame, the instructions and the letter bar stay
// as the board drew them, lesson after lesson; the parade, before any lesson, draws its
// icons whole.
TEST_F(BigFileTest, OversizedImagesStayInsideThePictureAreaDuringALesson) {
  const fs::path icon = scratch_ / "a1.ico", picture = scratch_ / "apple.bmp";
  tiny_images::write_icon(icon, 64, 64, 11);
  tiny_images::write_picture(picture, 640, 480, 12);
  run_options options;
  options.fixtures = {{"a1.ico", icon.string()}, {"apple.bmp", picture.string()}};
  const program_run r = run("mouse 0 0 0\nsnap parade.png\n" + to_board + "snap board.png\n" + lesson_a +
                                "snap first.png\n" + lesson_a + "snap second.png\n" + escape,
                            options);
  EXPECT_EQ(r.status, 1);

  const indexed_image parade = snap(r, "parade.png");
  int whole_icon = 0;  // a's icon: columns 0-63, rows 2-65
  for (int y = 2; y <= 65; ++y)
    for (int x = 0; x <= 63; ++x) whole_icon += parade.at(x, y) == 11;
  EXPECT_EQ(whole_icon, 64 * 64);

  const indexed_image board = snap(r, "board.png");
  for (const char* name : {"first.png", "second.png"}) {
    SCOPED_TRACE(name);
    const indexed_image after = snap(r, name);
    int icon_ink = 0, picture_ink = 0, changed_outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= 160 && x <= 440 && y >= 60 && y <= 341;
        if (!inside) {
          changed_outside += after.at(x, y) != board.at(x, y);
        } else {
          icon_ink += after.at(x, y) == 11;
          picture_ink += after.at(x, y) == 12;
        }
      }
    EXPECT_EQ(changed_outside, 0);
    EXPECT_GT(icon_ink, 0);
    // The picture from (200, 99) reaches the area's right and bottom edges.
    EXPECT_EQ(picture_ink, (440 - 200 + 1) * (341 - 99 + 1));
  }
}

}  // namespace
