// The window lifecycle (window.cc): creating, destroying, erasing and
// flushing windows, and the one way a slot of the window table (wintable.h)
// gains and loses its window and context.  window.cc orders a window's
// teardown downward: the cursor's overlay, the figure, the slot, the
// context, the window, and then whether the client's end can stop the
// server (orphan.cc).
#ifndef PV5_WINDOW_H
#define PV5_WINDOW_H

#include <cairo.h>
#include <stdint.h>

#include "platform/platform.h"
#include "wintable.h"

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
// Takes slot wix's window apart, each piece exactly once and in this order:
// the cursor's overlay when the cursor is up on that window, the window's
// figure, the slot (emptied before anything it held is released, so nothing
// reached from here on sees a window half taken apart), the context, the
// window.  An empty slot is left as it is.
void slot_release(int32_t wix);

#endif  // PV5_WINDOW_H
