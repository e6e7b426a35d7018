#include "platform/sdl/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/frame.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/bench_hooks.h"
#include "platform/sdl/x11_screen.h"

namespace {
SDL_Window* window;          // nullptr while the screen is in text mode
bool revealed;               // shown on the screen: the window is made hidden until its first picture
bool full;                   // covers the whole screen (asked of the window manager, or by itself)
bool managed;                // a window manager runs: full screen is asked of it
SDL_Surface* shown_surface;  // the window surface last painted; a new one must be painted whole
SDL_Surface* shadow;         // a 32-bit copy for window surfaces of other depths, else nullptr
bool repaint_all = true;     // the window lost its contents (exposed, resized, toggled)
pointer_look shown_pointer;  // the pointer as it is on the screen now
uint8_t shown_store[screen_height][screen_width];  // the frame store as the screen shows it now
uint8_t shown_palette[16];                         // the palette it was shown in

// LETTRINO_WINDOW=1 starts the program in a window instead of full screen (the launcher's
// --window option sets it); Alt+Enter switches either way as usual.
bool start_in_window() {
  const char* value = std::getenv("LETTRINO_WINDOW");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The whole screen now. SDL keeps the size it found at start; on X11 the root window says.
SDL_Rect screen_bounds() {
  SDL_Rect bounds = {0, 0, 2 * screen_width, 2 * screen_height};
  int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
  int width, height;
  if (x11_screen_size(window, &width, &height)) {
    bounds.w = width;
    bounds.h = height;
  }
  return bounds;
}

// The size of the window when not full screen: the largest of 1x and 2x the picture that
// fits the desktop.
void windowed_size(int* width, int* height) {
  int scale = 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
      (usable.w < 2 * screen_width || usable.h < 2 * screen_height)) {
    scale = 1;
  }
  *width = scale * screen_width;
  *height = scale * screen_height;
}

// SDL falls back on its invisible "offscreen" and "dummy" drivers when no display can be
// reached, and the program would then wait for keys nobody can see to press. Unless the
// user names a driver, only drivers that show something are tried.
void choose_visible_drivers() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return;
  char list[256] = "";
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
        std::strcmp(name, "evdev") == 0) {
      continue;
    }
    if (list[0] != '\0') std::strncat(list, ",", sizeof list - std::strlen(list) - 1);
    std::strncat(list, name, sizeof list - std::strlen(list) - 1);
  }
  if (list[0] != '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, list);
}

// Xlib's input method parses the locale's whole compose table (thousands of lines) when SDL
// opens it, about 10 ms of the start-up. The program reads keys by scancode and never takes
// text, so no compose sequence can reach it: unless the user names a compose file, an empty
// one is named while SDL starts and the window is made, and the variable is removed again so
// that the players started later see the environment as it was.
bool skip_compose_table() {
  const char* named = std::getenv("XCOMPOSEFILE");
  if (named != nullptr) return false;
  return setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
}

void fail(char* reason, size_t reason_size, const char* what) {
  std::snprintf(reason, reason_size, "%s (SDL: %s)", what, SDL_GetError());
}

