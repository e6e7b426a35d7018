// What the window needs of an X server that SDL does not offer: whether a window manager
// runs, the full-screen state asked of it, and the screen's size as it changes. Every call
// does nothing (or answers "don't know") when the window is not on X11.
#pragma once
#include <SDL.h>

// True when the window is on an X server.
bool x11_in_use(SDL_Window* window);
// True when a window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK,
// its check window naming itself); false on a bare X server.
bool x11_window_manager_running(SDL_Window* window);
// Asks the window manager for full screen or its end (_NET_WM_STATE_FULLSCREEN): before the
// window is first shown as its state at mapping, afterwards as a request.
void x11_ask_fullscreen(SDL_Window* window, bool on);
// Bits a pixel of the window's screen (its default visual), or 0 off X11.
int x11_screen_depth(SDL_Window* window);
// Size of the whole screen (the root window) now: SDL keeps the size it found at start.
bool x11_screen_size(SDL_Window* window, int* width, int* height);
// Has the X server report the root window's size changes: they come as SDL_SYSWMEVENT,
// which x11_screen_resized recognises.
void x11_watch_screen_size(SDL_Window* window);
bool x11_screen_resized(const SDL_SysWMmsg* message, int* width, int* height);
// Makes an event sent to another client's window that has gone in the meantime (a BadWindow
// answer to XSendEvent) harmless, before SDL's video starts: Xlib's default handler would end
// the program for it. Every other X error still goes to the handler that was there.
void x11_tolerate_gone_windows();
