// The opening on the real program: the parade's icons and cues, the title and its prompt,
// the keys that answer the prompt, and one whole run from the parade to three lessons.
//
// On the headless stand a script that starts with a mouse line reaches the prompt with no
// key waiting, so the prompt's read runs the lines after it: a snap there is taken while
// the prompt waits. Key lines before the first mouse line are queued as the screen opens,
// before the parade: keys typed during the parade.
#include <functional>

#include "harness.h"

namespace {

// Everything up to the parade's last cue: start-up, then the parade on a cleared screen.
std::vector<std::string> opening() {
  return joined_lists({{"mouse reset", "initgraph ok", "clearviewport"}, parade()});
}

// The trace after the parade's last cue; empty with a failure when the opening differs.
std::vector<std::string> after_opening(const program_run& r) {
  const std::vector<std::string> start = opening();
  if (r.trace.size() < start.size() || !std::equal(start.begin(), start.end(), r.trace.begin())) {
    ADD_FAILURE() << "the run does not open with the parade; trace:\n" << joined(r.trace);
    return {};
  }
  return {r.trace.begin() + static_cast<long>(start.size()), r.trace.end()};
}

// The key that answers the prompt, typed during the parade (it waits in the queue and the
// prompt takes it at once) or while the prompt waits: ESC ends the run there, with no board
// and no poll; any other key goes on to the board. An extended key continues on its 0 and
// leaves its scan code for the main loop's first pass: F1's 59 does nothing, Alt+N's 49
// hides the pointer after that pass's poll, and the next poll shows it again.
TEST_F(ProgramTest, TheKeyAtThePromptEndsTheRunOnEscAndOtherwiseGoesOnToTheBoard) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> tail;  // the trace after the parade
    std::function<void(const program_run&)> more = {};
  };
  const Case cases[] = {
      {"ESC typed during the parade", "key 27\nmouse 0 320 240\nsnap after.png\n" + escape, way_out},
      {"ESC typed while the prompt waits", "mouse 0 0 0\nsnap prompt.png\nkey 27\nmouse 0 320 240\n",
       joined_lists({{"snap prompt.png"}, way_out}),
       [&](const program_run& r) {
         // The prompt in white around (80, 450), on black: nothing else below the title.
         indexed_image prompt = snap(r, "prompt.png");
         ASSERT_EQ(prompt.pixels.size(), 640u * 480u);
         EXPECT_GT(count_in(prompt, 80, 450, 639, 479, 15), 0);
         EXPECT_EQ(count_in(prompt, 0, 178, 639, 449, 0), 640 * (449 - 178 + 1));
         EXPECT_EQ(count_in(prompt, 0, 450, 79, 479, 0), 80 * 30);
         EXPECT_EQ(count_in(prompt, 80, 450, 639, 479, 0) + count_in(prompt, 80, 450, 639, 479, 15),
                   560 * 30);
       }},
      // The board, the first poll, then the scripted ESC in the next pass.
      {"Enter typed during the parade", "key 13\nmouse 0 320 240\nsnap after.png\n" + escape,
       joined_lists(
           {{"clearviewport", "mouse show", "snap after.png", "mouse show", "mouse show"}, way_out})},
      {"2, then ESC as the main loop's first key", "key 50 27\nmouse 0 320 240\nsnap after.png\n" + escape,
       joined_lists({{"clearviewport", "mouse show", "snap after.png", "mouse show"}, way_out})},
      {"F1, then ESC", "key 0 59 27\nmouse 0 320 240\nsnap first.png\nmouse 0 320 240\nsnap second.png\n",
       joined_lists(
           {{"clearviewport", "mouse show", "snap first.png", "mouse show", "snap second.png", "mouse show"},
            way_out})},
      {"Alt+N while the prompt waits",
       "mouse 0 0 0\nkey 0 49\nmouse 0 320 240\nsnap first.png pointer\nmouse 0 320 240\nsnap second.png "
       "pointer\n" +
           escape,
       joined_lists({{"clearviewport", "mouse show", "snap first.png", "mouse show", "mouse hide",
                      "snap second.png", "mouse show", "mouse show"},
                     way_out}),
       [&](const program_run& r) {
         EXPECT_GT(pointer_ink(snap(r, "first.png"), 320, 240), 0);
         EXPECT_EQ(pointer_ink(snap(r, "second.png"), 320, 240), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "-1");
    EXPECT_EQ(after_opening(r), c.tail);
    if (c.more) c.more(r);
  }
}

// The shipped letters (32 x 32 icons): the screen at the prompt holds the parade's two lines
// of icons, the coloured title under them and the white prompt, on black everywhere else.
TEST_F(ProgramTest, AtThePromptTheShippedIconsTitleAndPromptAreOnTheScreen) {
  run_options options;
  options.all_assets = true;
  program_run r = run("mouse 0 0 0\nsnap prompt.png\nkey 27\n", options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_opening(r), joined_lists({{"snap prompt.png"}, way_out}));
  indexed_image s = snap(r, "prompt.png");
  ASSERT_EQ(s.pixels.size(), 640u * 480u);

  // Every pixel outside the icons, the title's cells and the prompt's band stays 0.
  auto in_icon = [](int x, int y) { return (y >= 2 && y <= 33) || (y >= 38 && y <= 69 && x <= 191); };
  const int colours[8] = {12, 10, 9, 13, 11, 4, 14, 12};
  auto title_place = [](int x, int y) {
    if (y < 130 || y > 177 || x < 105) return -1;
    int place = (x - 105) / 50;
    return place < 8 && (x - 105) % 50 < 48 ? place : -1;
  };
  int stray = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int pixel = s.at(x, y), place = title_place(x, y);
      if (in_icon(x, y)) continue;
      bool allowed =
          pixel == 0 || (place >= 0 && pixel == colours[place]) || (y >= 450 && x >= 80 && pixel == 15);
      if (!allowed && stray++ < 8) ADD_FAILURE() << "column " << x << " row " << y << ": colour " << pixel;
    }
  }
  EXPECT_EQ(stray, 0);

  expect_icons_title_and_prompt(s);
}

