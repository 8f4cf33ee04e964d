// The client's end.  pv5 serves one client, the process P of its command
// line, and the platform watches it.  Once P has ended nobody can send a
// command again, nor stop the server the usual way, so pv5 stops by itself
// (and removes the names, which nobody else would): at once when nobody can
// see its windows (headless, or nothing shown), otherwise when the user has
// closed the last window shown, so a plot whose client has gone stays on
// screen until looked at.  A cursor command waiting for a key ends too
// (cursor.cc asks orphan_client_gone).
#include "orphan.h"

#include "platform/platform.h"
#include "wintable.h"

static bool client_gone;

bool orphan_client_gone() { return client_gone; }

void orphan_check() {
  if (client_gone && (!plat_has_display() || window_shown_count() == 0)) plat_quit_app_loop();
}

void orphan_reset() { client_gone = false; }

void client_lost() {
  client_gone = true;
  orphan_check();
}
