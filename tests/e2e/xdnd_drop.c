/* Drops a file onto a window as a file manager does, through the XDND protocol: it offers
 * the file's URI as text/uri-list, moves over the window, drops, hands the data over when
 * the window asks for it and waits for the window to say it has finished. xdotool has no
 * command for a drag, and the private X server runs no file manager.
 * Usage: xdnd_drop WINDOW_ID X Y FILE   (X, Y on the screen; the display from $DISPLAY)
 * With --gone for FILE it moves over the window and then closes its own window and leaves,
 * as a file manager that quits in the middle of a drag: the window's answer then goes to a
 * window that no longer exists. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

static Display* display;
static Window source, target;

static Atom atom(const char* name) {
  return XInternAtom(display, name, False);
}

static void send_message(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

/* The next event, or 0 after about five seconds without one. */
static int next_event(XEvent* e) {
  for (int waited = 0; waited < 500; ++waited) {
    if (XPending(display)) {
      XNextEvent(display, e);
      return 1;
    }
    struct timeval t = {0, 10000};
    int fd = ConnectionNumber(display);
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    select(fd + 1, &in, NULL, NULL, &t);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: xdnd_drop WINDOW_ID X Y FILE\n");
    return 2;
  }
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "xdnd_drop: cannot open the display\n");
    return 1;
  }
  target = (Window)strtoul(argv[1], NULL, 0);
  long x = strtol(argv[2], NULL, 10), y = strtol(argv[3], NULL, 10);
  char uri[8192];
  snprintf(uri, sizeof uri, "file://%s\r\n", argv[4]);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);

  /* The window says which version of the protocol it speaks. */
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(display, target, atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                         &after, &data) != Success ||
      count == 0) {
    fprintf(stderr, "xdnd_drop: the window takes no drops (no XdndAware)\n");
    return 1;
  }
  long version = *(long*)data < 5 ? *(long*)data : 5;
  XFree(data);

  Atom uri_list = atom("text/uri-list");
  send_message("XdndEnter", version << 24, (long)uri_list, 0, 0);
  send_message("XdndPosition", 0, (x << 16) | y, CurrentTime, (long)atom("XdndActionCopy"));
  if (strcmp(argv[4], "--gone") == 0) {
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return 0;
  }
  int dropped = 0;
  XEvent e;
  while (next_event(&e)) {
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
      if (!(e.xclient.data.l[1] & 1)) {
        fprintf(stderr, "xdnd_drop: the window refuses the drop\n");
        return 1;
      }
      send_message("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = 1;
    } else if (e.type == SelectionRequest) {
      XSelectionRequestEvent* r = &e.xselectionrequest;
      XChangeProperty(display, r->requestor, r->property, r->target, 8, PropModeReplace,
                      (unsigned char*)uri, (int)strlen(uri));
      XEvent reply;
      memset(&reply, 0, sizeof reply);
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r->requestor;
      reply.xselection.selection = r->selection;
      reply.xselection.target = r->target;
      reply.xselection.property = r->property;
      reply.xselection.time = r->time;
      XSendEvent(display, r->requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      XCloseDisplay(display);
      return 0;
    }
  }
  fprintf(stderr, "xdnd_drop: the window did not finish the drop\n");
  return 1;
}
