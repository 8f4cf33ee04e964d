// The user's exploring moves over a window's axes (explore.cc): while no
// cursor is up, a left drag zooms to a box, a middle drag (or shift + left)
// pans, the wheel zooms around the pointer, h or Home goes back to the
// client's view, and the pointer's place in data units is shown in the
// window's bottom-right corner.  The drag in progress and what the overlay
// shows for it are this module's alone.
#ifndef PV5_EXPLORE_H
#define PV5_EXPLORE_H

#include <stdint.h>

#include "platform/platform.h"

// A mouse or key event of slot wix's window ev->win, which the caller has
// found in the table.  Answers kPlatHandled when it was one of the moves
// above over an axes; kPlatNotHandled for everything else, and for every
// event while a cursor is up (the cursor answers keys and clicks as ever).
int32_t explore_event(int32_t wix, const plat_event *ev);
// win was resized or is about to be closed: a drag in it ends without a
// move, and what the overlay showed for it is forgotten (a resize clears
// the overlay).
void explore_window_changed(const plat_window *win);
// Back to start-up: no drag, nothing shown.
void explore_reset();

#endif  // PV5_EXPLORE_H
