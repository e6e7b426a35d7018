// The one way the program tests start a program as a child process and wait for it: the
// working folder, standard input, output and error and the environment as the setup says,
// then the program itself.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

struct child_setup {
  std::string program;           // the file executed, also its argv[0]; may be relative to the folder
  std::filesystem::path folder;  // the working folder
  int folder_fd = -1;            // or an open descriptor of it, for a folder deeper than PATH_MAX
  // Standard input is /dev/null, or closed: never a terminal that a key read could wait on.
  bool stdin_closed = false;
  // Standard output: into stdout_file, closed, or onto stdout_fd (a pipe end, say).
  enum { to_file, closed, to_descriptor } stdout_mode = to_file;
  std::filesystem::path stdout_file;
  int stdout_fd = -1;
  std::filesystem::path stderr_file;                              // empty: where standard output goes
  std::map<std::string, std::optional<std::string>> environment;  // set, or unset with nullopt
};

// Starts the program; its pid, or -1 (with a test failure) when no child could be made.
// A child that cannot set itself up ends with status 125, one that cannot execute with 126.
pid_t start_child(const child_setup& setup);

// Waits for the child until it ends or `seconds` have passed (then it is killed), calling
// `while_running` every few milliseconds. False on time-out; *raw gets waitpid's status and
// *usage, when given, the processor time the child used.
bool wait_for_child(pid_t pid, double seconds, int* raw, const std::function<void()>& while_running = {},
                    struct rusage* usage = nullptr);