// True when fewer files may still be opened than reaching a display takes (the connection
// and a few of the window library's own): a limit on open files (ulimit -n), not a missing
// display, is then why it could not be reached. *limit is the limit.
bool too_few_descriptors(long* limit) {
  constexpr int needed = 4;
  int opened[needed];
  int count = 0;
  while (count < needed && (opened[count] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) ++count;
  for (int i = 0; i < count; ++i) close(opened[i]);
  struct rlimit files;
  *limit = getrlimit(RLIMIT_NOFILE, &files) == 0 ? long(files.rlim_cur) : -1;
  return count < needed;
}

void set_icon() {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(app_icon_argb), app_icon_width,
                                         app_icon_height, 32, 4 * app_icon_width, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // a window without its icon still works
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The window's place when not full screen: its windowed size, centred on the screen.
SDL_Rect windowed_place() {
  SDL_Rect screen = screen_bounds(), place;
  windowed_size(&place.w, &place.h);
  place.x = screen.x + (screen.w - place.w) / 2;
  place.y = screen.y + (screen.h - place.h) / 2;
  return place;
}

// Moves and sizes the window, only where that changes something: SDL's X11 path waits up
// to 100 ms for each change to take effect.
void place_window(const SDL_Rect& place) {
  int x, y, w, h;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (w != place.w || h != place.h) SDL_SetWindowSize(window, place.w, place.h);
  if (x != place.x || y != place.y) SDL_SetWindowPosition(window, place.x, place.y);
}

// Full screen is the window manager's to give where one runs. On a bare X server nobody
// would answer the request (SDL waits about 100 ms for an answer), so the window covers the
// screen by its own size and place. Off X11, SDL asks the system as usual.
void set_full(bool on) {
  if (window == nullptr) return;
  if (!x11_in_use(window)) {
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) place_window(windowed_place());
  } else if (managed) {
    x11_ask_fullscreen(window, on);
    if (!on) place_window(windowed_place());
  } else {
    place_window(on ? screen_bounds() : windowed_place());
  }
  full = on;
  repaint_all = true;
}

// A new window surface (first show, resize, toggle): nothing of the old picture is on it.
// Returns the surface to paint into (the 32-bit shadow for other depths), or nullptr.
SDL_Surface* paint_target(SDL_Surface* surface) {
  if (surface != shown_surface) {
    shown_surface = surface;
    repaint_all = true;
    if (shadow != nullptr) SDL_FreeSurface(shadow);
    shadow = nullptr;
    if (surface->format->BytesPerPixel != 4) {
      shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (shadow == nullptr) return nullptr;
    }
  }
  return shadow != nullptr ? shadow : surface;
}

// What must be repainted, in window pixels: the whole window when its contents are gone or
// the colours changed (`*whole`), otherwise the part of the picture the program drew in and
// the squares the pointer left and entered. `*drawn` says whether new content is among them.
int stale_rects(SDL_Surface* surface, const view_geometry& view, const pointer_look& look, SDL_Rect rects[3],
                bool* whole, bool* drawn) {
  int count = 0;
  *whole = repaint_all || std::memcmp(shown_palette, frame_palette, sizeof shown_palette) != 0;
  *drawn = *whole;
  if (*whole) {
    rects[count++] = {0, 0, surface->w, surface->h};
    return count;
  }
  auto add = [&](int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    window_rect r = window_rect_of(view, left, top, right, bottom);
    if (r.width > 0 && r.height > 0) rects[count++] = {r.x, r.y, r.width, r.height};
  };
  if (frame_changed) {
    int left, top, right, bottom;
    changed_area(frame_store, shown_store, &left, &top, &right, &bottom);
    *drawn = right > left;
    add(left, top, right, bottom);
  }
  const pointer_look* looks[2] = {&shown_pointer, &look};
  for (const pointer_look* l : looks) {
    int left, top, right, bottom;
    pointer_area(*l, &left, &top, &right, &bottom);
    add(left, top, right, bottom);
  }
  return count;
}

void paint_rects(SDL_Surface* surface, SDL_Surface* target, const view_geometry& view,
                 const pointer_look& look, const SDL_Rect* rects, int count) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    rgb_colour c = index_rgb(uint8_t(i));
    colours[i] = SDL_MapRGB(target->format, c.r, c.g, c.b);
  }
  uint32_t border = SDL_MapRGB(target->format, 0, 0, 0);
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int i = 0; i < count; ++i) {
    window_rect area = {rects[i].x, rects[i].y, rects[i].w, rects[i].h};
    paint_view(static_cast<uint32_t*>(target->pixels), target->pitch, view, area, look, colours, border);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target != surface) {
    for (int i = 0; i < count; ++i) {
      SDL_Rect r = rects[i];
      SDL_BlitSurface(target, &rects[i], surface, &r);
    }
  }
}
}  // namespace

