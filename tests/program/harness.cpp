/*
 * Runs the headless program in a child process and turns the files it leaves into values that
 * tests compare. A scratch folder holds the script, the trace and the two console files, and the
 * child works one level below it, among links to its assets. The result carries that working
 * folder, which is how a later snap lookup finds its image. Scratch folders are remembered as they
 * are made and dealt with at tear-down, once the test's outcome is known. The other functions
 * build script text and expected trace lists, and check trace lines and pixels.
 */
#include "harness.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// When the scratch folder or the child cannot be made, the result keeps its defaults, so status is
// -1 and the trace is empty. The file system calls here throw on error, and a link whose name
// already exists is an error: a name may come only once across all_assets, files and fixtures.
program_run ProgramTest::run(const std::string& script, const run_options& options) {
  std::string pattern = (fs::temp_directory_path() / "lettrino-program-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder";
    return {};
  }
  // mkdtemp replaces the six X's in place, so the real path can be read from pattern only after
  // that call.
  const fs::path base = pattern;
  // Recorded before the steps that can throw, so TearDown knows of the folder even then.
  bases_.push_back(base.string());
  const fs::path folder = base / "run";
  fs::create_directory(folder);
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // child starts.
  std::ofstream(base / "script") << script;

  // Symbolic links: the program opens them as the regular files they name.
  const fs::path assets = ASSETS_DIR;
  if (options.all_assets) {
    for (const auto& entry : fs::directory_iterator(assets))
      if (entry.is_regular_file()) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  for (const std::string& name : options.files) {
    if (!fs::exists(assets / name)) ADD_FAILURE() << "no asset " << name;
    fs::create_symlink(assets / name, folder / name);
  }
  for (const auto& [name, fixture] : options.fixtures) {
    const fs::path source = fs::path(FIXTURES_DIR) / fixture;
    if (!fs::exists(source)) ADD_FAILURE() << "no fixture " << fixture;
    fs::create_symlink(source, folder / name);
  }

  program_run result;
  result.folder = folder.string();
  // Its own folder as working directory, output into files beside the folder.
  child_setup child;
  child.program = HEADLESS_EXE;
  child.folder = folder;
  child.stdout_file = base / "stdout";
  child.stderr_file = base / "stderr";
  child.environment["LETTRINO_SCRIPT"] = (base / "script").string();
  child.environment["LETTRINO_TRACE"] = (base / "trace").string();
  pid_t pid = start_child(child);
  if (pid < 0) return result;

  int raw = 0;
  struct rusage usage {};
  result.timed_out = !wait_for_child(pid, options.seconds, &raw, {}, &usage);
  if (!result.timed_out && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  // The kernel splits each time into seconds and microseconds: 1 s 250000 us user and 0 s 500000
  // us system give 1 + 0.75 = 1.75.
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Read after a time-out as well, so that the failure message can show how far the trace got.
  result.output = read_text(base / "stdout");
  result.errors = read_text(base / "stderr");
  result.trace = read_lines(base / "trace");
  EXPECT_FALSE(result.timed_out) << "the run did not end within " << options.seconds << " s; trace:\n"
                                 << joined(result.trace);
  return result;
}

// The expectation is not fatal, so the caller still gets an image: 0 x 0 without pixels when the
// file could not be opened.
indexed_image ProgramTest::snap(const program_run& run, const std::string& name) {
  indexed_image image;
  std::string error;
  EXPECT_TRUE(read_indexed_png(run.folder + "/" + name, &image, &error)) << error << "\ntrace:\n"
                                                                         << joined(run.trace);
  return image;
}

void ProgramTest::TearDown() {
  for (const std::string& base : bases_) {
    // HasFailure speaks for the whole test, so one failed check keeps the folders of all its runs.
    if (HasFailure()) {
      std::printf("the run's files are kept in %s\n", base.c_str());
    } else {
      std::error_code ignored;
      // Removes the links themselves, not the assets they name; a file system error lands in
      // ignored instead of throwing.
      fs::remove_all(base, ignored);
    }
  }
}

::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& wanted) {
  // The index of the next wanted line. A line satisfies at most one wanted item, so wanting "a"
  // twice needs two such lines; an empty list succeeds.
  size_t found = 0;
  for (const std::string& line : lines)
    if (found < wanted.size() && line == wanted[found]) ++found;
  if (found == wanted.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << wanted[found] << "\" (wanted item " << found << ") not found in order; trace:\n"
         << joined(lines);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

int count_of(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

bool shows_graphics_failure(const std::string& output, const std::string& reason_part) {
  const std::string head = "-1InitGraph> ";
  const std::string tail = "\nInitGraph> Press any key to halt.";
  // The extra 1 demands a reason of at least one character. It also keeps head and tail from
  // overlapping, so the subtraction for the reason's length cannot wrap.
  if (output.size() < head.size() + tail.size() + 1) return false;
  if (output.compare(0, head.size(), head) != 0) return false;
  if (output.compare(output.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string reason = output.substr(head.size(), output.size() - head.size() - tail.size());
  return !reason.empty() && reason.find('\n') == std::string::npos &&
         reason.find(reason_part) != std::string::npos;
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Built during static initialisation, so use these strings inside tests, not to initialise globals
// of another source file.
const std::string to_board = "key 13\nmouse 0 320 240\n";
const std::string escape = "key 27\nmouse 0 320 240\n";

std::string click_cell(int k) {
  // Cells are 24 columns wide and 12 is the middle: k = 13 gives 24 * 12 + 12 = 300, inside M. Row
  // 470 lies within the bar's rows 456 to 479.
  return "mouse 1 " + std::to_string(24 * (k - 1) + 12) + " 470\nmouse 0 320 240\n";
}

const std::vector<std::string> way_out = {"clearviewport", "closegraph", "exit 1"};

std::vector<std::string> parade() {
  std::vector<std::string> lines;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string name(1, letter);
    if (letter == 'z') lines.push_back("run plany and.wav");
    lines.push_back("open " + name + "1.ico");
    lines.push_back("run plany " + name + "1.wav");
  }
  return lines;
}

std::vector<std::string> joined_lists(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

::testing::AssertionResult ends_with(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& tail) {
  // The size test must come first, or lines.end() - tail.size() would point before the beginning.
  if (lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), lines.end() - tail.size()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the lines do not end with\n"
                                       << joined(tail) << "but are\n"
                                       << joined(lines);
}

// Bounds are not checked, so the rectangle must lie within the image.
int count_in(const indexed_image& image, int left, int top, int right, int bottom, int colour) {
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) n += colour < 0 ? image.at(x, y) != 0 : image.at(x, y) == colour;
  return n;
}

int pointer_ink(const indexed_image& image, int column, int row) {
  return count_in(image, column, row, column + 15, row + 15, 15);
}

void expect_icons_title_and_prompt(const indexed_image& image) {
  ASSERT_EQ(image.pixels.size(), 640u * 480u);
  for (int k = 1; k <= 26; ++k) {
    // Twenty icons of 32 columns fill the 640: k = 20 lands at column 608, row 2, and k = 21
    // starts the second line at column 0, row 38.
    int x = k <= 20 ? 32 * (k - 1) : 32 * (k - 21), y = k <= 20 ? 2 : 38;
    EXPECT_GT(count_in(image, x, y, x + 31, y + 31, -1), 0) << "no icon for letter " << k;
  }
  const int colours[8] = {12, 10, 9, 13, 11, 4, 14, 12};
  for (int place = 0; place < 8; ++place)
    EXPECT_GT(count_in(image, 105 + 50 * place, 130, 152 + 50 * place, 177, colours[place]), 0)
        << "title letter " << place + 1;
  EXPECT_GT(count_in(image, 80, 450, 639, 479, 15), 0) << "the prompt is on the screen while it waits";
}

// The letter board as draw_board leaves it. Known pixels are forced to what they must be in
// a copy, so the diff names every pixel that is wrong.
void expect_board(const indexed_image& board) {
  // These assertions return early from this function only; the fixed 640 stride and palette index
  // 15 below rely on them.
  ASSERT_EQ(board.width, 640);
  ASSERT_EQ(board.height, 480);
  ASSERT_EQ(board.palette.size(), 16u);
  // The display palette is installed: 0 black, 14 light cyan, 15 white.
  EXPECT_EQ(board.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(board.palette[14], (std::array<uint8_t, 3>{85, 255, 255}));
  EXPECT_EQ(board.palette[15], (std::array<uint8_t, 3>{255, 255, 255}));

  // A pixel that is not forced is compared with itself and passes. Later calls to set win, so
  // areas are cleared before lines are drawn over them.
  indexed_image expected = board;
  auto set = [&](int x, int y, uint8_t colour) {
    expected.pixels[static_cast<size_t>(y) * 640 + x] = colour;
  };
  // Above the instructions only the frame: the picture area is empty, and the parade's icons
  // and the title are gone.
  for (int y = 0; y <= 342; ++y)
    for (int x = 0; x < 640; ++x) set(x, y, 0);
  for (int x = 159; x <= 441; ++x) set(x, 59, 14), set(x, 342, 14);
  for (int y = 59; y <= 342; ++y) set(159, y, 14), set(441, y, 14);
  // The instruction lines are light cyan, never white.
  for (int y = 343; y < 452; ++y)
    for (int x = 0; x < 640; ++x)
      if (board.at(x, y) != 14) set(x, y, 0);
  // The bar: outline and 27 dividers in white, nothing right of column 624, white letters.
  for (int y = 452; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (board.at(x, y) != 15 || x > 624) set(x, y, 0);
  // Must follow the loop above, which turns a gap in the outline into 0; forcing 15 here makes the
  // diff report "expected 15, got 0".
  for (int x = 0; x <= 624; ++x) set(x, 456, 15), set(x, 479, 15);
  // k = 0 is the left edge and k = 26, at column 624, the right one.
  for (int k = 0; k <= 26; ++k)
    for (int y = 456; y <= 479; ++y) set(24 * k, y, 15);
  EXPECT_EQ(frame_diff(expected, board), "");

  // The diff accepts black where text belongs, so missing instructions or letters show up only in
  // these counts.
  EXPECT_GT(count_in(board, 0, 343, 639, 399, 14), 0) << "first instruction line";
  EXPECT_GT(count_in(board, 0, 400, 639, 451, 14), 0) << "second instruction line";
  for (int k = 1; k <= 26; ++k)
    EXPECT_GT(count_in(board, 24 * (k - 1) + 1, 457, 24 * k - 1, 478, 15), 0) << "no ink in cell " << k;
}
