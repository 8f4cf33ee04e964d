// The X test helpers' window routines, for the tools and the tests alike:
// finding a window ("root", a window id, decimal or 0x hex, or the exact
// title of a top-level window, WM_NAME, also below a window manager's
// frame), and asking one to close as a window manager's close box does.
#ifndef PV5_TOOLS_XWIN_H
#define PV5_TOOLS_XWIN_H

#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>

static Window xwin_titled(Display *d, Window w, const char *title, int depth) {
  char *name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    bool same = strcmp(name, title) == 0;
    XFree(name);
    if (same) return w;
  }
  if (depth == 0) return 0;
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &r, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = xwin_titled(d, kids[i], title, depth - 1);
    if (kids) XFree(kids);
  }
  return found;
}

// Answers the window, or 0 when there is none.
static inline Window xwin_find(Display *d, const char *which) {
  if (strcmp(which, "root") == 0) return DefaultRootWindow(d);
  char *end;
  unsigned long id = strtoul(which, &end, 0);
  if (*which && *end == 0) return Window(id);
  return xwin_titled(d, DefaultRootWindow(d), which, 2);
}

// Asks window w to close the way a window manager's close box does:
// WM_PROTOCOLS / WM_DELETE_WINDOW sent by XSendEvent (unlike destroying
// it), then synced.  False when the event could not be sent.
static inline bool xwin_send_close(Display *d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  Status ok = XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return ok != 0;
}

#endif  // PV5_TOOLS_XWIN_H
