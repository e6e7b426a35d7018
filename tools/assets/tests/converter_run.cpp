/*
 * Builds shell command lines, runs them and hands back what they did, for tests that drive the
 * converter as a separate process. Converter runs and loudness measurements both go through
 * run_shell, which captures output in two fixed files in the scratch folder, so calls that share a
 * folder must not overlap. The fixture creates that folder before a test and deletes it
 * afterwards.
 */
#include "converter_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string quoted(const fs::path& path) {
  std::string text;
  text.reserve(path.native().size() + 2);
  text += '\'';
  text += path.native();
  text += '\'';
  return text;
}

run_result run_shell(const std::string& command, const fs::path& scratch) {
  fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  // The parentheses make the redirections cover a whole chain such as "cd x && sox ...", not just
  // its last command.
  std::string line = "( " + command + " ) >" + quoted(out) + " 2>" + quoted(err) + " </dev/null";
  int raw = std::system(line.c_str());
  run_result r;
  // An exit code of 3 gives 3; -1 means that the shell could not be started or did not exit
  // normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The limit is set in the child shell, so the converter inherits it and the test process keeps its
// own.
run_result convert(const std::string& args, const fs::path& scratch, const std::string& env, long memory_kb) {
  // The second env applies the caller's settings, which may unset the first one's.
  std::string command = (memory_kb ? "ulimit -v " + std::to_string(memory_kb) + " && " : std::string()) +
                        "env XDG_DATA_HOME=" + quoted(scratch / "xdg") +
                        " LETTRINO_DATA_DIR=" + quoted(SETS_ROOT) + " env " + env + " " +
                        quoted(CONVERT_EXE) + " " + args;
  return run_shell(command, scratch);
}

bool have_tool(const char* tool, const char* package) {
  std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return true;
  // This failure is non-fatal, so a caller can go on and report every missing tool in one run.
  ADD_FAILURE() << tool << " is missing: install " << package << " (scripts/setup.sh lists it)";
  return false;
}

bool measure_loudness(const fs::path& sound, const fs::path& scratch, double& lufs, double& true_peak) {
  run_result r = run_shell(
      "ffmpeg -hide_banner -nostats -i " + quoted(sound) + " -af ebur128=peak=true -f null -", scratch);
  // Without a summary rfind gives npos, which min clamps to the length: substr then yields an
  // empty string instead of throwing, and the searches below return false.
  std::string summary = r.err.substr(std::min(r.err.size(), r.err.rfind("Summary:")));
  size_t integrated = summary.find(" I: "), peak = summary.find("Peak: ");
  if (integrated == std::string::npos || peak == std::string::npos) return false;
  if (std::sscanf(summary.c_str() + integrated, " I: %lf LUFS", &lufs) != 1) return false;
  // Digital silence peaks at -inf, which sscanf reads as well.
  if (std::sscanf(summary.c_str() + peak, "Peak: %lf dBFS", &true_peak) != 1) return false;
  return true;
}

void ConvertFixture::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id, suite and test name keep tests running in parallel apart.
  scratch = fs::temp_directory_path() / ("lettrino-convert-" + std::to_string(::getpid()) + "-" +
                                         test->test_suite_name() + "-" + test->name());
  fs::remove_all(scratch);
  fs::create_directories(scratch);
}

void ConvertFixture::TearDown() {
  std::error_code ignored;
  // Gives the owner access to "locked" again, if a test made it, so that remove_all can empty it.
  fs::permissions(scratch / "locked", fs::perms::owner_all, ignored);
  fs::remove_all(scratch, ignored);
}
