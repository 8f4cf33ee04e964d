// The graphic cursor (cursor.cc): the overlay while a cursor interaction
// runs and the cross hair's position are this module's alone.  Also the
// point type and the inclusive point-in-rectangle test, shared with the
// tests.
#ifndef PV5_CURSOR_H
#define PV5_CURSOR_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

// res points at result slot 3; reslen is the room from there to the end of
// the buffer.  Answers 0, or -1 when the current window does not exist.
int32_t cursor(bool string, int32_t opts, float px, float py, float *x, float *y,
               unsigned char *res, size_t reslen);
// The window win is about to be released: if the cursor is up on it, its
// overlay ends now and the cursor's loop finds it gone and its slot empty.
void cursor_window_gone(plat_window *win);
// Slot wix's window has a new context after a move or resize: if the cursor
// is up on it, the overlay is fitted to the new content and the cross hair
// drawn again.
void cursor_window_rescaled(int32_t wix, plat_window *win);
// True while a cursor interaction runs.
bool cursor_up();
// Back to start-up: no cursor up, cross hair at the origin.
void cursor_reset();

// A point in global pixels, y down.  Point{v, h} (v the vertical, first)
// and MyPtInRect keep the names and the field order of the platform the
// server was first written for, so they look foreign beside plat_rect.
struct Point {
  int v, h;
};

// 1 when pt lies in r with all four edges counted as inside, else 0.  The
// right and bottom edges belong to the content too, so a pointer resting on
// the last pixel column or row still places the cross hair.
int32_t MyPtInRect(Point pt, const plat_rect *r);

#endif  // PV5_CURSOR_H
