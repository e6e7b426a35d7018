// The run's fixed order and its ways out, on the real program: start-up with and without a
// mouse, graphics that fail to open, ESC in the main loop, and keys that must do nothing.
// The keys at the prompt are in opening_test.

#include "harness.h"

namespace {

size_t index_of(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

TEST_F(ProgramTest, WithAMouseTheRunGoesParadeTitleBoardPointerThenLoopsUntilEsc) {
  program_run r = run(to_board + "snap board.png\n" + escape);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "-1");

  std::vector<std::string> order = {"initgraph ok", "clearviewport"};
  for (const std::string& event : parade()) order.push_back(event);
  for (const char* event :
       {"clearviewport", "mouse show", "snap board.png", "clearviewport", "closegraph", "exit 1"})
    order.push_back(event);
  EXPECT_TRUE(in_order(r.trace, order));
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit 1");

  // The parade touches 26 icons and 27 cues, all before the board; the pointer stays hidden
  // until the board is drawn.
  size_t board = index_of(r.trace, "clearviewport", index_of(r.trace, "clearviewport") + 1);
  std::vector<std::string> before_board(r.trace.begin(), r.trace.begin() + std::min(board, r.trace.size()));
  int opens = 0, runs = 0;
  for (const std::string& line : before_board) {
    opens += line.rfind("open ", 0) == 0;
    runs += line.rfind("run ", 0) == 0;
  }
  EXPECT_EQ(opens, 26);
  EXPECT_EQ(runs, 27);
  EXPECT_EQ(count_of(before_board, "mouse show"), 0) << joined(r.trace);

  expect_board(snap(r, "board.png"));
}

// The prompt's key read is a wait point: a script that starts with a mouse line keeps its
// snap for then. The title and the white prompt lie over the parade's 26 icons; the board
// then clears them (expect_board checks the top rows are empty).
TEST_F(ProgramTest, TheTitleIsDrawnOverTheParadesIconsAndTheBoardClearsThem) {
  run_options options;
  for (char letter = 'a'; letter <= 'z'; ++letter)
    options.fixtures.push_back({std::string(1, letter) + "1.ico", "shape32.ico"});
  program_run r =
      run("mouse 0 0 0\nsnap title.png\nkey 13\nmouse 0 320 240\nsnap board.png\n" + escape, options);
  EXPECT_EQ(r.status, 1);
  indexed_image title = snap(r, "title.png");
  ASSERT_EQ(title.pixels.size(), 640u * 480u);

  expect_icons_title_and_prompt(title);

  expect_board(snap(r, "board.png"));
}

TEST_F(ProgramTest, WithoutAMouseTheRunEndsInTextModeWithTheWarning) {
  program_run r = run("nomouse\n" + to_board + escape);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "0\n\n NO MOUSE PRESENT!!! ");
  EXPECT_FALSE(has_prefix(r.trace, "initgraph")) << joined(r.trace);
  EXPECT_FALSE(has_prefix(r.trace, "open ")) << joined(r.trace);
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit 1");
}

// Any key ends it, an extended key on its first byte; with no key the run waits (here the
// stand ends it with 3), so the halt really reads one.
TEST_F(ProgramTest, GraphicsThatFailPrintTheReasonAndHaltOnOneKey) {
  struct Case {
    const char* keys;
    int status;
  };
  const Case cases[] = {{"key 32\n", 1}, {"key 0 59\n", 1}, {"key 27\n", 1}, {"key 13\n", 1}, {"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    program_run r = run(std::string("graphfail no display here\n") + c.keys);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(shows_graphics_failure(r.output, "no display here")) << '"' << r.output << '"';
    EXPECT_TRUE(has_prefix(r.trace, "initgraph failed")) << joined(r.trace);
    EXPECT_EQ(count_of(r.trace, "closegraph"), 0) << joined(r.trace);
    EXPECT_EQ(count_of(r.trace, "clearviewport"), 0) << joined(r.trace);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back(), "exit " + std::to_string(c.status));
  }
}

TEST_F(ProgramTest, OtherKeysInTheMainLoopDoNothing) {
  const char* keys[] = {"13", "32", "97", "0 59", "3"};  // Enter, Space, a, F1, Ctrl+C
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    // Two polls after the key: an extended key takes two passes.
    program_run r = run(to_board + "snap before.png\nkey " + key +
                        "\nmouse 0 320 240\nmouse 0 320 240\nsnap after.png\n" + escape);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        in_order(r.trace, {"snap before.png", "snap after.png", "clearviewport", "closegraph", "exit 1"}));
    size_t before = index_of(r.trace, "snap before.png"), after = index_of(r.trace, "snap after.png");
    ASSERT_LT(after, r.trace.size());
    for (size_t i = before; i < after; ++i)
      EXPECT_TRUE(r.trace[i].rfind("snap ", 0) == 0 || r.trace[i] == "mouse show") << r.trace[i];
    EXPECT_EQ(frame_diff(snap(r, "before.png"), snap(r, "after.png")), "");
  }
}

}  // namespace
