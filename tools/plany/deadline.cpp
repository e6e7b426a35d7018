// The player's two deadlines, counted from its start (SDL's player counts again once SDL is
// loaded). A sound server that stops answering
// (stopped with SIGSTOP, say, in the middle of a cue) must never hold the program that waits
// for us: the players give up by themselves at the soft deadline, and whatever still holds
// the player at the hard one (a library call that waits for the server) ends the process
// there, from a timer signal.
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

#include "plany.h"

namespace {

timespec start;             // when main began
double soft_seconds = 1e9;  // since start: the players stop waiting
char late_message[512];     // written by the signal handler, so made in advance
size_t late_length = 0;
int late_stderr = -1;  // stderr as it was at the start: SDL's player holds it back while it opens the device

double since_start() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

void on_late(int) {
  ssize_t ignored = write(late_stderr >= 0 ? late_stderr : STDERR_FILENO, late_message, late_length);
  (void)ignored;
  _exit(kNoAudio);
}

}  // namespace

void start_clock() {
  clock_gettime(CLOCK_MONOTONIC, &start);
}

void arm_deadlines(const char* name, double sound_seconds) {
  itimerval timer{};
  setitimer(ITIMER_REAL, &timer, nullptr);  // armed again below, once the message is made
  soft_seconds = sound_seconds + kSoftLateSeconds;
  const int n = std::snprintf(late_message, sizeof late_message,
                              "plany: %s: the sound server or the device stopped answering\n", name);
  late_length = n < 0                                          ? 0
                : static_cast<size_t>(n) < sizeof late_message ? static_cast<size_t>(n)
                                                               : sizeof late_message - 1;
  if (late_stderr < 0) late_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  struct sigaction action {};
  action.sa_handler = on_late;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  const double left = sound_seconds + kHardLateSeconds - since_start();
  timer.it_value.tv_sec = left > 0 ? static_cast<time_t>(left) : 0;
  timer.it_value.tv_usec =
      left > 0 ? static_cast<suseconds_t>((left - static_cast<double>(timer.it_value.tv_sec)) * 1e6) : 1;
  if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0) timer.it_value.tv_usec = 1;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

double seconds_left() {
  const double left = soft_seconds - since_start();
  return left > 0 ? left : 0;
}
