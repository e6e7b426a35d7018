// The window backend's side of backend.h: SDL events at every wait point, the picture shown
// at most once a display frame, and sleeps when nothing is happening. Pointer motion alone
// wakes the program at most once a display frame, however fast the mouse reports: after a
// pump that found only motion, the next wait sleeps out the frame before it listens again,
// and what came meanwhile is handled, and shown, in one go.
#include "platform/core/backend.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/core/command_runner.h"
#include "platform/core/key_queue.h"
#include "platform/core/signals.h"
#include "platform/core/terminal.h"
#include "platform/sdl/events.h"
#include "platform/sdl/window.h"

namespace {
// Presents are paced here: SDL under Xvfb reports no refresh rate and the window surface
// has no vsync, so a frame is shown at most every 16 ms (about 60 per second).
constexpr Uint64 frame_interval_ms = 16;
// How long a mouse poll that found nothing sleeps. Only the board's main loop polls the
// mouse, and any host event (a press, a key, the window manager's ping or close) ends the
// sleep at once (pointer motion within a frame), while a press released during the sleep is
// kept by the driver's tap latch: the length costs no responsiveness, so the idle board
// wakes about once a second. A poll never sleeps while a key waits in the queue: the main
// loop reads one a pass, so keys typed during a lesson are all read at once afterwards.
constexpr Uint64 poll_wait_ms = 1000;
// SDL is pumped at most once in this time: the main loop asks for keys and then for the
// mouse straight after, and one pump serves both.
constexpr Uint64 pump_interval_us = 1000;
// How long a key wait sleeps between pumps when nothing is to be shown: any host event,
// a key among them, ends it at once.
constexpr Uint64 key_wait_ms = 1000;

Uint64 last_show_ms;    // when the picture was last pushed to the screen
Uint64 last_pump_us;    // when SDL's events were last pumped
bool unpolled_events;   // a pump found events since the last mouse poll (a key test's pump, say)
Uint64 last_motion_ms;  // when a pump last found pointer motion and nothing else

Uint64 now_us() {
  return SDL_GetPerformanceCounter() * 1000000 / SDL_GetPerformanceFrequency();
}

// Pumps SDL unless it was pumped a moment ago; true when there were events.
bool pump_if_stale() {
  Uint64 now = now_us();
  if (now - last_pump_us < pump_interval_us) return false;
  last_pump_us = now;
  int found = pump_events();
  // Motion alone can wait for the next frame; anything else is answered at once.
  if (found == pumped_motion) last_motion_ms = now / 1000;
  if (found & pumped_other) last_motion_ms = 0;
  unpolled_events = unpolled_events || found != 0;
  return found != 0;
}

Uint64 ms_until_due() {
  Uint64 now = now_us() / 1000;
  Uint64 due = last_show_ms + frame_interval_ms;
  return now >= due ? 0 : due - now;
}

void show_now() {
  window_show();
  last_show_ms = now_us() / 1000;
}

// Shows the picture if it is out of date and a frame is due; true when it showed.
bool show_if_due() {
  if (!window_has_news() || ms_until_due() > 0) return false;
  show_now();
  return true;
}

// Sleeps until a host event arrives or `limit` ms pass, but never past the moment an
// out-of-date picture is due. Within a frame of a pump that found only pointer motion it
// sleeps without listening (a press then waits at most that frame).
void wait_for_event(Uint64 limit) {
  if (window_has_news()) {
    Uint64 until_due = ms_until_due();
    if (until_due < limit) limit = until_due;
  }
  // The pointer is moving: sleep to the next frame (the next show, or a frame after the
  // motion when nothing is to be shown), and take what came meanwhile in one pump then.
  Uint64 now = now_us() / 1000;
  if (last_motion_ms != 0 && now < last_motion_ms + frame_interval_ms) {
    Uint64 next_frame = last_show_ms + frame_interval_ms;
    if (next_frame <= now) next_frame = last_motion_ms + frame_interval_ms;
    Uint64 quiet = next_frame - now;
    SDL_Delay(Uint32(quiet < limit ? quiet : limit));
    last_pump_us = 0;
    return;
  }
  if (limit > 0 && SDL_WaitEventTimeout(nullptr, int(limit)) == 0) {
    last_pump_us = now_us();  // the wait pumped SDL itself and found nothing
    return;
  }
  last_pump_us = 0;  // woken by an event, or no time to wait: pump at the next chance
}
}  // namespace

