#include "platform/sdl/x11_screen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {
struct x11_window {
  Display* display;
  Window window;
};

bool x11_of(SDL_Window* window, x11_window* out) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  return true;
}

int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

int (*handler_before)(Display*, XErrorEvent*) = nullptr;

// A window that closed between another client's message and our answer to it: nothing of
// ours is lost, so the error is dropped. The rest goes on to the handler that was there.
int tolerate_gone_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return handler_before != nullptr ? handler_before(display, error) : 0;
}

// The window named by a window-valued property, or None. A window that has gone (a window
// manager that died and left its property behind) is an error that must not end the
// program, so errors are caught around the read.
Window window_property(Display* display, Window of, Atom property) {
  XSync(display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_errors);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    found = Window(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}
}  // namespace

bool x11_in_use(SDL_Window* window) {
  x11_window x;
  return x11_of(window, &x);
}

bool x11_window_manager_running(SDL_Window* window) {
  x11_window x;
  if (!x11_of(window, &x)) return false;
  Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;  // nobody ever announced a window manager on this server
  Window child = window_property(x.display, DefaultRootWindow(x.display), check);
  return child != None && window_property(x.display, child, check) == child;
}

void x11_ask_fullscreen(SDL_Window* window, bool on) {
  x11_window x;
  if (!x11_of(window, &x)) return;
  Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) && attributes.map_state == IsUnmapped) {
    // Not mapped yet: the state the window manager finds when it maps the window, so the
    // first thing shown is the full-screen window, never a decorated one.
    if (on) {
      XChangeProperty(x.display, x.window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&fullscreen), 1);
    } else {
      XDeleteProperty(x.display, x.window, state);
    }
  } else {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = x.window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = long(fullscreen);
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  XFlush(x.display);
}

int x11_screen_depth(SDL_Window* window) {
  x11_window x;
  if (!x11_of(window, &x)) return 0;
  return DefaultDepth(x.display, DefaultScreen(x.display));
}

bool x11_screen_size(SDL_Window* window, int* width, int* height) {
  x11_window x;
  if (!x11_of(window, &x)) return false;
  XWindowAttributes root;
  if (!XGetWindowAttributes(x.display, DefaultRootWindow(x.display), &root)) return false;
  *width = root.width;
  *height = root.height;
  return true;
}

void x11_watch_screen_size(SDL_Window* window) {
  x11_window x;
  if (!x11_of(window, &x)) return;
  Window root = DefaultRootWindow(x.display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x.display, root, &attributes)) return;
  // Added to what SDL itself asked of the root window, never in its place.
  XSelectInput(x.display, root, attributes.your_event_mask | StructureNotifyMask);
  XFlush(x.display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x11_screen_resized(const SDL_SysWMmsg* message, int* width, int* height) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type != ConfigureNotify || event.xconfigure.window != DefaultRootWindow(event.xany.display)) {
    return false;
  }
  *width = event.xconfigure.width;
  *height = event.xconfigure.height;
  return true;
}

void x11_tolerate_gone_windows() {
  if (handler_before == nullptr) handler_before = XSetErrorHandler(tolerate_gone_windows);
}
