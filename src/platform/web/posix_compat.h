// Linux calls that the core's player starter (core/command.cpp) uses and Emscripten's C
// library lacks. In a browser that code never runs: the web backend answers every command
// itself (backend_run_command), so these only let it compile. Included into the core's
// files in the web build alone.
#pragma once
#include <errno.h>
#include <spawn.h>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open (-1)
#endif

inline long syscall(long, ...) {
  errno = ENOSYS;
  return -1;
}

inline int posix_spawn_file_actions_addclosefrom_np(posix_spawn_file_actions_t*, int) {
  return ENOSYS;
}
