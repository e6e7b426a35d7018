#include "fault_stand.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

void FaultTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "lettrino-faults-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  scratch_ = pattern;
}

void FaultTest::TearDown() {
  ProgramTest::TearDown();
  if (HasFailure()) {
    std::printf("the fault test's files are kept in %s\n", scratch_.c_str());
  } else {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
}

std::string FaultTest::made(const std::string& name, const std::string& bytes) {
  fs::path path = scratch_ / "made" / name;
  fs::create_directories(path.parent_path());
  write_file(path, bytes);
  return path.string();
}

namespace {

// The run's folders: bin with a copy of the program (not a link: the player is looked for
// beside the program's real file) and the player, run with the links, and the script.
fs::path prepare_folders(const process_setup& setup, const fs::path& base) {
  const fs::path bin = base / "bin", folder = base / "run";
  fs::create_directories(bin);
  fs::create_directories(folder);
  const fs::path program = bin / fs::path(setup.program).filename();
  fs::copy_file(setup.program, program);
  if (setup.player) write_file(bin / "plany", *setup.player, true);
  for (const auto& [name, target] : setup.links) fs::create_symlink(target, folder / name);
  if (!setup.script.empty()) write_file(base / "script", setup.script);
  return program;
}

// The child as the setup says. `pipe_end` is the write end of a pipe nobody reads, for a
// broken pipe.
child_setup child_of(const process_setup& setup, const fs::path& base, const fs::path& program,
                     int pipe_end) {
  child_setup child;
  child.program = program.string();
  child.folder = base / "run";
  child.stdin_closed = setup.stdin_closed;
  child.stdout_file = base / "stdout";
  if (setup.stdout_mode == process_setup::closed) child.stdout_mode = child_setup::closed;
  if (setup.stdout_mode == process_setup::broken_pipe) {
    child.stdout_mode = child_setup::to_descriptor;
    child.stdout_fd = pipe_end;
  }
  child.stderr_file = base / "stderr";
  if (!setup.script.empty()) child.environment["LETTRINO_SCRIPT"] = (base / "script").string();
  child.environment["LETTRINO_TRACE"] = (base / "trace").string();
  for (const auto& [name, value] : setup.environment) child.environment[name] = value;
  return child;
}

}  // namespace

process_result FaultTest::start(const process_setup& setup) {
  process_result result;
  result.base = scratch_ / ("run" + std::to_string(++runs_));
  const fs::path program = prepare_folders(setup, result.base);

  int pipe_ends[2] = {-1, -1};
  if (setup.stdout_mode == process_setup::broken_pipe) {
    if (pipe(pipe_ends) != 0) ADD_FAILURE() << "no pipe";
    close(pipe_ends[0]);  // nobody will ever read: the first write meets a broken pipe
  }
  pid_t pid = start_child(child_of(setup, result.base, program, pipe_ends[1]));
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (pid < 0) return result;

  int raw = 0;
  result.timed_out = !wait_for_child(pid, setup.seconds, &raw, [&] {
    if (setup.while_running) setup.while_running(pid, result.base);
  });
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

std::vector<std::pair<std::string, fs::path>> shipped(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, fs::path>> links;
  for (const std::string& name : names) links.push_back({name, fs::path(ASSETS_DIR) / name});
  return links;
}

void write_file(const fs::path& path, const std::string& bytes, bool executable) {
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

void expect_clean_escape(const std::vector<std::string>& trace, int status) {
  EXPECT_EQ(status, 1) << joined(trace);
  EXPECT_TRUE(ends_with(trace, way_out));
}

void expect_all_word_cues(const std::vector<std::string>& trace) {
  for (const std::string& sound : asset_names(".wav")) {
    if (sound == "and.wav" || sound.size() == 6) continue;  // the parade's and the letters' cues
    EXPECT_EQ(count_of(trace, "run plany " + sound), 1) << sound << "\n" << joined(trace);
  }
}

int ink_in_frame(const indexed_image& image) {
  return count_in(image, 160, 60, 440, 341, -1);
}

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
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}
