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
 public:  // the free helpers below build players with these too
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
      // Empty, "." and relative entries would find a player in the current (data) folder.
      {"later", "", ":" + list, path("p3/later")},
      {"plain", "", "", ""},
      {"plain", "", ".", ""},
      {"later", "", "p3", ""},
      {"later", "", ".:p3:", ""},
  };
  // The current folder holds an executable of each name that must not be found.
  fs::path saved = fs::current_path();
  fs::current_path(dir_);
  make("plain", true);
  make("later", true);
  for (const Case& c : cases)
    EXPECT_EQ(find_program(c.name, c.exe_dir, c.list.c_str()), c.found)
        << c.name << " in " << c.exe_dir << " and " << c.list;
  fs::current_path(saved);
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
      // Once the runner has recorded the child that is running, stop it as end_program
      // would. The pid file alone is not enough: the child may write it before the runner,
      // back from posix_spawn, has recorded it, and a stop then would find nothing to stop.
      for (int i = 0; i < 5000; ++i) {
        std::error_code ec;
        if (fs::file_size(mark + ".pid", ec) > 0 && !ec &&
            running_command_group() == std::stoi(read("sleeper.pid")))
          break;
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

bool runs(pid_t pid) {
  // A zombie has ended; only its parent (init, for an orphan) has yet to reap it.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// A player with a family that would outlive it, all ignoring SIGTERM when asked to: a child
// and a grandchild in its group; a process in a session of its own (setsid); and a daemon
// made the classic way, a session of its own under a parent that ends at once, with a child
// of its own. Their pids and its own go to family.pids (family_count of them). The player
// itself ends after `lead` (a sleep argument) or, with "hang", never.
constexpr size_t family_count = 6;
void family_player(CommandTest& t, const std::string& name, bool stubborn, const std::string& lead) {
  t.script(name, std::string(stubborn ? "trap '' TERM\n" : "") + R"sh(
( sleep 1000 & echo $! >> "$1"; wait ) &
child=$!
setsid sleep 1000 & echo $! >> "$1"
( setsid sh -c 'sleep 1000 & echo $! >> "$1"; echo $$ >> "$1"; wait' daemon "$1" & )
while [ "$(wc -l < "$1")" -lt 4 ]; do sleep 0.01; done
echo $child >> "$1"; echo $$ >> "$1"
)sh" + (lead == "hang" ? "while :; do sleep 1; done" : "sleep " + lead));
}

std::vector<pid_t> pids_in(const std::string& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// No player outlives its cue: whether it ends by itself, runs past the limit, or is stopped
// as the program ends, its whole family goes, in its process group or out of it, also
// children that ignore SIGTERM.
TEST_F(CommandTest, NothingAPlayerStartedOutlivesItsCue) {
  enum class way { ends, limit, stopped };
  struct Case {
    const char* what;
    bool stubborn;
    const char* lead;
    way end;
  };
  const Case cases[] = {
      {"ends, leaving a family", false, "0", way::ends},
      {"ends, leaving a stubborn family", true, "0.1", way::ends},
      {"runs past the limit", false, "hang", way::limit},
      {"runs past the limit ignoring SIGTERM", true, "hang", way::limit},
      {"stopped as the program ends", false, "hang", way::stopped},
      {"stopped, ignoring SIGTERM", true, "hang", way::stopped},
  };
  // Long enough for the whole family to be started on a busy machine.
  constexpr int limit_ms = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    family_player(*this, "family", c.stubborn, c.lead);
    const std::string pids = path("family.pids");
    fs::remove(pids);
    std::thread stopper;
    if (c.end == way::stopped) {
      stopper = std::thread([&] {
        for (int i = 0; i < 5000 && (pids_in(pids).size() < family_count || running_command_group() == 0);
             ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop_running_command();
      });
    }
    auto start = Clock::now();
    int status = run_command_within(("family " + pids).c_str(), c.end == way::stopped ? 10000 : limit_ms);
    auto took = Clock::now() - start;
    if (stopper.joinable()) stopper.join();
    if (c.end == way::ends) {
      EXPECT_EQ(status, 0);
    }
    if (c.end == way::limit) {
      EXPECT_GE(took, std::chrono::milliseconds(limit_ms));
      EXPECT_EQ(status, 128 + (c.stubborn ? SIGKILL : SIGTERM));
    }
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(running_command_group(), 0);
    std::vector<pid_t> family = pids_in(pids);
    ASSERT_EQ(family.size(), family_count) << read("family.pids");
    // The orphans are reaped by init a moment after the kill.
    for (pid_t pid : family) {
      for (int i = 0; i < 500 && runs(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_FALSE(runs(pid)) << "pid " << pid << " outlived the cue";
    }
  }
}

// Only standard input, output and error reach the player, and output and error go to
// /dev/null unless LETTRINO_PLAYER_OUTPUT asks for them.
TEST_F(CommandTest, ThePlayerGetsOnlyTheStandardDescriptors) {
  // A descriptor opened without close-on-exec, as a library might, at a number the shell
  // leaves alone.
  constexpr int stray = 57;
  ASSERT_EQ(dup2(STDERR_FILENO, stray), stray);
  script("fds", R"(if [ -e /proc/$$/fd/57 ]; then echo open; else echo closed; fi > "$1.fds"
outputs=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo "$outputs" > "$1")");
  const std::string out = path("fds.txt");
  const std::string own_output = fs::read_symlink("/proc/self/fd/1").string();
  struct Case {
    const char* setting;  // nullptr: unset
    std::string outputs;
  };
  const Case cases[] = {
      {nullptr, "/dev/null\n/dev/null\n"},
      {"0", "/dev/null\n/dev/null\n"},
      {"1", own_output + "\n" + fs::read_symlink("/proc/self/fd/2").string() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    if (c.setting) {
      setenv("LETTRINO_PLAYER_OUTPUT", c.setting, 1);
    } else {
      unsetenv("LETTRINO_PLAYER_OUTPUT");
    }
    ASSERT_EQ(run_command(("fds " + out).c_str()), 0);
    EXPECT_EQ(read("fds.txt"), c.outputs);
    EXPECT_EQ(read("fds.txt.fds"), "closed\n");
  }
  unsetenv("LETTRINO_PLAYER_OUTPUT");
  close(stray);
}

}  // namespace
