// Faults a user can cause, on the real program: data files missing, empty, replaced by a
// directory or a FIFO, or with absurd sizes in their headers; a player that is missing, fails
// or crashes; no audio device; the window closed; no display; standard output closed. Each
// run must go on to its normal end, or end cleanly where the program ends anyway, and never
// hang, crash or leave a player running.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

const std::string to_board = "key 13\nmouse 0 320 240\n";
const std::string escape = "key 27\nmouse 0 320 240\n";

// A click on letter cell k (1 for A): held for one poll, released on the next.
std::string lesson(int k) {
  return "mouse 1 " + std::to_string(24 * (k - 1) + 12) + " 470\nmouse 0 320 240\n";
}

// Links to the shipped files of these names.
std::vector<std::pair<std::string, fs::path>> shipped(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, fs::path>> links;
  for (const std::string& name : names) links.push_back({name, fs::path(ASSETS_DIR) / name});
  return links;
}

void write_file(const fs::path& path, const std::string& bytes, bool executable = false) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (executable)
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

std::vector<std::string> asset_names(const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ASSETS_DIR))
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  return names;
}

// The run ended the way every run ends on ESC after its board: screen cleared, closed, status 1.
void expect_clean_escape(const std::vector<std::string>& trace, int status) {
  EXPECT_EQ(status, 1) << joined(trace);
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(trace.end() - 3, trace.end()),
            (std::vector<std::string>{"clearviewport", "closegraph", "exit 1"}))
      << joined(trace);
}

// Pixels that are not 0 inside the picture frame (its border excluded).
int ink_in_frame(const indexed_image& image) {
  int n = 0;
  for (int y = 60; y <= 341; ++y)
    for (int x = 160; x <= 440; ++x) n += image.at(x, y) != 0;
  return n;
}

