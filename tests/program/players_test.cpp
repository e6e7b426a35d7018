// The real program on the headless stand with its commands really run: a copy of it sits
// beside a fake player that starts a child and a grandchild, as a shell-script player that
// backgrounds work would, and a process in a session of its own (setsid), out of reach of
// its process group. Whichever way the program or a cue ends, none of them may still run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The exit status, or -1 when it did not end within `seconds` (then it is killed).
int wait_for(pid_t pid, double seconds) {
  int raw = 0;
  if (pid < 0 || !wait_for_child(pid, seconds, &raw)) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<pid_t> pids_in(const fs::path& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// A process that still runs: a zombie has ended and only waits for init to reap it.
bool runs(pid_t pid) {
  std::string text = read_all("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// The player: appends its own pid, a child's, a grandchild's and a setsid one's (so
// `family_per_cue` in all) to family.pids, then ends at
// once, except for the cue that finds the file `hang` in the run's base folder: that one
// takes the file away and never ends (ignoring SIGTERM when the file says "stubborn").
std::string player_text(const fs::path& base) {
  const std::string b = base.string();
  return "#!/bin/sh\n"
         "hang=0; if [ -e '" +
         b + "/hang' ]; then hang=1; grep -q stubborn '" + b + "/hang' && trap '' TERM; rm -f '" + b +
         "/hang'; fi\n"
         "( sleep 1000 & echo $! >> '" +
         b +
         "/family.pids'; wait ) &\n"
         "child=$!; setsid sleep 1000 & echo $! >> '" +
         b +
         "/family.pids'\n"
         "while [ \"$(wc -l < '" +
         b + "/family.pids')\" -lt $(( $(cat '" + b +
         "/count' 2>/dev/null || echo 0) + 2 )) ]; do sleep 0.01; done\n"
         "echo $child >> '" +
         b + "/family.pids'; echo $$ >> '" + b +
         "/family.pids'\n"
         "wc -l < '" +
         b + "/family.pids' > '" + b +
         "/count'\n"
         "[ $hang = 1 ] && while :; do sleep 1; done\n"
         "exit 0\n";
}

constexpr size_t family_per_cue = 4;

class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lettrino-players-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    fs::create_directories(base_ / "bin");
    fs::create_directories(base_ / "data");
    fs::copy_file(HEADLESS_EXE, base_ / "bin/lettrino-headless");
    std::ofstream(base_ / "bin/plany") << player_text(base_);
    fs::permissions(base_ / "bin/plany", fs::perms::owner_all);
    std::ofstream(base_ / "family.pids").close();
    for (const auto& entry : fs::directory_iterator(ASSETS_DIR))
      if (entry.is_regular_file()) fs::create_symlink(entry.path(), base_ / "data" / entry.path().filename());
  }
  void TearDown() override {
    for (pid_t pid : pids_in(base_ / "family.pids")) kill(pid, SIGKILL);
    // rm copes with folders deeper than PATH_MAX; std::filesystem does not.
    if (!HasFailure()) {
      EXPECT_EQ(std::system(("rm -rf '" + base_.string() + "'").c_str()), 0);
    }
  }

  // Starts the program in the data folder with the script; returns its pid.
  pid_t start(const std::string& script) {
    std::ofstream(base_ / "script") << "spawn\n" << script;
    child_setup child;
    child.program = (base_ / "bin/lettrino-headless").string();
    child.folder = base_ / "data";
    child.stdout_file = base_ / "stdout";
    child.environment["LETTRINO_SCRIPT"] = (base_ / "script").string();
    child.environment["LETTRINO_TRACE"] = (base_ / "trace").string();
    return start_child(child);
  }

  // Every process a player started has ended (orphans are reaped by init a moment later).
  void expect_no_family_left(size_t at_least) {
    std::vector<pid_t> family = pids_in(base_ / "family.pids");
    EXPECT_GE(family.size(), at_least) << read_all(base_ / "family.pids");
    for (pid_t pid : family) {
      for (int i = 0; i < 500 && runs(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_FALSE(runs(pid)) << "pid " << pid << " outlived the program";
    }
  }

  void hang_next_cue(bool stubborn) {
    std::ofstream(base_ / "hang") << (stubborn ? "stubborn\n" : "plain\n");
  }
  size_t family_size() { return pids_in(base_ / "family.pids").size(); }

  fs::path base_;
};

// Passes the parade's cues and the title, then ends on the board.
constexpr const char* to_the_board = "key 13\nmouse 0 320 240\n";

TEST_F(PlayersTest, EscAndTheRightButtonLeaveNoPlayersBehind) {
  struct Case {
    const char* what;
    const char* ending;
  };
  const Case cases[] = {{"ESC", "key 27\nmouse 0 320 240\n"}, {"right button", "mouse 2 320 240\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(base_ / "family.pids").close();
    fs::remove(base_ / "count");
    pid_t pid = start(std::string(to_the_board) + c.ending);
    EXPECT_EQ(wait_for(pid, 60), 1) << read_all(base_ / "stdout");
    EXPECT_EQ(family_size(), 27 * family_per_cue);  // the parade's 27 cues
    expect_no_family_left(27 * family_per_cue);
  }
}

// A signal while a cue plays ends the program with status 1 and takes the player's whole
// family with it, also when every one of them ignores SIGTERM.
TEST_F(PlayersTest, EndingSignalsDuringACueStopThePlayersWholeGroup) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1};
  for (int sig : signals) {
    for (bool stubborn : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (stubborn ? ", stubborn player" : ""));
      std::ofstream(base_ / "family.pids").close();
      fs::remove(base_ / "count");
      hang_next_cue(stubborn);
      pid_t pid = start(to_the_board);
      for (int i = 0; i < 2000 && family_size() < family_per_cue; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_EQ(family_size(), family_per_cue) << "the first cue's player did not start";
      kill(pid, sig);
      auto sent = Clock::now();
      EXPECT_EQ(wait_for(pid, 10), 1);
      EXPECT_LT(Clock::now() - sent, std::chrono::seconds(1));
      expect_no_family_left(family_per_cue);
    }
  }
}

// A player that never ends holds its cue for the limit only; the parade then goes on.
TEST_F(PlayersTest, APlayerThatNeverEndsIsStoppedAtTheCueLimit) {
  hang_next_cue(true);
  auto start_time = Clock::now();
  pid_t pid = start(std::string(to_the_board) + "key 27\nmouse 0 320 240\n");
  EXPECT_EQ(wait_for(pid, 60), 1) << read_all(base_ / "stdout");
  auto took = Clock::now() - start_time;
  EXPECT_GE(took, std::chrono::seconds(21));
  EXPECT_LT(took, std::chrono::seconds(40));
  std::string trace = read_all(base_ / "trace");
  EXPECT_NE(trace.find("stopped after 21000 ms: plany"), std::string::npos) << trace;
  EXPECT_EQ(family_size(), 27 * family_per_cue);
  expect_no_family_left(27 * family_per_cue);
}

// A program whose path is longer than PATH_MAX (started by a relative name, the only way
// execve takes it) still runs the player beside it, not one from PATH or none.
TEST_F(PlayersTest, ThePlayerBesideAProgramDeeperThanPathMaxIsFound) {
  int dir = open(base_.c_str(), O_DIRECTORY | O_CLOEXEC);
  const std::string step(200, 'd');
  for (int i = 0; i < 25; ++i) {  // 5,000 characters, made a folder at a time
    ASSERT_EQ(mkdirat(dir, step.c_str(), 0700), 0);
    int next = openat(dir, step.c_str(), O_DIRECTORY | O_CLOEXEC);
    close(dir);
    ASSERT_GE(dir = next, 0);
  }
  ASSERT_EQ(mkdirat(dir, "bin", 0700), 0);
  ASSERT_EQ(mkdirat(dir, "data", 0700), 0);
  auto write_at = [&](const char* name, const std::string& text, mode_t mode) {
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  };
  write_at("bin/lettrino-headless", read_all(HEADLESS_EXE), 0700);
  write_at("bin/plany", "#!/bin/sh\necho \"$*\" >> '" + (base_ / "deep.cues").string() + "'\n", 0700);
  for (const auto& entry : fs::directory_iterator(ASSETS_DIR))
    ASSERT_EQ(symlinkat(entry.path().c_str(), dir, ("data/" + entry.path().filename().string()).c_str()), 0);
  int data = openat(dir, "data", O_DIRECTORY | O_CLOEXEC);
  close(dir);
  std::ofstream(base_ / "script") << "spawn\n";

  child_setup child;
  child.program = "../bin/lettrino-headless";
  child.folder_fd = data;
  child.stdout_file = base_ / "stdout";
  child.environment["LETTRINO_SCRIPT"] = (base_ / "script").string();
  child.environment["PATH"] = "/usr/bin:/bin";
  pid_t pid = start_child(child);
  close(data);
  EXPECT_EQ(wait_for(pid, 60), 3) << read_all(base_ / "stdout");  // the script ends at the title
  std::string cues = read_all(base_ / "deep.cues");
  EXPECT_EQ(std::count(cues.begin(), cues.end(), '\n'), 27) << cues;
  EXPECT_EQ(read_all(base_ / "stdout").find("cannot find"), std::string::npos);
}

}  // namespace
