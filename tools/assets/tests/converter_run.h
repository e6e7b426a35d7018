// Running lettrino-convert and the encoders that make its test inputs, as a user would.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

struct run_result {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line and collects its status, stdout and stderr.
run_result run_shell(const std::string& command, const fs::path& scratch);

// The path in single quotes for the shell.
std::string quoted(const fs::path& path);

// Runs the converter with `args` (already quoted) and `env` (NAME=value words, quoted) in
// front, with its letters folder inside `scratch`; with `memory_kb`, under that limit of
// virtual memory (ulimit -v).
run_result convert(const std::string& args, const fs::path& scratch, const std::string& env = "",
                   long memory_kb = 0);

// True when `tool` is on PATH; otherwise a test failure naming the package to install.
bool have_tool(const char* tool, const char* package);

// Integrated loudness (LUFS) and true peak (dBTP) of a sound file, measured by ffmpeg's
// ebur128 filter, an independent meter.
bool measure_loudness(const fs::path& sound, const fs::path& scratch, double& lufs, double& true_peak);

// A fresh scratch folder per test; the converter's letters folder is scratch/xdg/...
class ConvertFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  fs::path letters() const { return scratch / "xdg" / "lettrino" / "letters"; }
  fs::path scratch;
};