// One run as a child makes it, on the shipped files: the parade, the title passed with
// Enter, the board, the lessons of A, M and Z by pointing at their cells and pressing, ESC.
TEST_F(ProgramTest, AWholeRunFromTheParadeThroughThreeLessonsToEsc) {
  run_options options;
  options.all_assets = true;
  program_run r =
      run("mouse 0 0 0\nkey 13\n"
          "mouse 0 320 240\nmouse 0 10 470\nmouse 1 10 470\nmouse 0 10 470\n"
          "mouse 0 300 470\nmouse 1 300 470\nmouse 0 300 470\n"
          "mouse 0 620 470\nmouse 1 620 470\nmouse 0 620 470\nsnap zebra.png\n" +
              escape,
          options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "-1");

  std::vector<std::string> cues;
  for (const std::string& line : r.trace)
    if (line.rfind("run ", 0) == 0) cues.push_back(line);
  std::vector<std::string> expected;
  for (const std::string& line : parade())
    if (line.rfind("run ", 0) == 0) expected.push_back(line);
  for (const char* cue : {"a1", "apple", "m1", "moon", "z1", "zebra"})
    expected.push_back(std::string("run plany ") + cue + ".wav");
  EXPECT_EQ(cues, expected);
  EXPECT_TRUE(
      in_order(r.trace, {"run plany zebra.wav", "snap zebra.png", "clearviewport", "closegraph", "exit 1"}));
  ASSERT_FALSE(r.trace.empty());
  EXPECT_EQ(r.trace.back(), "exit 1");

  // Z's lesson is on the screen: its ring in the frame and its picture inside the ring.
  indexed_image z = snap(r, "zebra.png");
  ASSERT_EQ(z.pixels.size(), 640u * 480u);
  EXPECT_GT(33 * 33 - count_in(z, 168, 68, 200, 100, 0), 0) << "the ring's first icon";
  EXPECT_GT(200 * 200 - count_in(z, 200, 102, 399, 301, 0), 0) << "the picture";
  EXPECT_EQ(z.at(159, 59), 14) << "the frame";
}

}  // namespace
