// The run's fixed order and its ways out, on the real program: start-up with and without a
// mouse, graphics that fail to open, ESC at the prompt and in the main loop, and keys that
// must do nothing.

#include "harness.h"

namespace {

// Past the title prompt and into the main loop's first poll, with the pointer on the board.
const std::string to_board = "key 13\nmouse 0 320 240\n";
// ESC, and the poll that the pass reading it still makes.
const std::string escape = "key 27\nmouse 0 320 240\n";

std::vector<std::string> parade_events() {
  std::vector<std::string> events;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string name(1, letter);
    if (letter == 'z') events.push_back("run plany and.wav");
    events.push_back("open " + name + "1.ico");
    events.push_back("run plany " + name + "1.wav");
  }
  return events;
}

size_t index_of(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

// The letter board as draw_board leaves it. Known pixels are forced to what they must be in
// a copy, so the diff names every pixel that is wrong.
void expect_board(const indexed_image& board) {
  ASSERT_EQ(board.width, 640);
  ASSERT_EQ(board.height, 480);
  ASSERT_EQ(board.palette.size(), 16u);
  // The display palette is installed: 0 black, 14 light cyan, 15 white.
  EXPECT_EQ(board.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(board.palette[14], (std::array<uint8_t, 3>{85, 255, 255}));
  EXPECT_EQ(board.palette[15], (std::array<uint8_t, 3>{255, 255, 255}));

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
  for (int x = 0; x <= 624; ++x) set(x, 456, 15), set(x, 479, 15);
  for (int k = 0; k <= 26; ++k)
    for (int y = 456; y <= 479; ++y) set(24 * k, y, 15);
  EXPECT_EQ(frame_diff(expected, board), "");

  auto count = [&](int left, int top, int right, int bottom, uint8_t colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += board.at(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(0, 343, 639, 399, 14), 0) << "first instruction line";
  EXPECT_GT(count(0, 400, 639, 451, 14), 0) << "second instruction line";
  for (int k = 1; k <= 26; ++k)
    EXPECT_GT(count(24 * (k - 1) + 1, 457, 24 * k - 1, 478, 15), 0) << "no ink in cell " << k;
}

TEST_F(ProgramTest, WithAMouseTheRunGoesParadeTitleBoardPointerThenLoopsUntilEsc) {
  program_run r = run(to_board + "snap board.png\n" + escape);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "-1");

  std::vector<std::string> order = {"initgraph ok", "clearviewport"};
  for (const std::string& event : parade_events()) order.push_back(event);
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

  auto count = [&](int left, int top, int right, int bottom, int colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += colour < 0 ? title.at(x, y) != 0 : title.at(x, y) == colour;
    return n;
  };
  for (int k = 1; k <= 26; ++k) {
    int x = k <= 20 ? 32 * (k - 1) : 32 * (k - 21), y = k <= 20 ? 2 : 38;
    EXPECT_GT(count(x, y, x + 31, y + 31, -1), 0) << "no icon for letter " << k;
  }
  const int colours[8] = {12, 10, 9, 13, 11, 4, 14, 12};
  for (int place = 0; place < 8; ++place)
    EXPECT_GT(count(105 + 50 * place, 130, 152 + 50 * place, 177, colours[place]), 0)
        << "title letter " << place + 1;
  EXPECT_GT(count(80, 450, 639, 479, 15), 0) << "the prompt is on the screen while it waits";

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

TEST_F(ProgramTest, EscClearsTheScreenClosesGraphicsAndEndsWithStatus1) {
  struct Case {
    const char* name;
    std::string script;
    bool board_drawn;
  };
  const Case cases[] = {
      // Typed before the prompt shows (during the parade): the prompt reads it.
      {"at the title prompt", "key 27\n", false},
      {"in the main loop", to_board + escape, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "-1");
    ASSERT_GE(r.trace.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(r.trace.end() - 3, r.trace.end()),
              (std::vector<std::string>{"clearviewport", "closegraph", "exit 1"}))
        << joined(r.trace);
    // The board clears the screen once more than the prompt's way out does, and only the
    // board's pointer is ever shown.
    EXPECT_EQ(count_of(r.trace, "clearviewport"), c.board_drawn ? 3 : 2) << joined(r.trace);
    EXPECT_EQ(has_prefix(r.trace, "mouse show"), c.board_drawn) << joined(r.trace);
  }
}

// The prompt takes only the 0 of F1; the loop then reads 59 in one pass and ESC in the next.
TEST_F(ProgramTest, AnExtendedKeyAtThePromptLeavesItsScanCodeForTheLoop) {
  program_run r = run("key 0 59 27\nmouse 0 320 240\nsnap first.png\nmouse 0 320 240\nsnap second.png\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(in_order(
      r.trace, {"mouse show", "snap first.png", "snap second.png", "clearviewport", "closegraph", "exit 1"}));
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