void put16(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 2; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// An uncompressed 4-bit picture with the given header sizes and `data` bytes of colour 1 pixels.
std::string picture_file(int32_t width, int32_t height, size_t data) {
  std::string bytes(118 + data, '\x11');
  std::fill(bytes.begin(), bytes.begin() + 118, '\0');
  bytes[0] = 'B', bytes[1] = 'M';
  put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  put32(bytes, 10, 118);
  put32(bytes, 14, 40);
  put32(bytes, 18, static_cast<uint32_t>(width));
  put32(bytes, 22, static_cast<uint32_t>(height));
  put16(bytes, 26, 1);
  put16(bytes, 28, 4);
  return bytes;
}

bool alive(pid_t pid) {
  if (kill(pid, 0) != 0) return errno != ESRCH;
  // A zombie that nobody has reaped yet has stopped running.
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

// A run that the harness cannot make: a copy of a program in a folder of its own, beside a
// player of the test's choosing, with the environment, standard input and output set up.
struct process_setup {
  std::string program = HEADLESS_EXE;
  std::optional<std::string> player;  // a fake plany (shell script text); none: no player beside
  std::vector<std::pair<std::string, fs::path>> links;            // {name in the run folder, file it names}
  std::map<std::string, std::optional<std::string>> environment;  // nullopt unsets
  bool stdin_closed = false;                                      // else /dev/null
  enum { to_file, closed, broken_pipe } stdout_mode = to_file;
  std::string script;  // empty: no script at all
  double seconds = 20;
  std::function<void(pid_t, const fs::path&)> while_running;  // called every few milliseconds
};

struct process_result {
  int status = -1;  // exit status; -1 when ended by a signal or killed on time-out
  int signal = 0;
  bool timed_out = false;
  std::string output, errors;
  std::vector<std::string> trace;
  fs::path base;
};

// Tests with a scratch folder of their own for files the harness cannot place: empty files,
// directories, FIFOs, made-up headers, copies of the program beside fake players.
class FaultTest : public ProgramTest {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lettrino-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    ProgramTest::TearDown();
    if (HasFailure()) {
      std::printf("the fault test's files are kept in %s\n", scratch_.c_str());
    } else {
      std::error_code ignored;
      fs::remove_all(scratch_, ignored);
    }
  }

  // A file of the test's own, to be linked into a run under a program's name.
  std::string made(const std::string& name, const std::string& bytes) {
    fs::path path = scratch_ / "made" / name;
    fs::create_directories(path.parent_path());
    write_file(path, bytes);
    return path.string();
  }

  process_result start(const process_setup& setup);
  void expect_runs_on_with_lost_output(decltype(process_setup::stdout_mode) mode);

  fs::path scratch_;
  int runs_ = 0;
};

process_result FaultTest::start(const process_setup& setup) {
  process_result result;
  result.base = scratch_ / ("run" + std::to_string(++runs_));
  const fs::path bin = result.base / "bin", folder = result.base / "run";
  fs::create_directories(bin);
  fs::create_directories(folder);
  // A copy, not a link: the player is looked for beside the program's real file.
  const fs::path program = bin / fs::path(setup.program).filename();
  fs::copy_file(setup.program, program);
  if (setup.player) write_file(bin / "plany", *setup.player, true);
  for (const auto& [name, target] : setup.links) fs::create_symlink(target, folder / name);
  if (!setup.script.empty()) write_file(result.base / "script", setup.script);

  int pipe_ends[2] = {-1, -1};
  if (setup.stdout_mode == process_setup::broken_pipe) {
    if (pipe(pipe_ends) != 0) ADD_FAILURE() << "no pipe";
    close(pipe_ends[0]);  // nobody will ever read: the first write meets a broken pipe
  }
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork";
    return result;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int err = open((result.base / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(125);
    if (setup.stdin_closed)
      close(0);
    else
      dup2(in, 0);
    if (setup.stdout_mode == process_setup::to_file) {
      int out = open((result.base / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(125);
      dup2(out, 1);
    } else if (setup.stdout_mode == process_setup::closed) {
      close(1);
    } else {
      dup2(pipe_ends[1], 1);
    }
    dup2(err, 2);
    if (!setup.script.empty()) setenv("LETTRINO_SCRIPT", (result.base / "script").c_str(), 1);
    setenv("LETTRINO_TRACE", (result.base / "trace").c_str(), 1);
    for (const auto& [name, value] : setup.environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // A child that is its own process group leader cannot be reached by a terminal's keys.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(setup.seconds);
  int raw = 0;
  for (;;) {
    if (waitpid(pid, &raw, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      result.timed_out = true;
      break;
    }
    if (setup.while_running) setup.while_running(pid, result.base);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  if (!result.timed_out && WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
  result.output = read_text(result.base / "stdout");
  result.errors = read_text(result.base / "stderr");
  result.trace = read_lines(result.base / "trace");
  EXPECT_FALSE(result.timed_out) << "the run did not end within " << setup.seconds << " s; trace:\n"
                                 << joined(result.trace);
  EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal << "; stderr:\n" << result.errors;
  return result;
}

// Every letter's lesson ran to its word cue: the program went on after each picture.
void expect_all_word_cues(const std::vector<std::string>& trace) {
  for (const std::string& sound : asset_names(".wav")) {
    if (sound == "and.wav" || sound.size() == 6) continue;  // the parade's and the letters' cues
    EXPECT_EQ(count_of(trace, "run plany " + sound), 1) << sound << "\n" << joined(trace);
  }
}

TEST_F(FaultTest, WithEveryDataFileMissingTheWholeRunGoesOn) {
  std::string script = to_board;
  for (int k = 1; k <= 26; ++k) script += lesson(k);
  program_run r = run(script + "snap after.png\n" + escape);
  expect_clean_escape(r.trace, r.status);
  EXPECT_EQ(count_of(r.trace, "open a1.ico"), 1 + 29) << "the parade's and the ring's";
  expect_all_word_cues(r.trace);
  EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
}

// Empty files, directories and FIFOs under every icon and picture name: opening never blocks,
// nothing is drawn, the parade, the title and every lesson run to their end.
TEST_F(FaultTest, EmptyFilesDirectoriesAndFifosNamedLikeImagesDrawNothingAndNeverBlock) {
  const std::string empty = made("empty", "");
  const fs::path directory = scratch_ / "made" / "directory";
  fs::create_directories(directory);
  const std::string fifo = (scratch_ / "made" / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);

  const std::pair<const char*, std::string> kinds[] = {
      {"files of length 0", empty}, {"directories", directory.string()}, {"FIFOs", fifo}};
  std::string script = to_board;
  for (int k = 1; k <= 26; ++k) script += lesson(k);
  for (const auto& [kind, target] : kinds) {
    SCOPED_TRACE(kind);
    run_options options;
    options.seconds = 20;
    for (const char* ext : {".ico", ".bmp"})
      for (const std::string& name : asset_names(ext)) options.fixtures.push_back({name, target});
    program_run r = run(script + "snap after.png\n" + escape, options);
    expect_clean_escape(r.trace, r.status);
    expect_all_word_cues(r.trace);
    EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
  }
}

// Sizes in the headers that no screen can hold, that wrap in 32 bits, that are 0 or -1, or
// whose rows the file does not hold (each file has 200 bytes of pixels). The memory check is
// made on the real product: only a placeable picture larger than the free memory takes that
// way out, and it ends the program as designed.
TEST_F(FaultTest, AbsurdPictureSizesDrawNothingOrEndOnlyThroughTheMemoryCheck) {
  struct Case {
    const char* what;
    int32_t width, height;
    const char* memory;  // the free memory the stand reports
    enum { nothing, one_row, memory_exit } outcome;
  };
  const Case cases[] = {
      {"width 0", 0, 10, "4000000000", Case::nothing},
      {"height 0", 10, 0, "4000000000", Case::nothing},
      {"width -1", -1, 10, "4000000000", Case::nothing},
      {"height -1: one row stored top down", 10, -1, "4000000000", Case::one_row},
      {"width 32767: a row is longer than the file", 32767, 10, "4000000000", Case::nothing},
      {"height 32767: the rows in the file all lie below the screen", 10, 32767, "4000000000", Case::nothing},
      {"width 70000", 70000, 10, "4000000000", Case::nothing},
      {"height 70000", 10, 70000, "4000000000", Case::nothing},
      {"width -70000", -70000, 10, "4000000000", Case::nothing},
      {"65536 x 65537: past 2^32, wraps to 65536", 65536, 65537, "4000000000", Case::nothing},
      {"65536 x 65536: wraps to 0", 65536, 65536, "4000000000", Case::nothing},
      {"-65536 x -65536", -65536, -65536, "4000000000", Case::nothing},
      {"10 x 20 and less memory than pixels", 10, 20, "200", Case::memory_exit},
      {"10 x -20 and less memory than pixels", 10, -20, "200", Case::memory_exit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_options options;
    options.fixtures.push_back({"apple.bmp", made("apple.bmp", picture_file(c.width, c.height, 200))});
    program_run r = run(std::string("memory ") + c.memory + "\n" + to_board + lesson(1) + "snap after.png\n" +
                            (c.outcome == Case::memory_exit ? "key 32\n" : escape),
                        options);
    if (c.outcome == Case::memory_exit) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 0) << joined(r.trace);
      ASSERT_GE(r.trace.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(r.trace.end() - 3, r.trace.end()),
                (std::vector<std::string>{"clearviewport", "closegraph", "exit 1"}))
          << joined(r.trace);
      continue;
    }
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    const indexed_image after = snap(r, "after.png");
    // Only the picture can put colour 1 (red) inside the ring: the icons are missing.
    int red = 0, red_on_row_99 = 0;
    for (int y = 60; y <= 341; ++y)
      for (int x = 160; x <= 440; ++x) {
        red += after.at(x, y) == 1;
        red_on_row_99 += y == 99 && after.at(x, y) == 1;
      }
    if (c.outcome == Case::nothing) {
      EXPECT_EQ(red, 0);
    } else {
      EXPECT_EQ(red_on_row_99, 10) << "the single row, 10 pixels from column 200";
    }
  }
}

TEST_F(FaultTest, AbsurdIconSizesDrawNothing) {
  const std::string icon = read_text(fs::path(FIXTURES_DIR) / "shape32.ico");
  ASSERT_EQ(icon.size(), 766u);
  const size_t header = 22;  // the one image's bitmap header
  struct Case {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  const Case cases[] = {
      {"entry width 0", 6, 1, 0},
      {"entry height 0", 7, 1, 0},
      {"entry width 255 (-1 as a signed byte)", 6, 1, 255},
      {"header size 70000", header, 4, 70000},
      {"header colour count 17", header + 32, 4, 17},
      {"image offset past the end", 18, 4, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = icon;
    if (c.bytes == 1)
      bytes[c.at] = static_cast<char>(c.value);
    else
      put32(bytes, c.at, c.value);
    run_options options;
    options.fixtures.push_back({"a1.ico", made("a1.ico", bytes)});
    program_run r = run(to_board + lesson(1) + "snap after.png\n" + escape, options);
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    EXPECT_EQ(ink_in_frame(snap(r, "after.png")), 0);
  }
}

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
    setup.script = "spawn\n" + to_board + lesson(1) + escape;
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
  const fs::path player = fs::path(HEADLESS_EXE).parent_path() / "plany";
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
    setup.script = "spawn\n" + to_board + lesson(1) + lesson(26) + escape;
    setup.seconds = 30;
    process_result r = start(setup);
    expect_clean_escape(r.trace, r.status);
    EXPECT_EQ(count_of(r.trace, "run plany apple.wav"), 1) << joined(r.trace);
    EXPECT_EQ(count_of(r.trace, "run plany zebra.wav"), 1) << joined(r.trace);
  }
}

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
    ASSERT_GE(r.trace.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(r.trace.end() - 2, r.trace.end()),
              (std::vector<std::string>{"close", "exit 1"}))
        << joined(r.trace);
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
  setup.program = (fs::path(HEADLESS_EXE).parent_path() / "lettrino").string();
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
    setup.program = (fs::path(HEADLESS_EXE).parent_path() / "lettrino").string();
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

// Standard output closed: the console's lines are lost, the run is not. Also on the way out of
// a graphics start-up that fails, which prints its lines to that output.
void FaultTest::expect_runs_on_with_lost_output(decltype(process_setup::stdout_mode) mode) {
  process_setup setup;
  setup.stdout_mode = mode;
  setup.script = to_board + lesson(1) + escape;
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

TEST_F(FaultTest, WithStandardOutputClosedTheRunGoesOn) {
  expect_runs_on_with_lost_output(process_setup::closed);
}

// A pipe whose reader has gone (started as "lettrino | head -c 0", or by a launcher that
// closed its end) must not kill the program at its first console line.
TEST_F(FaultTest, WithStandardOutputABrokenPipeTheRunGoesOn) {
  expect_runs_on_with_lost_output(process_setup::broken_pipe);
}

}  // namespace
