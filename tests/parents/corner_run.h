// Runs the parents' corner built on the headless stand as a separate process, in a scratch
// folder of its own with a letters folder of the family's, and reads what it left.
#pragma once
#include <string>
#include <vector>

#include "../program/frame_image.h"

struct corner_run {
  int status = -1;
  std::vector<std::string> trace;
  std::string errors;  // its standard error
};

class corner_folder {
 public:
  corner_folder();
  ~corner_folder();
  // Runs the corner on `script` (a snap line's file is taken inside this folder) with the
  // extra environment settings NAME=VALUE.
  corner_run run(const std::string& script, const std::vector<std::string>& env = {});
  indexed_image snap(const std::string& name) const;  // empty image when missing
  std::string path(const std::string& name) const { return base + "/" + name; }
  std::string letters() const { return path("letters"); }
  std::vector<std::string> letters_files() const;  // names in the letters folder, sorted

  std::string base;
};

// The bytes of a file, empty when it cannot be read.
std::string file_bytes(const std::string& path);
// Runs a shell command line; its exit status.
int shell(const std::string& line);