bool backend_open(char* reason, size_t reason_size) {
  // Ours, before SDL starts: SDL's would swallow SIGTERM and SIGINT while the display hangs.
  install_end_signal_handlers();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return window_open(reason, reason_size);
}

void backend_close() {
  window_close();
}

void backend_pump() {
  if (!window_is_open()) return;
  pump_if_stale();
  show_if_due();
}

namespace {
// While a command runs, a thread blocks in poll() on the player's pidfd and, when it becomes
// readable, pushes an event that ends the window's event wait. The program thus sleeps
// until the player ends, an input event comes, or a frame is due; no clock ticks.
// Never destroyed at exit: exit() from Xlib (display lost) may come while it runs, and a
// running std::thread destroyed would abort the program.
std::thread* command_waiter = nullptr;
int waiter_cancel = -1;  // an eventfd that tells the thread to end
std::atomic<bool> waiter_saw_end;

// False when no thread can be had; the caller then checks the fd itself.
bool start_command_waiter(int fd) {
  waiter_saw_end = false;
  waiter_cancel = eventfd(0, EFD_CLOEXEC);
  if (waiter_cancel < 0) return false;
  int cancel = waiter_cancel;
  try {
    command_waiter = new std::thread([fd, cancel] {
      struct pollfd fds[2] = {{fd, POLLIN, 0}, {cancel, POLLIN, 0}};
      int n;
      while ((n = poll(fds, 2, -1)) < 0 && errno == EINTR) {
      }
      // The player ended because the program is ending (the exit hook killed it): the
      // display may be gone, and waking SDL would meet that on this thread.
      if (n > 0 && fds[0].revents != 0 && fds[1].revents == 0 && !command_runner_ending()) {
        waiter_saw_end = true;
        SDL_Event wake = {};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
      }
    });
  } catch (const std::system_error&) {
    close(waiter_cancel);
    waiter_cancel = -1;
    return false;
  }
  return true;
}

// Ends the thread before the wait returns or SDL shuts down (it may be pushing an event).
void stop_command_waiter() {
  if (!command_waiter) return;
  eventfd_write(waiter_cancel, 1);
  command_waiter->join();
  delete command_waiter;
  command_waiter = nullptr;
  close(waiter_cancel);
  waiter_cancel = -1;
}

bool fd_ready(int fd, int limit_ms) {
  if (fd < 0) {
    SDL_Delay(Uint32(limit_ms));
    return false;
  }
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, limit_ms) > 0;
}
}  // namespace

bool backend_wait_command(int fd, int limit_ms) {
  if (!window_is_open() || fd < 0 || !start_command_waiter(fd)) {
    // No window to serve, or no thread to watch the player: the fd is checked here, at
    // most 50 times a second while a window waits.
    bool ready = fd_ready(fd, window_is_open() && limit_ms > 20 ? 20 : limit_ms);
    backend_pump();
    return ready;
  }
  Uint64 end = now_us() / 1000 + Uint64(limit_ms);
  while (!waiter_saw_end) {
    Uint64 now = now_us() / 1000;
    if (now >= end) break;
    wait_for_event(end - now);
    backend_pump();  // may end the program (window closed), which stops the player first
  }
  bool ended = waiter_saw_end;
  stop_command_waiter();
  return ended;
}

void backend_present() {
  if (!window_is_open()) return;
  pump_if_stale();
  if (window_has_news()) show_now();
}

void backend_mouse_poll() {
  if (!window_is_open()) return;
  // Events that the key test's pump just handled count too: a press it fed to the driver is
  // read by this poll at once, not after a rest.
  bool busy = pump_if_stale() || unpolled_events || !key_queue_empty();
  unpolled_events = false;
  busy = show_if_due() || busy;
  // Nothing happened: the main loop polls without pause, so rest until an event comes.
  if (!busy) {
    wait_for_event(poll_wait_ms);
    backend_pump();
  }
}

void backend_wait_key() {
  if (!window_is_open()) return;
  backend_pump();
  if (key_queue_empty()) {
    wait_for_event(key_wait_ms);
    backend_pump();
  }
}

bool backend_text_key(int* byte) {
  return terminal_read_key(byte);
}

void backend_trace(const char*, ...) {}

void backend_shutdown() {
  stop_command_waiter();
  window_close();
}

bool backend_run_command(const char*, int*) {
  return false;
}

bool backend_free_memory(uint32_t*) {
  return false;
}
