#include "platform/core/signals.h"

#include <unistd.h>

#include "platform/core/command_runner.h"

namespace {

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

void on_ending_signal(int) {
  kill_running_command_now();
  _exit(1);
}

}  // namespace

void end_signal_set(sigset_t* set) {
  sigemptyset(set);
  for (int sig : ending_signals) sigaddset(set, sig);
}

void install_end_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_ending_signal;
  // One handler at a time: a second signal waits until the first has ended the program.
  end_signal_set(&action.sa_mask);
  for (int sig : ending_signals) {
    // A signal ignored from the start (nohup, a background job of a script) stays ignored.
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}
