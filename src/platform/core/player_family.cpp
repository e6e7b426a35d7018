#include "platform/core/player_family.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// stop_player_leftovers runs in signal handlers too, so all it reaches uses only system
// calls: no allocation, no stdio, no directory streams.
namespace {

constexpr int most_children = 256;  // read in one round; more simply wait for the next round
constexpr int most_foreign = 32;    // children the program had before its first player
pid_t foreign[most_foreign];        // those children, never touched here
int foreign_count;
bool adopted;  // adopt_player_orphans has run

long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void pause_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Appends the pids written in decimal in `text` (separated by anything else) to `out`.
// `partial` carries a number cut at the end of one read into the next.
void parse_pids(const char* text, ssize_t length, long* partial, pid_t* out, int* count) {
  for (ssize_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (*partial < 0) *partial = 0;
      if (*partial < (1L << 30)) *partial = *partial * 10 + (c - '0');
    } else if (*partial >= 0) {
      if (*count < most_children) out[(*count)++] = pid_t(*partial);
      *partial = -1;
    }
  }
}

// "/proc/self/task/" + "123" + "/children", cut to fit.
void join_path(char* out, size_t size, const char* head, const char* middle, const char* tail) {
  size_t n = 0;
  for (const char* part : {head, middle, tail})
    for (const char* p = part; *p && n + 1 < size; ++p) out[n++] = *p;
  out[n] = '\0';
}

// A directory's next entries, as the kernel's linux_dirent64 records.
long read_entries(int dir, char* into, size_t size) {
#ifdef __EMSCRIPTEN__
  // The web build compiles this file but never starts a process.
  (void)dir, (void)into, (void)size;
  return 0;
#else
  return syscall(SYS_getdents64, dir, into, size);
#endif
}

// Calls `each` with the name of every entry of `folder` that is a number (a pid or a tid).
template <typename Each>
void for_each_numbered(const char* folder, Each each) {
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  struct entry {  // the kernel's linux_dirent64
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
  };
  alignas(8) char entries[4096];
  long n;
  while ((n = read_entries(dir, entries, sizeof entries)) > 0) {
    for (long at = 0; at < n;) {
      const entry* e = reinterpret_cast<const entry*>(entries + at);
      at += e->reclen;
      if (e->name[0] >= '0' && e->name[0] <= '9') each(e->name);
    }
  }
  close(dir);
}

// The children of every thread of the program, from /proc/self/task/TID/children (a child
// belongs to the thread that started it; an orphan comes to the main thread).
int list_children(pid_t* out) {
  int count = 0;
  for_each_numbered("/proc/self/task", [&](const char* tid) {
    char path[64];
    join_path(path, sizeof path, "/proc/self/task/", tid, "/children");
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    char text[512];
    long partial = -1;
    ssize_t got;
    while ((got = read(file, text, sizeof text)) > 0) parse_pids(text, got, &partial, out, &count);
    parse_pids(" ", 1, &partial, out, &count);
    close(file);
  });
  return count;
}

// Without /proc/self/task/TID/children (a kernel built without it): every process whose
// parent is this one, from /proc/PID/stat.
int scan_children(pid_t* out) {
  int count = 0;
  const pid_t self = getpid();
  for_each_numbered("/proc", [&](const char* pid) {
    char path[64];
    join_path(path, sizeof path, "/proc/", pid, "/stat");
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return;
    char text[512];
    ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return;
    text[got] = '\0';
    // "PID (NAME) STATE PPID ...": the name may hold anything, so read after its last ')'.
    ssize_t paren = got - 1;
    while (paren >= 0 && text[paren] != ')') --paren;
    if (paren < 0 || paren + 4 >= got) return;
    long parent = 0;
    for (const char* p = text + paren + 4; *p >= '0' && *p <= '9'; ++p) parent = parent * 10 + (*p - '0');
    if (parent != self) return;
    long partial = -1;
    parse_pids(pid, ssize_t(__builtin_strlen(pid)), &partial, out, &count);
    parse_pids(" ", 1, &partial, out, &count);
  });
  return count;
}

bool use_children_file;  // decided once, by adopt_player_orphans

int children(pid_t* out) {
  return use_children_file ? list_children(out) : scan_children(out);
}

bool is_foreign(pid_t pid) {
  for (int i = 0; i < foreign_count; ++i)
    if (foreign[i] == pid) return true;
  return false;
}

}  // namespace

void adopt_player_orphans() {
  if (adopted) return;
  adopted = true;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/children", int(getpid()));
  use_children_file = access(path, R_OK) == 0;
  pid_t now[most_children];
  int count = children(now);
  for (int i = 0; i < count && foreign_count < most_foreign; ++i) foreign[foreign_count++] = now[i];
#ifndef __EMSCRIPTEN__  // no processes in a browser
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

void stop_player_leftovers(pid_t keep, int limit_ms) {
  if (!adopted) return;  // no player has run
  const long deadline = now_ms() + limit_ms;
  pid_t found[most_children];
  for (;;) {
    int count = children(found);
    int left = 0;
    for (int i = 0; i < count; ++i) {
      pid_t pid = found[i];
      if (pid <= 0 || pid == keep || is_foreign(pid)) continue;
      found[left++] = pid;
      // A child that leads a group of its own (setsid does that) takes the group with it.
      // While the child is not reaped nobody else can own that group's id.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
    if (left == 0) return;
    // Reaped only once dead: by then its own children have come here, for the next round.
    for (int i = 0; i < left; ++i) {
      for (;;) {
        pid_t done = waitpid(found[i], nullptr, WNOHANG);
        if (done == found[i] || (done < 0 && errno != EINTR)) break;
        if (now_ms() >= deadline) return;
        pause_ms(1);
      }
    }
    if (now_ms() >= deadline) return;
  }
}
