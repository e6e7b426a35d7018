// The command runner: a sound cue's words are started directly with posix_spawn, no shell,
// so nothing in a line is interpreted. The player runs in a process group of its own, which
// is stopped as a whole when the cue ends, runs too long, or the program ends; whatever it
// started outside its group goes too (core/player_family.h). While the program waits, the
// backend keeps the window shown and its events handled; the player's end wakes it through
// a pidfd. A player that cannot be found, started or that fails is named once a run on
// standard error, as nothing else would tell why no cue is heard.
#include "platform/command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/backend.h"
#include "platform/core/command_lookup.h"
#include "platform/core/command_runner.h"
#include "platform/core/cue_limit.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/player_family.h"
#include "platform/core/signals.h"

extern char** environ;

namespace {

// The running player's process group, 0 when none. Signal handlers and the exit hook read
// it, so it is a lock-free atomic.
std::atomic<pid_t> running_group{0};
// True from just before a player is started until its group is recorded, so that a signal
// handled on another thread in between waits for the record instead of missing the group.
std::atomic<bool> starting{false};
// Set once the program is ending with a player running (a signal, the exit hook).
std::atomic<bool> ending_now{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// A player obeys SIGTERM at once; what is left of its group after this is killed.
constexpr long stop_grace_ms = 200;
// How long the processes a player left outside its group may take to be killed and reaped.
constexpr int leftovers_limit_ms = 1000;
// Without a pidfd (an old kernel) the player's end is checked this often.
constexpr int check_interval_ms = 20;

bool is_executable_file(const std::string& file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

std::string read_link(const char* link) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink(link, buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return buffer.substr(0, static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// The folder of the running executable, so the player installed beside the program is
// found before anything on PATH. The kernel cannot name an executable whose path is longer
// than PATH_MAX; such a program was started by a relative name (execve takes no longer one),
// which still names it from the folder it started in, as the program never changes folder.
// That name counts only when it is the very file running. Empty, with a warning, when
// neither works.
std::string find_executable_dir() {
  std::string path = read_link("/proc/self/exe");
  if (path.empty()) {
    const char* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    struct stat named, running;
    if (started_as && stat(started_as, &named) == 0 && stat("/proc/self/exe", &running) == 0 &&
        named.st_dev == running.st_dev && named.st_ino == running.st_ino)
      path = started_as;
  }
  size_t slash = path.rfind('/');
  if (path.empty()) {
    std::fprintf(
        stderr,
        "lettrino: cannot find the program's own folder; sound players are looked for on PATH only\n");
    return {};
  }
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

const std::string& executable_dir() {
  static const std::string dir = find_executable_dir();
  return dir;
}

std::string search_path() {
  if (const char* path = std::getenv("PATH")) return path;
  // No PATH at all: the system's default list, as execvp would use.
  char buffer[256];
  size_t n = confstr(_CS_PATH, buffer, sizeof buffer);
  return n > 0 && n <= sizeof buffer ? std::string(buffer) : std::string("/bin:/usr/bin");
}

// The player's output reaches the program's own only when the user asks for it: a foreign
// player could otherwise fill the terminal or a log.
bool player_output_wanted() {
  const char* value = std::getenv("LETTRINO_PLAYER_OUTPUT");
  return value && *value && std::strcmp(value, "0") != 0;
}

int status_of(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void sleep_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// True when the group's leader has ended (or was reaped already); it is not reaped here, so
// its pid, and with it the group's id, stays taken until the runner reaps it.
bool leader_ended(pid_t leader) {
  siginfo_t info;
  info.si_pid = 0;
  if (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno != EINTR;
  return info.si_pid == leader;
}

void stop_group(pid_t group) {
  kill(-group, SIGTERM);
  for (long waited = 0; waited < stop_grace_ms && !leader_ended(group); ++waited) sleep_ms(1);
  kill(-group, SIGKILL);
}

// Starts the player as the leader of a new process group, with standard input from
// /dev/null, standard output and error to /dev/null unless asked for, no other descriptor,
// and every signal at its default and unblocked, whatever the window library set up here.
// On failure returns 0 with posix_spawn's error in *error.
pid_t spawn(const std::string& program, std::vector<std::string>& words, int* error) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The other descriptors are closed first: opening /dev/null needs a free one, and under a
  // tight limit on open files (ulimit -n) the program's own may use them all.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!player_output_wanted()) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  *error = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return *error == 0 ? pid : 0;
}

// Starts the player and records its group before any of the ending signals is taken on
// this thread; a handler on another thread waits for the record (see `starting`).
pid_t start_player(const std::string& program, std::vector<std::string>& words, int* error) {
  static bool hooked = false;
  // exit() from anywhere (Xlib's handler when the display is lost) still stops the player.
  if (!hooked) hooked = std::atexit(kill_running_command_now) == 0;
  adopt_player_orphans();
  sigset_t ending, saved;
  end_signal_set(&ending);
  pthread_sigmask(SIG_BLOCK, &ending, &saved);
  starting = true;
  pid_t pid = spawn(program, words, error);
  running_group = pid;
  starting = false;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return pid;
}

// Why cues are not heard, said once a run: every cue would say the same.
void report_failure(const char* format, const char* what, const char* detail) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, format, what, detail);
  std::fflush(stderr);
}

void report_status(const std::string& line, int raw) {
  char detail[192];
  if (WIFEXITED(raw)) {
    std::snprintf(detail, sizeof detail, "ended with status %d%s", WEXITSTATUS(raw),
                  WEXITSTATUS(raw) == 127 ? " (a program it needs was not found)" : "");
  } else if (WIFSIGNALED(raw)) {
    std::snprintf(detail, sizeof detail, "was ended by signal %d (%s)", WTERMSIG(raw),
                  strsignal(WTERMSIG(raw)));
  } else {
    return;
  }
  // A tight limit on open files, which the player inherits, is a likely reason.
  struct rlimit files;
  size_t used = std::strlen(detail);
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 64)
    std::snprintf(detail + used, sizeof detail - used, ", perhaps as only %ld files may be open (ulimit -n)",
                  long(files.rlim_cur));
  report_failure(
      "lettrino: the sound cue \"%s\" %s; LETTRINO_PLAYER_OUTPUT=1 shows the player's own messages "
      "(later failures are not reported)\n",
      line.c_str(), detail);
}

// Waits for the leader to end, at most limit_ms; true when it did.
bool wait_for_leader(pid_t pid, int pidfd, int limit_ms) {
  long deadline = now_ms() + limit_ms;
  for (;;) {
    long left = deadline - now_ms();
    if (pidfd < 0 && leader_ended(pid)) return true;
    if (left <= 0) return false;
    if (pidfd >= 0) {
      if (backend_wait_command(pidfd, static_cast<int>(left))) return true;
    } else {
      backend_wait_command(-1, static_cast<int>(left < check_interval_ms ? left : check_interval_ms));
    }
  }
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
    // Only absolute folders: an empty or relative entry means the current folder, where
    // the data files are, and a player there is not ours to run.
    if (!dir.empty() && dir[0] == '/' && is_executable_file(dir + "/" + name)) return dir + "/" + name;
    if (colon == std::string::npos) return {};
    start = colon + 1;
  }
}

namespace {

// Runs the line's player for at most limit_ms; *hung when it had to be stopped there.
int run_player(const char* line, int limit_ms, bool* hung) {
  *hung = false;
  std::vector<std::string> words = command_words(line);
  if (words.empty()) return -1;
  backend_trace("run %s", line);
  int status = 0;
  if (backend_run_command(line, &status)) return status;

  std::string path_list = search_path();
  std::string program = find_program(words[0], executable_dir(), path_list.c_str());
  if (program.empty()) {
    report_failure("lettrino: no sound: the player \"%s\" is neither beside the program nor on PATH%s\n",
                   words[0].c_str(), "");
    return -1;
  }

  // What was drawn must be on the screen before it is heard.
  backend_present();
  int error = 0;
  pid_t pid = start_player(program, words, &error);
  if (pid == 0) {
    report_failure("lettrino: no sound: the player %s could not be started: %s\n", program.c_str(),
                   std::strerror(error));
    return -1;
  }

  // Through syscall(): this C library's header declares pidfd_open without C linkage.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (!wait_for_leader(pid, pidfd, limit_ms)) {
    backend_trace("stopped after %d ms: %s", limit_ms, line);
    stop_group(pid);
    *hung = true;
  }
  // The leader has ended; whatever it left running in its group goes with it. The group's
  // id stays taken until the leader is reaped, so the kill cannot reach anyone else.
  kill(-pid, SIGKILL);
  running_group = 0;
  if (pidfd >= 0) close(pidfd);
  int raw = 0;
  pid_t done;
  while ((done = waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
  }
  // And whatever it started outside its group, which has come to the program by now or
  // comes as its parents are killed.
  stop_player_leftovers(0, leftovers_limit_ms);
  // Buttons pressed while the cue played are not seen, as the lesson never polled them.
  mouse_discard_clicks();
  if (done != pid) return -1;
  if (!*hung && raw != 0) report_status(line, raw);
  return status_of(raw);
}

}  // namespace

int run_command(const char* line) {
  bool hung = false;
  const int limit_ms = cue_limit_ms(command_words(line));
  int status = run_player(line, limit_ms, &hung);
  if (hung) {
    static bool told = false;
    if (!told)
      std::fprintf(stderr,
                   "lettrino: the sound cue \"%s\" did not end within %.1f s and was stopped; from now on a "
                   "cue is stopped soon after its sound's own length\n",
                   line, limit_ms / 1000.0);
    told = true;
    note_cue_hung();
  }
  return status;
}

int run_command_within(const char* line, int limit_ms) {
  bool hung = false;
  return run_player(line, limit_ms, &hung);
}

pid_t running_command_group() {
  return running_group;
}

void stop_running_command() {
  pid_t group = running_group;
  if (group <= 0) return;
  stop_group(group);
  // Its leader stays for the runner to reap.
  stop_player_leftovers(group, leftovers_limit_ms);
}

bool command_runner_ending() {
  return ending_now;
}

void kill_running_command_now() {
  ending_now = true;
  // A player being started on another thread is recorded within moments.
  for (int i = 0; starting && i < 1000; ++i) {
    struct timespec t = {0, 100000};
    nanosleep(&t, nullptr);
  }
  pid_t group = running_group;
  // Between a cue's end and its leftovers' sweep there is no group, but there may be
  // leftovers: they are looked for whatever the state.
  if (group <= 0) {
    stop_player_leftovers(0, leftovers_limit_ms);
    return;
  }
  kill(-group, SIGKILL);
  // SIGKILL is only queued by kill(): the player dies when it is next scheduled, which on a
  // busy machine can be after this program has ended. Waiting (a bounded second) for the
  // leader to end, with calls that are safe in a signal handler, means that no player is
  // seen running once the program is gone.
  for (int i = 0; i < 1000; ++i) {
    pid_t done = waitpid(group, nullptr, WNOHANG);
    if (done == group || (done < 0 && errno == ECHILD)) break;
    struct timespec t = {0, 1000000};
    nanosleep(&t, nullptr);
  }
  stop_player_leftovers(0, leftovers_limit_ms);
}
