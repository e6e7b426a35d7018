// The command runner: a sound cue's words are started directly with posix_spawn, no shell,
// so nothing in a line is interpreted. While the program waits for the child the backend
// keeps the window shown and its events pumped.
#include "platform/command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/core/command_lookup.h"
#include "platform/core/command_runner.h"
#include "platform/core/mouse_driver.h"

extern char** environ;

namespace {

// The child being waited for, 0 when none. Atomic because ending the program may stop it
// from elsewhere than the waiting loop.
std::atomic<pid_t> running_child{0};

bool is_executable_file(const std::string& file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The folder of the running executable, so the player installed beside the program is
// found before anything on PATH. Empty when it cannot be read.
std::string executable_dir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string search_path() {
  if (const char* path = std::getenv("PATH")) return path;
  // No PATH at all: the system's default list, as execvp would use.
  char buffer[256];
  size_t n = confstr(_CS_PATH, buffer, sizeof buffer);
  return n > 0 && n <= sizeof buffer ? std::string(buffer) : std::string("/bin:/usr/bin");
}

int status_of(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

void sleep_ms(long ms) {
  struct timespec t = {0, ms * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

pid_t spawn(const std::string& program, std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Every signal at its default and none blocked, whatever the window library set up here.
  // It stays in the program's process group: in a group of its own it would be a background
  // job of the terminal, which a terminal set to "tostop" halts at its first message.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

}  // namespace

std::vector<std::string> command_words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = line; p && *p; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string find_program(const std::string& name, const std::string& exe_dir, const char* path_list) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
  if (!exe_dir.empty() && is_executable_file(exe_dir + "/" + name)) return exe_dir + "/" + name;
  std::string list = path_list ? path_list : "";
  size_t start = 0;
  for (;;) {
    size_t colon = list.find(':', start);
    std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    if (colon == std::string::npos) return {};
    start = colon + 1;
  }
}

int run_command(const char* line) {
  std::vector<std::string> words = command_words(line);
  if (words.empty()) return -1;
  backend_trace("run %s", line);
  int status = 0;
  if (backend_run_command(line, &status)) return status;

  std::string path_list = search_path();
  std::string program = find_program(words[0], executable_dir(), path_list.c_str());
  if (program.empty()) return -1;

  // What was drawn must be on the screen before it is heard.
  backend_present();
  pid_t pid = spawn(program, words);
  if (pid == 0) return -1;
  running_child = pid;

  int raw = 0;
  for (;;) {
    pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      // Reaped elsewhere (stopped while ending the program): there is no status to give.
      running_child = 0;
      mouse_discard_clicks();
      return -1;
    }
    // Keeps the window alive and the keys queued; may end the program, which stops the child.
    backend_idle();
  }
  running_child = 0;
  // Buttons pressed while the cue played are not seen, as the lesson never polled them.
  mouse_discard_clicks();
  return status_of(raw);
}

void stop_running_command() {
  pid_t pid = running_child.exchange(0);
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int raw;
  // A player ends at once on SIGTERM; one that ignores it is killed after 200 ms.
  for (int waited = 0; waited < 200; ++waited) {
    pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    sleep_ms(1);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
}
