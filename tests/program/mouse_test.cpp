// The mouse on the real program: a left press runs the lesson of the last cell the pointer
// was seen in, a held button runs it again, the right button ends the run, other buttons do
// nothing, and the digit keys 1 and 2 hide and show the pointer.
//
// On the headless stand the lines after a mouse line run inside that status call, so keys
// placed there are queued after the pass's key test and before the poll's lesson: they are
// keys typed while the lesson runs. A snap placed there shows the screen as the poll found
// it, before the poll's own show.
#include "harness.h"

namespace {

std::string word_of(char letter) {
  switch (letter) {
    case 'a':
      return "apple";
    case 'm':
      return "moon";
    case 'z':
      return "zebra";
  }
  ADD_FAILURE() << "no word known for " << letter;
  return "";
}

// What one lesson leaves in the trace: the ring's 29 icons, the letter's cue, the picture,
// the word's cue.
std::vector<std::string> lesson(char letter) {
  const std::string name(1, letter);
  std::vector<std::string> lines(29, "open " + name + "1.ico");
  lines.push_back("run plany " + name + "1.wav");
  lines.push_back("open " + word_of(letter) + ".bmp");
  lines.push_back("run plany " + word_of(letter) + ".wav");
  return lines;
}

// Lessons one after the other, a letter each.
std::vector<std::string> lessons(const std::string& letters) {
  std::vector<std::string> lines;
  for (char letter : letters) {
    std::vector<std::string> one = lesson(letter);
    lines.insert(lines.end(), one.begin(), one.end());
  }
  return lines;
}

// The trace after `marker` (its first occurrence); empty when it is missing.
std::vector<std::string> after(const std::vector<std::string>& trace, const std::string& marker) {
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i] == marker) return {trace.begin() + static_cast<long>(i) + 1, trace.end()};
  ADD_FAILURE() << "\"" << marker << "\" not in the trace:\n" << joined(trace);
  return {};
}

// The trace from the main loop on: everything after set_pointer's show, the first of the run.
std::vector<std::string> after_board(const program_run& r) {
  return after(r.trace, "mouse show");
}

TEST_F(ProgramTest, ALeftPressBeforeAnyCellWasVisitedDoesNothing) {
  // The picture, right of the last cell, the row above the bar, the far corners.
  program_run r =
      run(to_board + "mouse 1 320 240\nmouse 1 630 470\nmouse 1 300 455\nmouse 1 639 479\nmouse 1 0 0\n" +
          escape);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> loop = after_board(r);
  EXPECT_FALSE(has_prefix(loop, "run ")) << joined(r.trace);
  EXPECT_FALSE(has_prefix(loop, "open ")) << joined(r.trace);
  EXPECT_EQ(loop, joined_lists({{"mouse show", "mouse show"}, way_out}));
}

TEST_F(ProgramTest, ALeftPressRunsTheLessonOfTheLastCellThePointerWasSeenIn) {
  struct Case {
    const char* name;
    const char* moves;  // polls with no button, ending where the press is made
    const char* press;
    char letter;
  };
  const Case cases[] = {
      {"over the picture after M", "mouse 0 300 470\nmouse 0 320 240\n", "mouse 1 320 240\n", 'm'},
      {"right of the bar after M", "mouse 0 300 470\nmouse 0 630 470\n", "mouse 1 630 470\n", 'm'},
      {"above the cell of A after M", "mouse 0 300 470\nmouse 0 5 455\n", "mouse 1 5 455\n", 'm'},
      {"after passing A, then M", "mouse 0 0 470\nmouse 0 300 470\nmouse 0 320 240\n", "mouse 1 320 240\n",
       'm'},
      {"on column 624, the last of Z", "", "mouse 1 624 479\n", 'z'},
      {"pressed over A straight away", "", "mouse 1 0 456\n", 'a'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(to_board + c.moves + c.press + "mouse 0 320 240\n" + escape);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> work;
    for (const std::string& line : after_board(r))
      if (line.rfind("open ", 0) == 0 || line.rfind("run ", 0) == 0) work.push_back(line);
    EXPECT_EQ(work, lesson(c.letter)) << joined(r.trace);
  }
}

// The lesson runs inside the poll; the next poll finds the button still down and runs it
// again, for the cell under the pointer then or, away from the cells, the last one seen.
// No poll with a button down shows the pointer.
TEST_F(ProgramTest, TheLeftButtonHeldRunsLessonAfterLesson) {
  struct Case {
    const char* name;
    const char* held;
    std::string letters;
  };
  const Case cases[] = {
      {"held over M", "mouse 1 300 470 3\n", "mmm"},
      {"held while moving off the bar and on to A", "mouse 1 300 470 2\nmouse 1 320 240\nmouse 1 0 470\n",
       "mmma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(to_board + c.held + "mouse 0 0 470\n" + escape);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_board(r),
              joined_lists({{"mouse show"}, lessons(c.letters), {"mouse show", "mouse show"}, way_out}));
  }
}

// Left and right together, or a middle button alone or with others: no lesson although M
// is selected, no way out, no show, nothing drawn. The hit test still runs: such a poll
// over A selects it for the next left press.
TEST_F(ProgramTest, ButtonsThreeToSevenDoNothingAndShowNothing) {
  for (int buttons = 3; buttons <= 7; ++buttons) {
    SCOPED_TRACE("buttons " + std::to_string(buttons));
    const std::string b = std::to_string(buttons);
    program_run r = run(to_board + "mouse 0 300 470\n" + "mouse " + b + " 300 470\nsnap before.png\n" +
                        "mouse " + b + " 320 240\n" + "mouse " + b + " 300 470\nsnap after.png\n" + "mouse " +
                        b + " 0 470\n" + "mouse 1 320 240\n" + escape);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after(r.trace, "snap before.png"),
              joined_lists({{"snap after.png"}, lesson('a'), {"mouse show"}, way_out}));
    EXPECT_EQ(frame_diff(snap(r, "before.png"), snap(r, "after.png")), "");
  }
}

