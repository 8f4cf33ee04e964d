// The window table (wintable.cc): five slots, each a platform window with
// the cairo context everything is drawn through and whether it was created
// shown; the current window number; the display size and the scale from plot
// coordinates to user units.  wintable.cc is the only writer of all of it,
// and calls nothing of the server's: window.cc fills and empties the slots
// (the lifecycle), everyone else asks through the routines below.
#ifndef PV5_WINTABLE_H
#define PV5_WINTABLE_H

#include <cairo.h>
#include <stdint.h>

#include "platform/platform.h"

// Where one drawing operation goes, handed to it as a value: the slot's
// context and window, and sx, sy (plot coordinates to user units).
struct draw_target {
  cairo_t *ctx;
  plat_window *win;
  float sx, sy;
  // The content's height / width when it is not the window's (a page of
  // another shape); 0: the window's.
  double aspect = 0;
};

// ------------------------------------------------ filling the table (window.cc)

// Reads the display size, sets the scale factors and makes window 0
// current.  The slots must be empty.
void wintable_init();
// Puts win and its context ctx into slot wix; answers the context that was
// there (null for an empty slot), for the caller to release.
cairo_t *wintable_put(int32_t wix, plat_window *win, cairo_t *ctx);
// Empties slot wix and hands back what it held, for the caller to release.
void wintable_take(int32_t wix, plat_window **win, cairo_t **ctx);
void wintable_set_shown(int32_t wix, bool shown);

// ------------------------------------------------ asking

// True when wix names an occupied slot.
bool window_valid(int32_t wix);
// True when wix names an occupied slot whose context is usable; a context in
// an error state is reported with a "pv5:" line and never drawn into.
bool window_drawable(int32_t wix);
// The current window number, any value the client sent ("cr" and "er" set
// it, also to a number outside the table).
int32_t window_current();
void window_make_current(int32_t wix);
// Slot wix's window and context, or null when it is empty or outside the
// table; whether it was created shown.
plat_window *window_at(int32_t wix);
cairo_t *window_context(int32_t wix);
bool window_shown(int32_t wix);
// The slot holding win, or -1.
int32_t window_slot_of(const plat_window *win);
// Occupied slots created shown.
int window_shown_count();
// The display size in pixels (the width is the unit of the cursor's
// position), and the scale factors sx, sy (both the display width).
float window_display_width();
float window_display_height();
void window_plot_scale(float *sx, float *sy);
// Fills *t for drawing into slot wix; false (and *t untouched) when the
// slot is not drawable (window_drawable).
bool window_target(int32_t wix, draw_target *t);

#endif  // PV5_WINTABLE_H
