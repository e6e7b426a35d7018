// Program tests: the real program built on the headless stand, run as a separate process
// in a scratch folder of its own, with a script in and the status, console, trace and
// snaps out.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"
#include "child_process.h"
#include "frame_image.h"

struct program_run {
  int status = -1;         // the exit status; -1 when it ended by a signal or was stopped
  bool timed_out = false;  // it ran past its time and was killed
  double cpu_seconds = 0;  // processor time it used, user and system: its work, whatever the load
  std::string output;      // standard output (the console)
  std::string errors;      // standard error
  std::vector<std::string> trace;
  std::string folder;  // the run's working directory, where its snaps are
};

struct run_options {
  std::vector<std::string> files;  // file names copied from the shipped assets into the folder
  bool all_assets = false;         // every shipped asset instead
  // Test fixtures under the names the program looks for: {name in the folder, fixture file}.
  std::vector<std::pair<std::string, std::string>> fixtures;
  double seconds = 30;  // time after which the run is killed
};

// A fixture whose runs each get a fresh folder; the folders stay for inspection when the
// test failed.
class ProgramTest : public ::testing::Test {
 protected:
  program_run run(const std::string& script, const run_options& options = {});
  // A snap the last run wrote; fails the test when it is missing or unreadable.
  indexed_image snap(const program_run& run, const std::string& name);
  void TearDown() override;

 private:
  std::vector<std::string> bases_;
};

// True when `wanted` appears within `lines` in this order (other lines may come between).
::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& wanted);
// The lines as one text, one a line, for failure messages.
std::string joined(const std::vector<std::string>& lines);
int count_of(const std::vector<std::string>& lines, const std::string& line);
bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix);

// True when the console shows the graphics start-up failure exactly: the mouse status "-1",
// then "InitGraph> " with a one-line reason holding `reason_part`, then the halt prompt.
bool shows_graphics_failure(const std::string& output, const std::string& reason_part = "");

// A file's whole text, and its lines: the console, trace and logs a run leaves.
std::string read_text(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);

// Script pieces most runs share.
// Past the title prompt with Enter; the first poll finds the pointer over the empty picture.
extern const std::string to_board;
// ESC, and the poll that the pass reading it still makes.
extern const std::string escape;
// A click on letter cell k (1 for A): held for one poll, released on the next.
std::string click_cell(int k);

// The trace's last lines on every way out made in graphics mode.
extern const std::vector<std::string> way_out;
// The parade in the trace: each letter's icon, then its cue; "and" before z's icon.
std::vector<std::string> parade();
std::vector<std::string> joined_lists(std::initializer_list<std::vector<std::string>> parts);
// True when the lines end with `tail`.
::testing::AssertionResult ends_with(const std::vector<std::string>& lines,
                                     const std::vector<std::string>& tail);

// Pixels of `colour` in the rectangle (inclusive); a negative colour counts every pixel not 0.
int count_in(const indexed_image& image, int left, int top, int right, int bottom, int colour);
// White pixels of the pointer block whose hot spot (its top-left pixel) is at the position;
// over black they are the arrow's body, so 0 means no pointer is shown.
int pointer_ink(const indexed_image& image, int column, int row);
// The letter board as draw_board leaves it, with nothing else on the screen: the frame
// around an empty picture area, the instructions in colour 14, the bar and its letters in
// white, and the display palette installed. The diff names every pixel that is wrong.
void expect_board(const indexed_image& board);
// The screen at the title: the parade's 26 icons in their two lines, the eight title letters
// in their colours and the white prompt.
void expect_icons_title_and_prompt(const indexed_image& image);
