// The parts of the command runner that start nothing: a line's words, and the file that
// the first word names.
#pragma once
#include <string>
#include <vector>

// The words of a command line, split at spaces and tabs. Nothing else is special: quotes,
// '$', ';' and wildcards are plain characters of a word.
std::vector<std::string> command_words(const char* line);

// The program a command's first word names. A name holding '/' is taken as it is; any other
// name is looked for in exe_dir (skipped when empty), then in each entry of path_list, a
// PATH value (an empty entry is the current directory). Only a regular file that may be
// executed counts. Returns an empty string when nothing fits.
std::string find_program(const std::string& name, const std::string& exe_dir, const char* path_list);
