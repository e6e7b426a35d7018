// Faults in the data files, on the real program: every file missing; empty files, directories
// and FIFOs under the images' names; absurd sizes in picture and icon headers. Each run goes
// on to its normal end, or ends only through the memory check, and never hangs.
#include <sys/stat.h>

#include "fault_stand.h"

namespace {

TEST_F(FaultTest, WithEveryDataFileMissingTheWholeRunGoesOn) {
  std::string script = to_board;
  for (int k = 1; k <= 26; ++k) script += click_cell(k);
  program_run r = run(script + "snap after.png\n" + escape);
  expect_clean_escape(r.trace, r.status);
  EXPECT_EQ(count_of(r.trace, "open a1.ico"), 1 + 29) << "the parade's and the ring's";
  expect_all_word_cues(r.trace);
  EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
}

// Empty files, directories and FIFOs under every icon and picture name: opening never blocks,
// nothing is drawn, the parade, the title and every lesson run to their end.
TEST_F(FaultTest, EmptyFilesDirectoriesAndFifosNamedLikeImagesDrawNothingAndNeverBlock) {
  const std::string empty = made("empty", "");
  const fs::path directory = scratch_ / "made" / "directory";
  fs::create_directories(directory);
  const std::string fifo = (scratch_ / "made" / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

  const std::pair<const char*, std::string> kinds[] = {
      {"files of length 0", empty}, {"directories", directory.string()}, {"FIFOs", fifo}};
  std::string script = to_board;
  for (int k = 1; k <= 26; ++k) script += click_cell(k);
  for (const auto& [kind, target] : kinds) {
    SCOPED_TRACE(kind);
    run_options options;
    options.seconds = 20;
    for (const char* ext : {".ico", ".bmp"})
      for (const std::string& name : asset_names(ext)) options.fixtures.push_back({name, target});
    program_run r = run(script + "snap after.png\n" + escape, options);
    expect_clean_escape(r.trace, r.status);
    expect_all_word_cues(r.trace);
    EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
  }
}

// Sizes in the headers that no screen can hold, that wrap in 32 bits, that are 0 or -1, or
// whose rows the file does not hold (each file has 200 bytes of pixels). The memory check is
// made on the real product: only a placeable picture larger than the free memory takes that
// way out, and it ends the program as designed.
TEST_F(FaultTest, AbsurdPictureSizesDrawNothingOrEndOnlyThroughTheMemoryCheck) {
  struct Case {
    const char* what;
    int32_t width, height;
    const char* memory;  // the free memory the stand reports
    enum { nothing, one_row, memory_exit } outcome;
  };
  const Case cases[] = {
      {"width 0", 0, 10, "4000000000", Case::nothing},
      {"height 0", 10, 0, "4000000000", Case::nothing},
      {"width -1", -1, 10, "4000000000", Case::nothing},
      {"height -1: one row stored top down", 10, -1, "4000000000", Case::one_row},
      {"width 32767: a row is longer than the file", 32767, 10, "4000000000", Case::nothing},
      {"height 32767: the rows in the file all lie below the screen", 10, 32767, "4000000000", Case::nothing},
      {"width 70000", 70000, 10, "4000000000", Case::nothing},
      {"height 70000", 10, 70000, "4000000000", Case::nothing},
      {"width -70000", -70000, 10, "4000000000", Case::nothing},
      {"65536 x 65537: past 2^32, wraps to 65536", 65536, 65537, "4000000000", Case::nothing},
      {"65536 x 65536: wraps to 0", 65536, 65536, "4000000000", Case::nothing},
      {"-65536 x -65536", -65536, -65536, "4000000000", Case::nothing},
      {"10 x 20 and less memory than pixels", 10, 20, "200", Case::memory_exit},
      {"10 x -20 and less memory than pixels", 10, -20, "200", Case::memory_exit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_options options;
    options.fixtures.push_back({"apple.bmp", made("apple.bmp", picture_file(c.width, c.height, 200))});
    program_run r = run(std::string("memory ") + c.memory + "\n" + to_board + click_cell(1) +
                            "snap after.png\n" + (c.outcome == Case::memory_exit ? "key 32\n" : escape),
                        options);
    if (c.outcome == Case::memory_exit) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 0) << joined(r.trace);
      EXPECT_TRUE(ends_with(r.trace, way_out));
      continue;
    }
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    const indexed_image after = snap(r, "after.png");
    // Only the picture can put colour 1 (red) inside the ring: the icons are missing.
    int red = 0, red_on_row_99 = 0;
    for (int y = 60; y <= 341; ++y)
      for (int x = 160; x <= 440; ++x) {
        red += after.at(x, y) == 1;
        red_on_row_99 += y == 99 && after.at(x, y) == 1;
      }
    if (c.outcome == Case::nothing) {
      EXPECT_EQ(red, 0);
    } else {
      EXPECT_EQ(red_on_row_99, 10) << "the single row, 10 pixels from column 200";
    }
  }
}

TEST_F(FaultTest, AbsurdIconSizesDrawNothing) {
  const std::string icon = read_text(fs::path(FIXTURES_DIR) / "shape32.ico");
  ASSERT_EQ(icon.size(), 766u);
  const size_t header = 22;  // the one image's bitmap header
  struct Case {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  const Case cases[] = {
      {"entry width 0", 6, 1, 0},
      {"entry height 0", 7, 1, 0},
      {"entry width 255 (-1 as a signed byte)", 6, 1, 255},
      {"header size 70000", header, 4, 70000},
      {"header colour count 17", header + 32, 4, 17},
      {"image offset past the end", 18, 4, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = icon;
    if (c.bytes == 1)
      bytes[c.at] = static_cast<char>(c.value);
    else
      put32(bytes, c.at, c.value);
    run_options options;
    options.fixtures.push_back({"a1.ico", made("a1.ico", bytes)});
    program_run r = run(to_board + click_cell(1) + "snap after.png\n" + escape, options);
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
  }
}

}  // namespace
