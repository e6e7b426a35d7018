// The one SDL window that shows the screen: opening and closing it, full screen (asked of
// the window manager, or made by itself on a bare X server), the toggle, and pushing the
// picture to it. The window is made hidden and shown with its first picture. It starts
// full screen unless LETTRINO_WINDOW=1 (the launcher's --window option) asks for a window.
// Uses SDL's window surface directly (no renderer, no GL): the picture is scaled into it by
// view.cpp, and a pointer move repaints only the pointer's old and new squares.
#pragma once
#include <cstddef>

#include "platform/sdl/view.h"

bool window_open(char* reason, size_t reason_size);  // false with SDL's reason
void window_close();                                 // also ends SDL: back to text mode
bool window_is_open();

void window_toggle_fullscreen();  // Alt+Enter: full screen on the desktop <-> a window
void window_invalidate();         // the window lost its contents: repaint all at the next show
void window_screen_resized(int width, int height);  // the whole screen changed size

// True when the shown picture is out of date: the frame store changed, the pointer moved,
// changed shape or visibility, or the window needs repainting.
bool window_has_news();
void window_show();  // paints what is out of date and pushes it to the screen

view_geometry window_view();  // where the picture sits in the window now, in window pixels
