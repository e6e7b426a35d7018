// Faults in the sound player, on the real program: a player that is missing, fails or
// crashes; the real player with no audio device or empty sound files; a quit request while a
// sound plays. The run goes on (or ends at once on the quit) and no player outlives it.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "fault_stand.h"

namespace {

// Players that are missing, fail or crash: every cue is tried, nothing waits, the run goes
// on to its end and no player outlives it.
TEST_F(FaultTest, APlayerThatIsMissingFailsOrCrashesNeverStopsTheRun) {
  // Shell built-ins only: the search path is empty.
  const std::string logging = "#!/bin/sh\necho $$ >>\"${0%/*}/../pids\"\n";
  struct Case {
    const char* what;
    std::optional<std::string> player;
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"exits with status 3", logging + "exit 3\n"},
      {"crashes", logging + "kill -SEGV $$\n"},
      {"aborts", logging + "kill -ABRT $$\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    process_setup setup;
    setup.player = c.player;
    setup.links = shipped({"a1.wav", "apple.wav"});
    // No plany on the search path either, so "missing" really is.
    setup.environment["PATH"] = (scratch_ / "empty-path").string();
    setup.script = "spawn\n" + to_board + click_cell(1) + escape;
    process_result r = start(setup);
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    EXPECT_EQ(has_prefix(r.trace, "run plany z1.wav"), true) << joined(r.trace);
    const std::vector<std::string> pids = read_lines(r.base / "pids");
    EXPECT_EQ(pids.size(), c.player ? 29u : 0u) << "27 parade cues and 2 of the lesson";
    for (const std::string& pid : pids) EXPECT_FALSE(alive(std::stoi(pid))) << "player " << pid;
  }
}

// The real player with no usable audio device, and with sound files of length 0: it fails at
// once and the run goes on.
TEST_F(FaultTest, WithNoAudioDeviceOrEmptySoundFilesTheRealPlayerFailsAtOnce) {
  const fs::path player = fs::path(PLANY_EXE);
  ASSERT_TRUE(fs::exists(player)) << player;
  struct Case {
    const char* what;
    const char* driver;
    bool empty_sounds;
  };
  const Case cases[] = {
      {"an audio driver that does not exist", "nosuchdriver", false},
      {"the silent driver and sound files of length 0", "dummy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    process_setup setup;
    setup.player = read_text(player);  // the real player, beside the copy of the program
    setup.environment["SDL_AUDIODRIVER"] = c.driver;
    const std::string empty = made("empty.wav", "");
    for (const std::string& name : asset_names(".wav"))
      setup.links.push_back({name, c.empty_sounds ? fs::path(empty) : fs::path(ASSETS_DIR) / name});
    setup.script = "spawn\n" + to_board + click_cell(1) + click_cell(26) + escape;
    setup.seconds = 30;
    process_result r = start(setup);
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    EXPECT_EQ(count_of(r.trace, "run plany zebra.wav"), 1) << joined(r.trace);
  }
}

// A player that hangs on every cue, deaf to SIGTERM (a frozen sound server, a stuck
// player): the first cue is stopped at the full limit, each later one soon after its own
// sound's length, so the parade and a lesson cost under a minute; stderr says so once.
TEST_F(FaultTest, APlayerThatHangsOnEveryCueCostsTheRunUnderAMinute) {
  process_setup setup;
  setup.player = "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n";
  for (const std::string& name : asset_names(".wav"))
    setup.links.push_back({name, fs::path(ASSETS_DIR) / name});
  setup.script = "spawn\n" + to_board + click_cell(1) + escape;
  setup.seconds = 120;
  const auto started = std::chrono::steady_clock::now();
  process_result r = start(setup);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  expect_clean_escape(r.trace, r.status);
  EXPECT_LT(took, 60.0) << joined(r.trace);
  EXPECT_EQ(count_of(r.trace, "stopped after 21000 ms: plany a1.wav"), 1) << joined(r.trace);
  // b1.wav lasts 0.6 s or so: its cue is stopped well before a second.
  int b_limit = 0;
  const std::string b_stop = " ms: plany b1.wav";
  for (const std::string& line : r.trace)
    if (line.size() > b_stop.size() && line.ends_with(b_stop))
      std::sscanf(line.c_str(), "stopped after %d", &b_limit);
  EXPECT_GT(b_limit, 300);
  EXPECT_LT(b_limit, 1500);
  EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1);
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_NE(r.errors.find("did not end within 21.0 s"), std::string::npos) << r.errors;
}

}  // namespace
