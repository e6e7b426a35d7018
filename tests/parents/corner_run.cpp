#include "corner_run.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../program/child_process.h"

corner_folder::corner_folder() {
  char pattern[] = "/tmp/lettrino-parents-test.XXXXXX";
  base = mkdtemp(pattern);
  shell("mkdir -p " + letters());
}

corner_folder::~corner_folder() {
  if (!::testing::Test::HasFailure()) shell("rm -rf " + base);
}

corner_run corner_folder::run(const std::string& script, const std::vector<std::string>& env) {
  {
    std::ofstream out(path("script.txt"));
    // Snap lines name files of this folder.
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("snap ", 0) == 0) line = "snap " + path(line.substr(5));
      out << line << "\n";
    }
  }
  child_setup child;
  child.program = CORNER_EXE;
  child.folder = base;
  child.stdout_file = path("out.txt");
  child.stderr_file = path("errors.txt");
  child.environment = {{"LETTRINO_SET_DIR", SETS_ROOT "/en-US"},
                       {"LETTRINO_LETTERS", letters()},
                       {"LETTRINO_CONVERT", CONVERT_EXE},
                       {"LETTRINO_SCRIPT", path("script.txt")},
                       {"LETTRINO_TRACE", path("trace.txt")}};
  for (const std::string& e : env) {
    const size_t equals = e.find('=');
    child.environment[e.substr(0, equals)] = equals == std::string::npos ? "" : e.substr(equals + 1);
  }
  corner_run result;
  int raw = 0;
  const pid_t pid = start_child(child);
  if (pid >= 0 && wait_for_child(pid, 120, &raw) && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  std::ifstream trace(path("trace.txt"));
  for (std::string t; std::getline(trace, t);) result.trace.push_back(t);
  result.errors = file_bytes(path("errors.txt"));
  return result;
}

indexed_image corner_folder::snap(const std::string& name) const {
  indexed_image image;
  std::string error;
  if (!read_indexed_png(path(name), &image, &error)) ADD_FAILURE() << error;
  return image;
}

std::vector<std::string> corner_folder::letters_files() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(letters().c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int shell(const std::string& line) {
  int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
