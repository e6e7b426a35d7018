// The one SDL window that shows the screen: opening and closing it, the full-screen toggle,
// and pushing the picture to it. Uses SDL's window surface directly (no renderer, no GL):
// the picture is scaled into it by view.cpp, and a pointer move repaints only the pointer's
// old and new squares.
#pragma once
#include <cstddef>

#include "platform/sdl/view.h"

bool window_open(char* reason, size_t reason_size);  // false with SDL's reason
void window_close();                                 // also ends SDL: back to text mode
bool window_is_open();

void window_toggle_fullscreen();  // Alt+Enter: full screen on the desktop <-> a window
void window_invalidate();         // the window lost its contents: repaint all at the next show

// True when the shown picture is out of date: the frame store changed, the pointer moved,
// changed shape or visibility, or the window needs repainting.
bool window_has_news();
void window_show();  // paints what is out of date and pushes it to the screen

view_geometry window_view();  // where the picture sits in the window now, in window pixels

// For bench/press_to_pixels.sh and bench/parade_overhead.sh: with LETTRINO_BENCH_EVENTS set,
// one line per noted moment goes to standard error, "lettrino-bench: WHAT REALTIME_NS
// MONOTONIC_NS DETAIL", so a script can line them up with its own clock.
bool bench_events_enabled();
void bench_note(const char* what, const char* detail);
