#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The child: its own folder as working directory, no terminal on standard input (so a
// text-mode key read can never wait on a person), output into files beside the folder.
[[noreturn]] void exec_program(const fs::path& base) {
  const fs::path folder = base / "run";
  int in = open("/dev/null", O_RDONLY);
  int out = open((base / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open((base / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(125);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  setenv("LETTRINO_SCRIPT", (base / "script").c_str(), 1);
  setenv("LETTRINO_TRACE", (base / "trace").c_str(), 1);
  execl(HEADLESS_EXE, HEADLESS_EXE, static_cast<char*>(nullptr));
  _exit(126);
}

}  // namespace

program_run ProgramTest::run(const std::string& script, const run_options& options) {
  std::string pattern = (fs::temp_directory_path() / "lettrino-program-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder";
    return {};
  }
  const fs::path base = pattern;
  bases_.push_back(base.string());
  const fs::path folder = base / "run";
  fs::create_directory(folder);
  std::ofstream(base / "script") << script;

  // Symbolic links: the program opens them as the regular files they name.
  const fs::path assets = ASSETS_DIR;
  if (options.all_assets) {
    for (const auto& entry : fs::directory_iterator(assets))
      if (entry.is_regular_file()) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  for (const std::string& name : options.files) {
    if (!fs::exists(assets / name)) ADD_FAILURE() << "no asset " << name;
    fs::create_symlink(assets / name, folder / name);
  }
  for (const auto& [name, fixture] : options.fixtures) {
    const fs::path source = fs::path(FIXTURES_DIR) / fixture;
    if (!fs::exists(source)) ADD_FAILURE() << "no fixture " << fixture;
    fs::create_symlink(source, folder / name);
  }

  program_run result;
  result.folder = folder.string();
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << HEADLESS_EXE;
    return result;
  }
  if (pid == 0) exec_program(base);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
  int raw = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(pid, &raw, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &raw, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.output = read_text(base / "stdout");
  result.errors = read_text(base / "stderr");
  result.trace = read_lines(base / "trace");
  EXPECT_FALSE(result.timed_out) << "the run did not end within " << options.seconds << " s; trace:\n"
                                 << joined(result.trace);
  return result;
}

indexed_image ProgramTest::snap(const program_run& run, const std::string& name) {
  indexed_image image;
  std::string error;
  EXPECT_TRUE(read_indexed_png(run.folder + "/" + name, &image, &error)) << error << "\ntrace:\n"
                                                                         << joined(run.trace);
  return image;
}

void ProgramTest::TearDown() {
  for (const std::string& base : bases_) {
    if (HasFailure()) {
      std::printf("the run's files are kept in %s\n", base.c_str());
    } else {
      std::error_code ignored;
      fs::remove_all(base, ignored);
    }
  }
}

::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& wanted) {
  size_t found = 0;
  for (const std::string& line : lines)
    if (found < wanted.size() && line == wanted[found]) ++found;
  if (found == wanted.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << wanted[found] << "\" (wanted item " << found << ") not found in order; trace:\n"
         << joined(lines);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

int count_of(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

bool has_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

bool shows_graphics_failure(const std::string& output, const std::string& reason_part) {
  const std::string head = "-1InitGraph> ";
  const std::string tail = "\nInitGraph> Press any key to halt.";
  if (output.size() < head.size() + tail.size() + 1) return false;
  if (output.compare(0, head.size(), head) != 0) return false;
  if (output.compare(output.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string reason = output.substr(head.size(), output.size() - head.size() - tail.size());
  return !reason.empty() && reason.find('\n') == std::string::npos &&
         reason.find(reason_part) != std::string::npos;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
