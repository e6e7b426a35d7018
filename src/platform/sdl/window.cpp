#include "platform/sdl/window.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/frame.h"

namespace {
SDL_Window* window;          // nullptr while the screen is in text mode
SDL_Surface* shown_surface;  // the window surface last painted; a new one must be painted whole
SDL_Surface* shadow;         // a 32-bit copy for window surfaces of other depths, else nullptr
bool repaint_all = true;     // the window lost its contents (exposed, resized, toggled)
pointer_look shown_pointer;  // the pointer as it is on the screen now
bool first_frame_reported;   // the start-up benchmark's figure was printed
uint8_t shown_store[screen_height][screen_width];  // the frame store as the screen shows it now
uint8_t shown_palette[16];                         // the palette it was shown in
double create_ms;  // how long SDL took to make the window, for the same report

constexpr Uint32 window_flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE;

// The size the window takes when Alt+Enter leaves full screen: the largest of 1x and 2x
// the picture that fits the desktop.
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

// For bench/startup_bench.sh: with LETTRINO_BENCH_FIRST_FRAME set, the time from the start
// of the process to the first picture on the screen goes to standard error. A value that is
// a launch time (nanoseconds since the epoch, from `date +%s%N`) is measured from exactly;
// any other value from the process start time in /proc (10 ms steps).
void report_first_frame() {
  first_frame_reported = true;
  const char* value = std::getenv("LETTRINO_BENCH_FIRST_FRAME");
  if (value == nullptr || *value == '\0') return;
  double elapsed_ms = -1;
  long long launched_ns = std::atoll(value);
  if (launched_ns > 1000000000000000LL) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    elapsed_ms = ((long long)now.tv_sec * 1000000000LL + now.tv_nsec - launched_ns) / 1e6;
  } else if (FILE* stat = std::fopen("/proc/self/stat", "r")) {
    // Field 22 is the start time in clock ticks since boot; the name in field 2 may hold
    // spaces, so fields are counted from its closing parenthesis.
    char text[1024];
    size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[n] = '\0';
    const char* p = std::strrchr(text, ')');
    unsigned long long start_ticks = 0;
    if (p != nullptr &&
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start_ticks) == 1) {
      timespec now;
      clock_gettime(CLOCK_BOOTTIME, &now);
      double start_s = double(start_ticks) / double(sysconf(_SC_CLK_TCK));
      elapsed_ms = (now.tv_sec + now.tv_nsec / 1e9 - start_s) * 1000.0;
    }
  }
  // Without a window manager SDL waits about 100 ms for one to confirm the full screen:
  // the window's share says how much of the figure that is.
  std::fprintf(stderr, "lettrino: first frame %.1f ms after start (making the window took %.1f ms)\n",
               elapsed_ms, create_ms);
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

long long clock_ns(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void fail(char* reason, size_t reason_size, const char* what) {
  std::snprintf(reason, reason_size, "%s (SDL: %s)", what, SDL_GetError());
}
}  // namespace

bool bench_events_enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("LETTRINO_BENCH_EVENTS");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
  return enabled;
}

void bench_note(const char* what, const char* detail) {
  if (!bench_events_enabled()) return;
  std::fprintf(stderr, "lettrino-bench: %s %lld %lld %s\n", what, clock_ns(CLOCK_REALTIME),
               clock_ns(CLOCK_MONOTONIC), detail);
}

