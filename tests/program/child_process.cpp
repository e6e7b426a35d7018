#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

int open_output(const std::filesystem::path& file) {
  return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// In the child, between fork and exec: only the setup's own steps, then the program.
[[noreturn]] void become(const child_setup& setup) {
  const bool moved = setup.folder_fd >= 0 ? fchdir(setup.folder_fd) == 0 : chdir(setup.folder.c_str()) == 0;
  if (!moved) _exit(125);
  if (setup.stdin_closed) {
    close(0);
  } else {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(125);
  }
  if (setup.stdout_mode == child_setup::to_file) {
    int out = open_output(setup.stdout_file);
    if (out < 0 || dup2(out, 1) < 0) _exit(125);
  } else if (setup.stdout_mode == child_setup::to_descriptor) {
    if (dup2(setup.stdout_fd, 1) < 0) _exit(125);
  } else {
    close(1);
  }
  if (!setup.stderr_file.empty()) {
    int err = open_output(setup.stderr_file);
    if (err < 0 || dup2(err, 2) < 0) _exit(125);
  } else if (setup.stdout_mode != child_setup::closed) {
    dup2(1, 2);
  }
  for (const auto& [name, value] : setup.environment) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  execl(setup.program.c_str(), setup.program.c_str(), static_cast<char*>(nullptr));
  _exit(126);
}

}  // namespace

pid_t start_child(const child_setup& setup) {
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << setup.program;
    return -1;
  }
  if (pid == 0) become(setup);
  return pid;
}

bool wait_for_child(pid_t pid, double seconds, int* raw, const std::function<void()>& while_running,
                    struct rusage* usage) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (wait4(pid, raw, WNOHANG, usage) == pid) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, raw, 0, usage);
      return false;
    }
    if (while_running) while_running();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
