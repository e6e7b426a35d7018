// The window backend's side of backend.h: SDL events at every wait point, the picture shown
// at most once a display frame, and short sleeps when nothing is happening.
#include "platform/core/backend.h"

#include <SDL.h>

#include "platform/core/key_queue.h"
#include "platform/core/terminal.h"
#include "platform/sdl/events.h"
#include "platform/sdl/window.h"

namespace {
// Presents are paced here: SDL under Xvfb reports no refresh rate and the window surface
// has no vsync, so a frame is shown at most every 16 ms (about 60 per second).
constexpr Uint64 frame_interval_ms = 16;
// How long a poll that found nothing sleeps. Any host event ends the sleep at once, so the
// length costs no responsiveness; it only bounds how often an idle main loop spins.
constexpr Uint64 idle_wait_ms = 1;
// How long a key wait sleeps between pumps when nothing is to be shown.
constexpr Uint64 key_wait_ms = 50;

Uint64 last_show_ms;  // when the picture was last pushed to the screen

Uint64 ms_until_due() {
  Uint64 now = SDL_GetTicks64();
  Uint64 due = last_show_ms + frame_interval_ms;
  return now >= due ? 0 : due - now;
}

void show_now() {
  window_show();
  last_show_ms = SDL_GetTicks64();
}

// Shows the picture if it is out of date and a frame is due; true when it showed.
bool show_if_due() {
  if (!window_has_news() || ms_until_due() > 0) return false;
  show_now();
  return true;
}

// Sleeps until a host event arrives or `limit` ms pass, but never past the moment an
// out-of-date picture is due.
void wait_for_event(Uint64 limit) {
  if (window_has_news()) {
    Uint64 until_due = ms_until_due();
    if (until_due < limit) limit = until_due;
  }
  if (limit > 0) SDL_WaitEventTimeout(nullptr, int(limit));
}
}  // namespace

bool backend_open(char* reason, size_t reason_size) {
  return window_open(reason, reason_size);
}

void backend_close() {
  window_close();
}

void backend_pump() {
  if (!window_is_open()) return;
  pump_events();
  show_if_due();
}

void backend_idle() {
  if (!window_is_open()) return;
  wait_for_event(idle_wait_ms);
  backend_pump();
}

void backend_present() {
  if (!window_is_open()) return;
  pump_events();
  if (window_has_news()) show_now();
}

void backend_mouse_poll() {
  if (!window_is_open()) return;
  bool busy = pump_events();
  busy = show_if_due() || busy;
  // Nothing happened: the main loop polls without pause, so rest here a moment.
  if (!busy) backend_idle();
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
  window_close();
}

bool backend_run_command(const char*, int*) {
  return false;
}

bool backend_free_memory(uint32_t*) {
  return false;
}
