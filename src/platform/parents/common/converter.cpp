/*
 * Runs the converter as a child process, collects its standard error through a pipe, and boils a
 * failure down to a short reason. run_converter returns only when the child has ended, but it
 * calls backend_pump between short waits so that the window stays alive. The child's id is shared
 * with an exit handler and there is room for just one, so conversions must not overlap.
 * refusal_in_words then picks a sentence by looking for phrases in the reason, so it depends on
 * how the converter words its messages.
 */
#include "platform/parents/common/converter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/parents/common/corner_files.h"

extern char** environ;

namespace {

// A converter that takes longer than this (a picture built to exhaust its reader) is stopped.
constexpr long converter_limit_ms = 120000;

pid_t running;  // the converter running now, 0 when none

// Called at exit, so that a conversion still under way does not outlive the program.
void stop_running() {
  if (running > 0) kill(running, SIGKILL);
}

long now_ms() {
  struct timespec t;
  // The monotonic clock is not moved when someone sets the time, so the deadline holds.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// The last line the converter wrote, without its program name and the path it names.
std::string last_reason(const std::string& errors) {
  std::string text = errors;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  const std::string program = "lettrino-convert: ";
  if (text.compare(0, program.size(), program) == 0) text = text.substr(program.size());
  // "PATH: reason": the reason follows the last ": " before any "(" of the reason's detail.
  size_t detail = text.find(" (");
  // For "a.png: too large (limit: 9)" the search starts at " (" and goes backwards, so the colon
  // inside the brackets is passed over and "too large (limit: 9)" remains.
  size_t colon = text.rfind(": ", detail);
  if (colon != std::string::npos) text = text.substr(colon + 2);
  return text;
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

bool run_converter(const std::vector<std::string>& words, const std::string& folder, std::string& reason) {
  // The exit handler is registered once, however many conversions are run.
  static bool hooked = false;
  if (!hooked) {
    std::atexit(stop_running);
    hooked = true;
  }
  std::vector<std::string> argv = {places.converter, "--letters", places.set_name, "--force", "--to", folder};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> args;
  // These pointers lead into the strings of argv, so argv must not change until the child has been
  // started.
  for (std::string& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  // The converter finds the sets where the launcher found them.
  std::vector<std::string> env_strings = {"LETTRINO_DATA_DIR=" + places.sets_root};
  // An inherited LETTRINO_DATA_DIR is left out, because with two entries of one name it would be
  // unclear which the child reads.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LETTRINO_DATA_DIR=", 0) != 0) env_strings.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_fds[2];
  // O_CLOEXEC closes both pipe ends in the child when the converter starts; the copy made as
  // descriptor 2 does not have the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    reason = "no pipe for the converter";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Blocked and ignored signals are passed on to a new program, so the child is given an empty
  // mask and default handling.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // Returns an error number instead of setting errno. A converter name without a slash is looked
  // up in PATH.
  int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // If this copy of the write end stayed open, the read below would never see the end of the
  // child's output.
  close(pipe_fds[1]);
  if (rc != 0) {
    close(pipe_fds[0]);
    reason = "the converter (" + places.converter + ") cannot be started";
    return false;
  }
  running = pid;

  // Its messages are read while it runs, and the window is served between reads.
  std::string errors;
  long deadline = now_ms() + converter_limit_ms;
  bool timed_out = false;
  for (;;) {
    struct pollfd p = {pipe_fds[0], POLLIN, 0};
    // Waits at most 20 ms, so the window is served about 50 times a second even when the converter
    // is silent.
    int n = poll(&p, 1, 20);
    backend_pump();
    if (n > 0) {
      char buffer[512];
      ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
      if (got > 0) {
        // Beyond about 16 KB the text is read but dropped, since a child writing to a full pipe
        // would stand still.
        if (errors.size() < 16384) errors.append(buffer, size_t(got));
        continue;
      }
      // Zero bytes means that nobody holds the write end any more, normally because the child has
      // ended. An interrupted read is tried again.
      if (got == 0 || errno != EINTR) break;
    }
    if (now_ms() > deadline) {
      kill(pid, SIGKILL);
      timed_out = true;
      break;
    }
  }
  close(pipe_fds[0]);
  int raw = 0;
  // Collects the child's status after a kill too, so that no finished process is left behind.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  // Once collected, the id may be given to another process, which stop_running must not kill.
  running = 0;
  // Tested before the status, which would otherwise report the kill above as "stopped by signal
  // 9".
  if (timed_out) {
    reason = "took too long";
    return false;
  }
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return true;
  reason = WIFSIGNALED(raw) ? "stopped by signal " + std::to_string(WTERMSIG(raw)) : last_reason(errors);
  if (reason.empty()) reason = "failed";
  return false;
}

std::string refusal_in_words(const std::string& reason, bool sound) {
  const char* nothing = " Nothing was changed.";
  if (sound) {
    if (contains(reason, "lasts"))
      return std::string("That was too long: a sound may last at most 20 seconds.") + nothing;
    if (contains(reason, "silent") || contains(reason, "no voice") || contains(reason, "empty"))
      return std::string("No voice was heard: speak closer to the microphone.") + nothing;
  }
  // "took too long" and "signal" match reasons that run_converter words itself, for a child
  // stopped at the limit or ended by a signal.
  if (contains(reason, "took too long") || contains(reason, "too large") || contains(reason, "too big") ||
      contains(reason, "pixels") || contains(reason, "signal"))
    return std::string("That picture is too big to read.") + nothing;
  if (contains(reason, "damaged") || contains(reason, "truncated") || contains(reason, "ends before"))
    return std::string("That file is damaged or cut short.") + nothing;
  if (contains(reason, "not an image") || contains(reason, "not a regular file"))
    return std::string("That file is not a picture Lettrino can read.") + nothing;
  // A reason that matches no phrase is shown to the parent as it is.
  return "It did not work (" + reason + ")." + nothing;
}
