// The client's end.  pv5 serves one client, the process P of its command
// line, and the platform watches it.  Once P has ended nobody can send a
// command again, nor stop the server the usual way, so pv5 stops by itself
// (and removes the names, which nobody else would): at once when nobody can
// see its windows (headless, or nothing shown), otherwise when the user has
// closed the last window shown, so a plot whose client has gone stays on
// screen until looked at.  A cursor command waiting for a key ends too
// (cursor.cc looks at client_gone).
#include "pv5.h"

bool client_gone;

static int shown_windows() {
  int n = 0;
  for (int32_t k = 0; k < PV5_NWIN; k++)
    if (EventWindow[k] && wvis[k]) n++;
  return n;
}

void orphan_check() {
  if (client_gone && (!plat_has_display() || shown_windows() == 0)) plat_quit_app_loop();
}

void orphan_reset() { client_gone = false; }

void client_lost() {
  client_gone = true;
  orphan_check();
}
