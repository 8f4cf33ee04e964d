// The window table (window.cc): five slots, each a platform window with the
// cairo context everything is drawn through, whether it was created shown,
// the current window number, the display size and the scale from plot
// coordinates to user units.  window.cc is the only writer of all of it;
// everyone else asks through the routines below.
#ifndef PV5_WINDOW_H
#define PV5_WINDOW_H

#include <cairo.h>
#include <stdint.h>

#include "platform/platform.h"

// Where one drawing operation goes, handed to it as a value: the slot's
// context and window, and sx, sy (plot coordinates to user units).
struct draw_target {
  cairo_t *ctx;
  plat_window *win;
  float sx, sy;
};

// Empties all slots, reads the display size, sets the scale factors and makes
// window 0 current; the start-up path (logic_init) calls it before creating
// the hidden window 0.
void window_table_init();
int32_t create(int32_t wix, bool show, float xl, float yl, float xh, float yh);
int32_t destroy(int32_t wix);
void setactive(int32_t wix);
int32_t erase(int32_t wix);
int32_t flush(int32_t wix);
int32_t getrootsize(int32_t wix, float *value);
int32_t getratio(float *value);
// True when wix names an occupied slot.
bool window_valid(int32_t wix);
// True when wix names an occupied slot whose context is usable; a context in
// an error state is reported with a "pv5:" line and never drawn into.
bool window_drawable(int32_t wix);

// The one way a slot gains and loses its window and context, for create,
// destroy, the user's close and the rescale after a resize.
//
// slot_attach puts win into slot wix (win may be the window already there)
// and gives the slot a new context on it, prepared for plot drawing and
// scaled by xsiz / width; the slot's previous context is released.  Answers
// one of the three below.
constexpr int32_t kSlotAttached = 0;
// Attached, but the new context is in error: window_drawable refuses it.
constexpr int32_t kSlotBroken = -1;
// No context could be made: the slot is as it was (a previous context, if
// any, is kept: drawing into it is harmless).
constexpr int32_t kSlotNoContext = -2;
int32_t slot_attach(int32_t wix, plat_window *win, float xsiz);
// Empties slot wix first, so nothing reached from here on sees a window
// being taken apart, then releases what it held, each exactly once: the
// cursor's overlay when the cursor is up on that window, the context, the
// window.  An empty slot is left as it is.
void slot_release(int32_t wix);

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
// The display width in pixels (the unit of the cursor's position), and the
// scale factors sx, sy (both the display width).
float window_display_width();
void window_plot_scale(float *sx, float *sy);
// Fills *t for drawing into slot wix; false (and *t untouched) when the
// slot is not drawable (window_drawable).
bool window_target(int32_t wix, draw_target *t);

#endif  // PV5_WINDOW_H
