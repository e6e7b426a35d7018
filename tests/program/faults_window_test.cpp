// Faults around the window and the console, on the real program: the window closed at any
// point, no display to open, standard output closed or a broken pipe. Each run ends with
// status 1 where it should, or goes on, and never hangs.

#include "fault_stand.h"

// Standard output closed: the console's lines are lost, the run is not. Also on the way out of
// a graphics start-up that fails, which prints its lines to that output.
void FaultTest::expect_runs_on_with_lost_output(decltype(process_setup::stdout_mode) mode) {
  process_setup setup;
  setup.stdout_mode = mode;
  setup.script = to_board + click_cell(1) + escape;
  process_result r = start(setup);
  expect_clean_escape(r.trace, r.status);
  EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);

  setup.script = "graphfail no screen\nkey 32\n";
  r = start(setup);
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.trace.empty());
  // The console's text goes nowhere: in particular not into a file the program opened
  // later, such as the stand's trace.
  EXPECT_EQ(r.trace.back(), "exit 1") << joined(r.trace);
  for (const std::string& line : r.trace) EXPECT_EQ(line.find("InitGraph>"), std::string::npos) << line;
}

namespace {

// The headless stand closes its window where its script stands: as the screen opens (before
// the parade's first icon), at the title's key wait, and at a lesson's click.
TEST_F(FaultTest, ClosingTheWindowEndsTheRunAtOnceWithStatus1) {
  struct Case {
    const char* when;
    std::string script;
    bool parade_shown, board_drawn;
  };
  const Case cases[] = {
      {"as the parade begins", "close\n", false, false},
      {"at the title prompt", "mouse 0 0 0\nclose\n", true, false},
      {"at a lesson's click", to_board + "mouse 1 12 470\nclose\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    program_run r = run(c.script, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ends_with(r.trace, {"close", "exit 1"}));
    EXPECT_EQ(has_prefix(r.trace, "mouse show"), c.board_drawn) << joined(r.trace);
    EXPECT_EQ(has_prefix(r.trace, "open z1.ico"), c.parade_shown) << joined(r.trace);
    EXPECT_EQ(has_prefix(r.trace, "closegraph"), false) << joined(r.trace);
  }
}

// The window program asked to quit while a sound plays: the quit request that closing the window
// gives (SDL_QUIT, here sent as SIGTERM, which SDL turns into that event) on SDL's invisible
// driver, during the parade's first cue. The program ends with status 1 and stops the player.
TEST_F(FaultTest, AQuitRequestDuringASoundEndsTheRunAndStopsThePlayer) {
  process_setup setup;
  setup.program = LETTRINO_EXE;
  setup.player = "#!/bin/sh\necho $$ >>\"${0%/*}/../pids\"\nexec sleep 30\n";
  setup.environment["SDL_VIDEODRIVER"] = "offscreen";
  setup.environment["SDL_AUDIODRIVER"] = "dummy";
  setup.seconds = 15;
  bool sent = false;
  std::chrono::steady_clock::time_point seen;
  setup.while_running = [&](pid_t pid, const fs::path& base) {
    if (sent || read_lines(base / "pids").empty()) return;
    if (seen == std::chrono::steady_clock::time_point{}) seen = std::chrono::steady_clock::now();
    // A moment for the program to be waiting on the player.
    if (std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(200)) return;
    kill(pid, SIGTERM);
    sent = true;
  };
  const auto begun = std::chrono::steady_clock::now();
  process_result r = start(setup);
  EXPECT_TRUE(sent) << "the player never started; stderr:\n" << r.errors;
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10)) << "waited for the player";
  const std::vector<std::string> pids = read_lines(r.base / "pids");
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_FALSE(alive(std::stoi(pids[0]))) << "the player outlived the program";
}

// The window program with no display to open: the start-up failure lines, then the key wait,
// which cannot wait on a standard input that is closed or not a terminal.
TEST_F(FaultTest, WithNoDisplayTheWindowProgramPrintsTheFailureAndNeverHangs) {
  struct Case {
    const char* what;
    std::optional<std::string> driver;
    bool stdin_closed;
  };
  const Case cases[] = {
      {"no driver named, standard input /dev/null", std::nullopt, false},
      {"no driver named, standard input closed", std::nullopt, true},
      {"x11 named, standard input closed", "x11", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    process_setup setup;
    setup.program = LETTRINO_EXE;
    setup.environment["DISPLAY"] = std::nullopt;
    setup.environment["WAYLAND_DISPLAY"] = std::nullopt;
    setup.environment["SDL_VIDEODRIVER"] = c.driver;
    setup.stdin_closed = c.stdin_closed;
    setup.seconds = 10;
    process_result r = start(setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(shows_graphics_failure(r.output)) << '"' << r.output << '"';
  }
}

TEST_F(FaultTest, WithStandardOutputClosedTheRunGoesOn) {
  expect_runs_on_with_lost_output(process_setup::closed);
}

// A pipe whose reader has gone (started as "lettrino | head -c 0", or by a launcher that
// closed its end) must not kill the program at its first console line.
TEST_F(FaultTest, WithStandardOutputABrokenPipeTheRunGoesOn) {
  expect_runs_on_with_lost_output(process_setup::broken_pipe);
}

}  // namespace
