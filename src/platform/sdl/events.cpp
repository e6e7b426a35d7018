#include "platform/sdl/events.h"

#include <SDL.h>

#include <cstdio>

#include "platform/core/key_queue.h"
#include "platform/core/mouse_driver.h"
#include "platform/process.h"
#include "platform/sdl/bench_hooks.h"
#include "platform/sdl/drops.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/window.h"
#include "platform/sdl/x11_screen.h"

namespace {
// A window point as a picture pixel. Points outside the window (reported while a button is
// held and the pointer wanders off) are dropped: the driver keeps the last inside position.
void feed_position(int x, int y) {
  view_geometry view = window_view();
  if (x < 0 || y < 0 || x >= view.window_width || y >= view.window_height) return;
  mouse_feed_position(picture_column(view, x), picture_row(view, y));
}

void feed_button(const SDL_MouseButtonEvent& event) {
  feed_position(event.x, event.y);
  int bit = -1;
  if (event.button == SDL_BUTTON_LEFT) bit = 0;
  if (event.button == SDL_BUTTON_RIGHT) bit = 1;
  if (event.button == SDL_BUTTON_MIDDLE) bit = 2;
  if (bit >= 0) mouse_feed_button(bit, event.state == SDL_PRESSED);
}

void feed_key(const SDL_KeyboardEvent& event) {
  SDL_Scancode scancode = event.keysym.scancode;
  bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (event.keysym.mod & KMOD_ALT)) {
    if (!event.repeat) window_toggle_fullscreen();  // no key for the program
    return;
  }
  // Held keys repeat as on the PC: every repeat is one more key.
  uint8_t bytes[2];
  int count = translate_key(scancode, event.keysym.mod, bytes);
  for (int i = 0; i < count; ++i) key_queue_push(bytes[i]);
}

// Handles one event; says whether it was pointer motion, something else the program reads
// or shows, or nothing of that kind (0).
int handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      end_program(1);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) end_program(1);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
        window_invalidate();
      }
      return pumped_other;
    case SDL_KEYDOWN:
      feed_key(event.key);
      return pumped_other;
    case SDL_MOUSEMOTION:
      feed_position(event.motion.x, event.motion.y);
      return pumped_motion;
    case SDL_MOUSEBUTTONDOWN:
      if (bench_events_enabled()) {
        // How long the press waited in SDL's queue before this pump took it, in ms.
        char detail[64];
        std::snprintf(detail, sizeof detail, "button=%d queued_ms=%u", event.button.button,
                      unsigned(SDL_GetTicks() - event.button.timestamp));
        bench_note("press", detail);
      }
      feed_button(event.button);
      return pumped_other;
    case SDL_MOUSEBUTTONUP:
      feed_button(event.button);
      return pumped_other;
    case SDL_DROPFILE:
      drop_received(event.drop.file);
      SDL_free(event.drop.file);  // SDL hands the name over to the one who takes the event
      return pumped_other;
    case SDL_SYSWMEVENT: {
      // One comes for every X event; only the root window's new size matters here.
      int width, height;
      if (!x11_screen_resized(event.syswm.msg, &width, &height)) return 0;
      window_screen_resized(width, height);
      return pumped_other;
    }
    case SDL_USEREVENT:
      return pumped_other;  // a player has ended
    default:
      return 0;  // text input, key releases, wheel: nothing the program reads
  }
}
}  // namespace

int pump_events() {
  if (!window_is_open()) return 0;
  int found = 0;
  // One pump of the host's queue, then SDL's own queue emptied: SDL_PollEvent would pump the
  // host again for every event.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    found |= handle(event);
  }
  return found;
}
