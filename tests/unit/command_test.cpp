// The command runner with real child processes: small shell scripts in a temporary folder
// put first on PATH stand in for the sound player.
#include "platform/command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/command_lookup.h"
#include "platform/core/command_runner.h"
#include "platform/core/mouse_driver.h"
#include "platform/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Commands really run: the stand answers none of them itself.
    headless_reset();
    headless_set_spawn(true);
    dir_ = fs::temp_directory_path() / ("command_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "bin");
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", ((dir_ / "bin").string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A script on PATH under the given name.
  void script(const std::string& name, const std::string& body) {
    std::string file = path("bin/" + name);
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }

  std::string read(const std::string& name) const {
    std::ifstream in(path(name));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
  std::string saved_path_;
};

TEST(CommandWords, SplitAtSpacesWithNothingInterpreted) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"plany a1.wav", {"plany", "a1.wav"}},
      {"  plany \t vaccum.wav  ", {"plany", "vaccum.wav"}},
      {"plany $(touch x) ;rm * 'a b'", {"plany", "$(touch", "x)", ";rm", "*", "'a", "b'"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_words(c.line), c.words) << '"' << c.line << '"';
  EXPECT_TRUE(command_words(nullptr).empty());
}

TEST_F(CommandTest, LookupPrefersTheExecutablesFolderThenPathInOrder) {
  for (const char* d : {"exe", "p1", "p2", "p3"}) fs::create_directories(dir_ / d);
  auto make = [&](const std::string& name, bool executable) {
    std::ofstream(path(name)) << "#!/bin/sh\n";
    fs::permissions(path(name), executable ? fs::perms::owner_all : fs::perms::owner_read);
  };
  make("exe/both", true);
  make("p2/both", true);
  make("p1/later", false);                      // not executable: skipped
  fs::create_directory(dir_ / "p2" / "later");  // a folder: skipped
  make("p3/later", true);
  make("p3/plain", false);
  const std::string exe = path("exe");
  const std::string list = path("p1") + ":" + path("p2") + ":" + path("p3");

  struct Case {
    std::string name, exe_dir, list, found;
  };
  const Case cases[] = {
      {"both", exe, list, path("exe/both")},
      {"both", "", list, path("p2/both")},
      {"later", exe, list, path("p3/later")},
      {"plain", exe, list, ""},
      {"none", exe, list, ""},
      {path("p3/later"), exe, "", path("p3/later")},  // holds '/': taken as it is
      {path("p3/none"), exe, list, ""},
      {"both", exe + "/missing", "", ""},
      {"", exe, list, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_program(c.name, c.exe_dir, c.list.c_str()), c.found) << c.name << " in " << c.exe_dir;
}

// The build puts the player beside the test program: it wins over one first on PATH.
TEST_F(CommandTest, ThePlayerBesideTheProgramComesBeforePath) {
  if (!fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "plany"))
    GTEST_SKIP() << "plany not built";
  script("plany", "exit 9");
  EXPECT_EQ(run_command("plany"), 2);  // the real player's usage status, not the stand-in's 9
}

TEST_F(CommandTest, MissingProgramOrEmptyLineReturnsMinusOneAtOnce) {
  fs::create_directory(dir_ / "bin" / "folder");
  for (const char* line : {"no_such_player_here a1.wav", "folder x", "", "   ", "/no/such/file x"}) {
    auto start = Clock::now();
    EXPECT_EQ(run_command(line), -1) << line;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << line;
  }
}

// The words reach the program exactly as given: no shell expands, substitutes or splits.
TEST_F(CommandTest, RunsTheProgramWithTheWordsLiterallyAndNoStandardInput) {
  script("argdump", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$1\"; cat > \"$1.in\"");
  const std::string out = path("args.txt");
  ASSERT_EQ(run_command(("argdump " + out + " $(touch " + path("made") + ") ;rm * `id` $HOME").c_str()), 0);
  EXPECT_EQ(read("args.txt"), out + "\n$(touch\n" + path("made") + ")\n;rm\n*\n`id`\n$HOME\n");
  EXPECT_FALSE(fs::exists(path("made")));
  EXPECT_EQ(read("args.txt.in"), "");  // standard input is /dev/null, never the terminal
}

// The trace records every command as given, also one that cannot start; a line with no
// words is no command.
TEST_F(CommandTest, TraceRecordsEachCommandLine) {
  run_command("/bin/true a  b");
  run_command("no_such_player_here z1.wav");
  run_command("  ");
  EXPECT_EQ(headless_trace(),
            (std::vector<std::string>{"run /bin/true a  b", "run no_such_player_here z1.wav"}));
}

TEST_F(CommandTest, ReturnsTheExitStatusOr128PlusTheSignal) {
  script("seven", "exit 7");
  script("killed", "kill -9 $$");
  EXPECT_EQ(run_command("seven"), 7);
  EXPECT_EQ(run_command("killed"), 128 + 9);
  EXPECT_EQ(run_command("/bin/true"), 0);
}

TEST_F(CommandTest, ClicksMadeWhileTheCommandRanAreDiscarded) {
  mouse_driver_reset_model();
  mouse_feed_button(0, true);
  mouse_feed_button(0, false);
  ASSERT_NE(mouse_driver.clicked, 0);
  mouse_feed_button(1, true);  // still held at the end: the next poll sees it
  EXPECT_EQ(run_command("/bin/true"), 0);
  EXPECT_EQ(mouse_driver.clicked, 0);
  EXPECT_NE(mouse_driver.held, 0);
  mouse_driver_reset_model();
}

// Ending the program mid-sound stops the child: at once when it obeys SIGTERM, by SIGKILL
// after a short grace when it does not.
TEST_F(CommandTest, StopRunningCommandEndsTheChild) {
  struct Case {
    const char* what;
    std::string body;
    std::chrono::milliseconds at_least;
  };
  const Case cases[] = {
      {"obeys SIGTERM", "echo $$ > \"$1.pid\"; exec sleep 30", std::chrono::milliseconds(0)},
      {"ignores SIGTERM", "trap '' TERM; echo $$ > \"$1.pid\"; while :; do sleep 0.05; done",
       std::chrono::milliseconds(150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script("sleeper", c.body);
    const std::string mark = path("sleeper");
    fs::remove(mark + ".pid");
    Clock::time_point stopped;
    std::thread stopper([&] {
      // Once the child is running, stop it as end_program would.
      for (int i = 0; i < 5000; ++i) {
        std::error_code ec;
        if (fs::file_size(mark + ".pid", ec) > 0 && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      auto start = Clock::now();
      stop_running_command();
      stopped = start;
    });
    run_command(("sleeper " + mark).c_str());
    auto returned = Clock::now();
    stopper.join();
    EXPECT_LT(returned - stopped, std::chrono::seconds(2));
    EXPECT_GE(returned - stopped, c.at_least);
    pid_t child = std::stoi(read("sleeper.pid"));
    EXPECT_NE(kill(child, 0), 0) << "pid " << child << " outlived the stop";
  }
  stop_running_command();  // nothing running: no effect
}

}  // namespace
