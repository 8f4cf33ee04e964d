// What the user does to plot windows: closing one empties its slot, moving
// or resizing one gives it a new drawing context scaled to its new content
// width.  create() installs QuartzEventHandler on every plot window; it runs
// from the application loop between commands and from the cursor's nested
// loop, which is why a bounds change of the current window also moves the
// overlay and redraws the cross hair when a cursor is up (cgc not null).
#include "figure/figure.h"
#include "pv5.h"

// The slot holding win, or -1.  The table is searched before the window is
// asked for its tag, so a stray event for a window that is no longer in the
// table is never followed into a released object.
static int32_t slot_of(const plat_window *win) {
  for (int32_t k = 0; k < PV5_NWIN; k++) {
    if (EventWindow[k] == win) return k;
  }
  return -1;
}

// The new backing store gets the window's picture drawn anew at its size
// (or, once the window has forgotten it, what of the old pixels fits, on
// white).  The cursor's overlay, when it is up on this window, is fitted to the new
// content and gets its cross hair again.
static int32_t rescale_slot(int32_t slot) {
  plat_window *win = EventWindow[slot];
  plat_rect r;
  plat_window_content_bounds(win, &r);
  int32_t status = slot_attach(slot, win, float(r.right - r.left));
  if (status == 0) fig_redraw(slot);
  if (cgc && slot == cur && cwin == win) {
    plat_overlay_update_bounds(win);
    crosshair(cwin, cgc, 0, cx, cy);
  }
  return status;
}

int32_t QuartzEventHandler(const plat_event *ev, void *) {
  if (!ev || ev->cls != kPlatClassWindow || !ev->win) return kPlatNotHandled;
  int32_t slot = slot_of(ev->win), tag;
  if (slot < 0) return kPlatNotHandled;
  if (!plat_window_tag(ev->win, &tag) || tag != slot) return kPlatNotHandled;
  switch (ev->kind) {
    case kPlatWindowClose:
      slot_release(slot);
      orphan_check();  // the last window of a client that has gone
      // Not handled, as for any close; the platform never disposes of a
      // window itself, so it is not released twice.
      return kPlatNotHandled;
    case kPlatWindowBoundsChanged:
      return rescale_slot(slot);
    case kPlatWindowSave:
      fig_save_both(slot);
      return kPlatHandled;
    default:
      return kPlatNotHandled;
  }
}