// The right button alone ends the run with M selected, no lesson first; also when it is down
// as a lesson ends. If it did not end the run, the script would run out (status 3).
TEST_F(ProgramTest, TheRightButtonAloneClearsClosesAndEndsWithStatus1) {
  struct Case {
    const char* name;
    const char* polls;
    std::vector<std::string> tail;  // the trace after the board's snap
  };
  const Case cases[] = {
      {"on the board", "mouse 2 300 470\n", joined_lists({{"mouse show"}, way_out})},
      {"down when a lesson ends", "mouse 1 300 470\nmouse 2 300 470\n",
       joined_lists({{"mouse show"}, lesson('m'), way_out})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(to_board + "mouse 0 300 470\nsnap board.png\n" + c.polls);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after(r.trace, "snap board.png"), c.tail);
    expect_board(snap(r, "board.png"));
  }
}

// The latch carries a press from one poll of the main loop to the next, however short: a
// tap between two polls is seen once. What was pressed during the parade or the title, held
// or tapped, is dropped before the board's first poll: no lesson runs unasked and the right
// button does not end the run; only the scripted ESC does.
TEST_F(ProgramTest, ClicksCountOnlyBetweenTwoPollsOfTheMainLoop) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> loop;  // the trace from the main loop on
  };
  const std::vector<std::string> two_polls_and_out = joined_lists({{"mouse show", "mouse show"}, way_out});
  const Case cases[] = {
      {"a left tap on M between two polls",
       to_board + "mouse 0 300 470\ntap 1 300 470\nmouse 0 300 470\n" + escape,
       joined_lists({{"mouse show", "mouse show"}, lesson('m'), {"mouse show"}, way_out})},
      {"a right tap between two polls", to_board + "tap 2 320 240\nmouse 0 320 240\n",
       joined_lists({{"mouse show"}, way_out})},
      {"a right tap during the parade", "tap 2 320 240\n" + to_board + escape, two_polls_and_out},
      {"a right tap at the title", "mouse 0 0 0\ntap 2 320 240\n" + to_board + escape, two_polls_and_out},
      {"the right button held at the title", "mouse 2 320 240\n" + to_board + escape, two_polls_and_out},
      {"a left tap at the title over M", "mouse 0 0 0\ntap 1 300 470\nkey 13\nmouse 0 300 470\n" + escape,
       two_polls_and_out},
      {"the left button held at the title over M", "mouse 1 300 470\nkey 13\nmouse 0 300 470\n" + escape,
       two_polls_and_out},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_run r = run(c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_board(r), c.loop);
  }
}

