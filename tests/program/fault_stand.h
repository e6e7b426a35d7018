// The stand for the fault tests: runs the harness cannot make (a copy of a program in a
// folder of its own beside a player of the test's choosing, with the environment, standard
// input and output set up), files it cannot place (empty files, directories, FIFOs,
// made-up headers), and the checks those runs share.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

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

class FaultTest : public ProgramTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file of the test's own, to be linked into a run under a program's name.
  std::string made(const std::string& name, const std::string& bytes);
  process_result start(const process_setup& setup);
  // A run through a lesson, and a graphics start-up that fails, with standard output lost.
  void expect_runs_on_with_lost_output(decltype(process_setup::stdout_mode) mode);

  fs::path scratch_;
  int runs_ = 0;
};

// Links to the shipped files of these names.
std::vector<std::pair<std::string, fs::path>> shipped(const std::vector<std::string>& names);
void write_file(const fs::path& path, const std::string& bytes, bool executable = false);
std::vector<std::string> asset_names(const std::string& extension);
// The run ended the way every run ends on ESC after its board: screen cleared, closed, status 1.
void expect_clean_escape(const std::vector<std::string>& trace, int status);
// Every letter's lesson ran to its word cue: the program went on after each picture.
void expect_all_word_cues(const std::vector<std::string>& trace);
// Pixels that are not 0 inside the picture frame (its border excluded).
int ink_in_frame(const indexed_image& image);
// An uncompressed 4-bit picture with the given header sizes and `data` bytes of colour 1 pixels.
std::string picture_file(int32_t width, int32_t height, size_t data);
// The process still runs (a zombie that nobody has reaped yet has stopped running).
bool alive(pid_t pid);
