// What the user does to plot windows: closing one empties its slot, moving
// or resizing one gives it a new drawing context scaled to its new content
// width, and the mouse and keys explore its axes (explore.cc: zoom, pan,
// home, the pointer's readout).  create() installs QuartzEventHandler on
// every plot window; it runs from the application loop between commands and
// from the cursor's nested loop, which is why a bounds change of the current
// window also moves the overlay and redraws the cross hair when a cursor is
// up (cursor.cc), and why exploring asks first whether a cursor is up.
#include "winevents.h"

#include "axes/axes.h"
#include "cursor.h"
#include "explore.h"
#include "figure/figure.h"
#include "orphan.h"
#include "refusal.h"
#include "window.h"

// The new backing store gets the window's picture drawn anew at its size
// (or, once the window has forgotten it, what of the old pixels fits, on
// white).  The cursor's overlay, when it is up on this window, is fitted to the new
// content and gets its cross hair again.
static int32_t rescale_slot(int32_t slot) {
  plat_window *win = window_at(slot);
  plat_rect r;
  plat_window_content_bounds(win, &r);
  int32_t status = slot_attach(slot, win, float(r.right - r.left));
  if (status == kSlotAttached) fig_redraw(slot);
  cursor_window_rescaled(slot, win);
  return status;
}

int32_t QuartzEventHandler(const plat_event *ev, void *) {
  if (!ev || !ev->win) return kPlatNotHandled;
  bool user = ev->cls == kPlatClassMouse || ev->cls == kPlatClassKeyboard;
  if (ev->cls != kPlatClassWindow && !user) return kPlatNotHandled;
  // The table is searched before the window is asked for its tag, so a
  // stray event for a window that is no longer in the table is never
  // followed into a released object.
  int32_t slot = window_slot_of(ev->win), tag;
  if (slot < 0) return kPlatNotHandled;
  if (!plat_window_tag(ev->win, &tag) || tag != slot) return kPlatNotHandled;
  if (user) return explore_event(slot, ev);
  switch (ev->kind) {
    case kPlatWindowClose:
      explore_window_changed(ev->win);
      slot_release(slot);
      refusal_user_closed(slot);  // drawing there now says why it fails
      orphan_check();             // the last window of a client that has gone
      // Not handled, as for any close; the platform never disposes of a
      // window itself, so it is not released twice.
      return kPlatNotHandled;
    case kPlatWindowBoundsChanged:
      explore_window_changed(ev->win);
      return rescale_slot(slot);
    case kPlatWindowSave:
      fig_save_both(slot, axes_dpi());
      return kPlatHandled;
    default:
      return kPlatNotHandled;
  }
}