// Key 1 hides the pointer after the pass's poll; the next poll that finds no button down
// shows it again, so it stays hidden only while a button is held. With no button the
// pointer is off the screen for one pass.
TEST_F(ProgramTest, KeyOneHidesThePointerUntilAPollFindsNoButtonDown) {
  struct Case {
    int buttons;  // held from the pass that reads the 1
    int held_polls;
  };
  const Case cases[] = {{0, 0}, {4, 2}, {1, 2}};  // left without a selection does nothing else
  for (const Case& c : cases) {
    SCOPED_TRACE("buttons " + std::to_string(c.buttons));
    const std::string held = "mouse " + std::to_string(c.buttons) + " 320 240\n";
    std::string script = to_board + "key 49\n" + held;
    for (int i = 0; i < c.held_polls; ++i)
      script += held + "snap held" + std::to_string(i) + ".png pointer\n";
    script += "mouse 0 320 240\nsnap release.png pointer\nmouse 0 320 240\nsnap shown.png pointer\n" + escape;
    program_run r = run(script);
    EXPECT_EQ(r.status, 1);

    // Between the hide and the first poll with no button, nothing shows the pointer.
    std::vector<std::string> hidden = after(r.trace, "mouse hide");
    EXPECT_TRUE(in_order(hidden, {"snap release.png", "mouse show", "snap shown.png"}));
    for (const std::string& line : hidden) {
      if (line == "snap release.png") break;
      EXPECT_NE(line, "mouse show") << joined(r.trace);
    }
    EXPECT_EQ(count_of(r.trace, "mouse hide"), 1);
    for (int i = 0; i < c.held_polls; ++i)
      EXPECT_EQ(pointer_ink(snap(r, "held" + std::to_string(i) + ".png"), 320, 240), 0) << "held poll " << i;
    EXPECT_EQ(pointer_ink(snap(r, "release.png"), 320, 240), 0);
    EXPECT_GT(pointer_ink(snap(r, "shown.png"), 320, 240), 0);
  }
}

// Key 2 shows a pointer hidden by key 1 while a middle button is held; on a visible pointer
// it does nothing more, so one later key 1 hides it again.
TEST_F(ProgramTest, KeyTwoShowsAHiddenPointerAndDoesNothingMoreToAVisibleOne) {
  const std::string held = "mouse 4 320 240\n";
  // One mouse line a pass; the key typed in a pass is read by the next.
  program_run r = run(to_board + "key 49\n" +                      // pass 1 of the board
                      held + "key 50\n" +                          // the 1: hidden after the poll
                      held + "snap hidden.png pointer\n" +         // the 2: shown after the poll
                      held + "snap shown.png pointer\nkey 50\n" +  //
                      held + "key 49\n" +                          // the 2 on a visible pointer
                      held +                                       // the 1: hidden after the poll
                      held + "snap hidden_again.png pointer\n" + escape);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(in_order(r.trace, {"mouse hide", "snap hidden.png", "mouse show", "snap shown.png",
                                 "mouse show", "mouse hide", "snap hidden_again.png"}));
  EXPECT_EQ(pointer_ink(snap(r, "hidden.png"), 320, 240), 0);
  EXPECT_GT(pointer_ink(snap(r, "shown.png"), 320, 240), 0);
  EXPECT_EQ(pointer_ink(snap(r, "hidden_again.png"), 320, 240), 0);
}

// The pass that reads the 27 still polls: the lesson under the held button runs in full and
// the run ends right after it, with no further poll (the script has none to give).
TEST_F(ProgramTest, EscReadWhileTheLeftButtonIsHeldOverALetterEndsAfterItsLesson) {
  program_run r = run(to_board + "mouse 0 300 470\nkey 27\nmouse 1 300 470\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_board(r), joined_lists({{"mouse show", "mouse show"}, lesson('m'), way_out}));
}

// Typed while M's lesson runs: 1, 2 and ESC, read one a pass after the lesson, in that
// order. A middle button keeps the polls from showing the pointer, so each show and hide in
// the trace is a key's.
TEST_F(ProgramTest, KeysTypedDuringALessonAreReadAfterItOneAPassInOrder) {
  program_run r = run(to_board + "mouse 1 300 470\nkey 49 50 27\n" +
                      "mouse 4 320 240\nsnap pass1.png\nmouse 4 320 240\nsnap pass2.png\n" +
                      "mouse 4 320 240\nsnap pass3.png\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after(r.trace, "run plany moon.wav"),
            joined_lists({{"snap pass1.png", "mouse hide", "snap pass2.png", "mouse show", "snap pass3.png"},
                          way_out}));
  EXPECT_EQ(count_of(r.trace, "run plany moon.wav"), 1);
}

// A key held through a lesson (auto-repeat) fills the keyboard buffer; an ESC typed after
// it still ends the run, once the buffered keys before it have been read.
TEST_F(ProgramTest, AnEscTypedOnAFullKeyboardBufferStillEndsTheRun) {
  std::string held = "key";
  for (int i = 0; i < 400; ++i) held += " 97";
  program_run r = run(to_board + "mouse 1 300 470\n" + held + " 27\nmouse 0 320 240 500\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.trace, way_out));
}

}  // namespace
