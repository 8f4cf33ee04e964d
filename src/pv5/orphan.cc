// The client's end.  pv5 serves one client, the process P of its command
// line, and the platform watches it.  Once P has ended nobody can send a
// command again, nor stop the server the usual way, so pv5 stops by itself
// (and removes the names, which nobody else would): at once when nobody can
// see its windows (headless, or nothing shown), otherwise when the user has
// closed the last window shown, so a plot whose client has gone stays on
// screen until looked at, zoomed and panned.  A cursor command waiting for
// a key ends too (cursor.cc asks orphan_client_gone).
//
// Headless, a user exists only as an --input FIFO, and only a server that
// was started to outlive its client waits for one: pv5 in a process group
// of its own (the client library's own_process_group, which pv5ctl
// --persist and Python's persist=True set) with a FIFO input stays while
// windows are shown, as on a display; its input's close lines, or a
// stopping signal, end it.  A server sharing its client's group is part of
// that client's run and ends with it, FIFO or not.
#include "orphan.h"

#include <unistd.h>

#include "platform/platform.h"
#include "wintable.h"

static bool client_gone;

bool orphan_client_gone() { return client_gone; }

// Whether someone can still look at the windows and act on them.
static bool user_present() {
  return plat_has_display() || (plat_input_live() && getpgrp() == getpid());
}

void orphan_check() {
  if (client_gone && (!user_present() || window_shown_count() == 0)) plat_quit_app_loop();
}

void orphan_reset() { client_gone = false; }

void client_lost() {
  client_gone = true;
  orphan_check();
}
