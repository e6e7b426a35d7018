#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/core/command_runner.h"

void end_program(int status) {
  // A sound still playing (the window was closed mid-cue) must not outlive the program.
  stop_running_command();
  backend_trace("exit %d", status);
  backend_shutdown();
  std::fflush(nullptr);
  std::exit(status);
}
