/*
 * Keeps every traced line in memory and, while a file is open, copies it there as well; clearing
 * the memory leaves the file alone.
 */
#include "platform/headless/trace.h"

#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"

namespace {
std::vector<std::string> lines;  // every line since the start or the last clear
FILE* trace_file;                // LETTRINO_TRACE's file, or nullptr
}  // namespace

void trace_line(const std::string& line) {
  lines.push_back(line);
  if (trace_file == nullptr) return;
  std::fputs(line.c_str(), trace_file);
  std::fputc('\n', trace_file);
  std::fflush(trace_file);
}

bool trace_to_file(const char* path) {
  // A second call switches files; if the new one cannot be opened, tracing goes on in memory only.
  trace_close_file();
  trace_file = std::fopen(path, "w");
  return trace_file != nullptr;
}

void trace_close_file() {
  if (trace_file == nullptr) return;
  std::fclose(trace_file);
  trace_file = nullptr;
}

std::vector<std::string> headless_trace() {
  return lines;
}

void headless_clear_trace() {
  lines.clear();
}