bool window_open(char* reason, size_t reason_size) {
  if (window != nullptr) return true;
  // The window surface on the plain framebuffer path: no GL library is loaded, which keeps
  // the process near 12 MiB instead of about 100 MiB; 640 x 480 needs no GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  choose_visible_drivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool none_set = (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
    fail(reason, reason_size,
         none_set ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set" : "no display");
    return false;
  }
  // Made at the desktop's own size and place as well as full screen: without a window
  // manager (a bare X server such as Xvfb) nobody acts on the full-screen request, and the
  // window must cover the screen by itself.
  SDL_Rect desktop = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * screen_width, 2 * screen_height};
  SDL_GetDisplayBounds(0, &desktop);
  Uint64 before = SDL_GetPerformanceCounter();
  window = SDL_CreateWindow("Lettrino", desktop.x, desktop.y, desktop.w, desktop.h, window_flags);
  create_ms = double(SDL_GetPerformanceCounter() - before) * 1000.0 / double(SDL_GetPerformanceFrequency());
  if (window == nullptr) {
    fail(reason, reason_size, "the window could not be made");
    SDL_Quit();
    return false;
  }
  if (SDL_GetWindowSurface(window) == nullptr) {
    fail(reason, reason_size, "the window's picture could not be made");
    window_close();
    return false;
  }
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
  if (window == nullptr) return;
  bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (full) {
    SDL_SetWindowFullscreen(window, 0);
    int width, height;
    windowed_size(&width, &height);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    // Cover the desktop first, for a screen without a window manager (see window_open).
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop) == 0) {
      SDL_SetWindowPosition(window, desktop.x, desktop.y);
      SDL_SetWindowSize(window, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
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
  if (surface != shown_surface) {
    // A new surface (first show, resize, toggle): nothing of the old picture is on it.
    shown_surface = surface;
    repaint_all = true;
    if (shadow != nullptr) SDL_FreeSurface(shadow);
    shadow = nullptr;
    if (surface->format->BytesPerPixel != 4) {
      shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (shadow == nullptr) return;
    }
  }
  SDL_Surface* target = shadow != nullptr ? shadow : surface;

  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    rgb_colour c = index_rgb(uint8_t(i));
    colours[i] = SDL_MapRGB(target->format, c.r, c.g, c.b);
  }
  uint32_t border = SDL_MapRGB(target->format, 0, 0, 0);
  view_geometry view = fit_picture(surface->w, surface->h);
  pointer_look look = current_pointer();

  // The whole window when its contents are gone or the colours changed; otherwise the part
  // of the picture the program drew in and the squares the pointer left and entered.
  SDL_Rect rects[3];
  int count = 0;
  bool whole = repaint_all || std::memcmp(shown_palette, frame_palette, sizeof shown_palette) != 0;
  bool drawn = whole;
  if (whole) {
    rects[count++] = {0, 0, surface->w, surface->h};
  } else {
    auto add = [&](int left, int top, int right, int bottom) {
      if (right <= left || bottom <= top) return;
      window_rect r = window_rect_of(view, left, top, right, bottom);
      if (r.width > 0 && r.height > 0) rects[count++] = {r.x, r.y, r.width, r.height};
    };
    if (frame_changed) {
      int left, top, right, bottom;
      changed_area(frame_store, shown_store, &left, &top, &right, &bottom);
      drawn = right > left;
      add(left, top, right, bottom);
    }
    const pointer_look* looks[2] = {&shown_pointer, &look};
    for (const pointer_look* l : looks) {
      int left, top, right, bottom;
      pointer_area(*l, &left, &top, &right, &bottom);
      add(left, top, right, bottom);
    }
  }

  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int i = 0; i < count; ++i) {
    window_rect area = {rects[i].x, rects[i].y, rects[i].w, rects[i].h};
    paint_view(static_cast<uint32_t*>(target->pixels), target->pitch, view, area, look, colours, border);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (shadow != nullptr) {
    for (int i = 0; i < count; ++i) {
      SDL_Rect r = rects[i];
      SDL_BlitSurface(shadow, &rects[i], surface, &r);
    }
  }

  if (whole) {
    SDL_UpdateWindowSurface(window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
  }
  // Noted after the push returns: SDL's X11 path has synced with the server by then, so the
  // pixels are on the screen. "frame" is new content, "pointer" only the pointer's squares.
  if (count > 0) bench_note(drawn ? "frame" : "pointer", "");
  if (drawn) {
    std::memcpy(shown_store, frame_store, sizeof shown_store);
    std::memcpy(shown_palette, frame_palette, sizeof shown_palette);
  }
  frame_changed = false;
  repaint_all = false;
  shown_pointer = look;
  if (!first_frame_reported) report_first_frame();
}