bool window_open(char* reason, size_t reason_size) {
  if (window != nullptr) return true;
  // The window surface on the plain framebuffer path: no GL library is loaded, which keeps
  // the process near 12 MiB instead of about 100 MiB; 640 x 480 needs no GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  choose_visible_drivers();
  bool compose_skipped = skip_compose_table();
  // Before SDL's video, which keeps the handler it finds and hands it what it does not take.
  x11_tolerate_gone_windows();
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (started) {
    // Made hidden at the size it starts with, and shown with its first picture: nothing
    // appears before the program's own picture.
    SDL_Rect place = start_in_window() ? windowed_place() : screen_bounds();
    window = SDL_CreateWindow("Lettrino", place.x, place.y, place.w, place.h,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  }
  if (compose_skipped) unsetenv("XCOMPOSEFILE");
  if (!started) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool none_set = (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
    long limit = 0;
    if (!none_set && too_few_descriptors(&limit)) {
      char what[160];
      std::snprintf(
          what, sizeof what,
          "the display could not be reached: too few files may be open (the limit, ulimit -n, is %ld)",
          limit);
      fail(reason, reason_size, what);
    } else {
      fail(reason, reason_size,
           none_set ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" : "no display");
    }
    return false;
  }
  if (window == nullptr) {
    fail(reason, reason_size, "the window could not be made");
    SDL_Quit();
    return false;
  }
  // A screen whose pixels SDL cannot paint (8 bits deep, say) would never show the window:
  // the program would play the parade to nobody and wait at the title for a key that no one
  // can give it. Refused here, with the reason.
  if (SDL_GetWindowSurface(window) == nullptr) {
    char what[160];
    int depth = x11_screen_depth(window);
    if (depth > 0) {
      std::snprintf(what, sizeof what,
                    "the window cannot be drawn on this screen of %d bits a pixel; it needs 16, 24 or 32",
                    depth);
    } else {
      std::snprintf(what, sizeof what, "the window cannot be drawn on this display");
    }
    fail(reason, reason_size, what);
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    return false;
  }
  bench_window_made();
  set_icon();
  managed = x11_in_use(window) ? x11_window_manager_running(window) : true;
  x11_watch_screen_size(window);
  revealed = false;
  full = false;
  if (!start_in_window()) set_full(true);
  SDL_ShowCursor(SDL_DISABLE);  // the program's own pointer is drawn instead
  SDL_StopTextInput();          // keys come from scancodes; no input method needed
  shown_surface = nullptr;
  repaint_all = true;
  shown_pointer = {};
  return true;
}

void window_close() {
  if (window == nullptr) return;
  if (shadow != nullptr) SDL_FreeSurface(shadow);
  shadow = nullptr;
  SDL_DestroyWindow(window);
  window = nullptr;
  shown_surface = nullptr;
  SDL_Quit();
}

bool window_is_open() {
  return window != nullptr;
}

void window_toggle_fullscreen() {
  set_full(!full);
}

void window_screen_resized(int width, int height) {
  // A window manager fits its full-screen windows to the new size itself; on a bare X
  // server the window follows by itself, so the letter bar stays on the screen.
  if (window == nullptr || !full || managed) return;
  place_window({0, 0, width, height});
  repaint_all = true;
}

void window_invalidate() {
  repaint_all = true;
}

bool window_has_news() {
  if (window == nullptr) return false;
  return repaint_all || frame_changed || !same_look(shown_pointer, current_pointer());
}

view_geometry window_view() {
  int width = 0, height = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  return fit_picture(width, height);
}

void window_show() {
  if (window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_Surface* target = paint_target(surface);
  if (target == nullptr) return;
  view_geometry view = fit_picture(surface->w, surface->h);
  pointer_look look = current_pointer();
  SDL_Rect rects[3];
  bool whole, drawn;
  int count = stale_rects(surface, view, look, rects, &whole, &drawn);
  paint_rects(surface, target, view, look, rects, count);
  if (!revealed) {
    // Painted before it is mapped, pushed right after: SDL_ShowWindow returns once the
    // window is on the screen, and the picture follows within the push.
    SDL_ShowWindow(window);
    revealed = true;
  }
  if (whole) {
    SDL_UpdateWindowSurface(window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
  }
  // Noted after the push returns: SDL's X11 path has synced with the server by then, so the
  // pixels are on the screen.
  if (count > 0) bench_frame_shown(drawn);
  if (drawn) {
    std::memcpy(shown_store, frame_store, sizeof shown_store);
    std::memcpy(shown_palette, frame_palette, sizeof shown_palette);
  }
  frame_changed = false;
  repaint_all = false;
  shown_pointer = look;
}
