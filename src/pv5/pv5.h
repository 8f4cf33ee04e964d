// The display server's process-wide state and the operations the dispatcher
// calls.  Each block of state is owned by one module (named beside it),
// whose reset puts it back as it is at start-up (logic_init in server.cc calls every reset).  The state lives until
// the process ends; everything runs on the event-loop thread.  The dispatcher
// decodes every record (protocol.h) and hands the operations plain values.
#ifndef PV5_PV5_H
#define PV5_PV5_H

#include <cairo.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"
#include "protocol.h"

// ------------------------------------------------ transmit buffer (server.cc)
// Also the semaphore and the client's process id (server.h).
extern unsigned char *shmbuf;  // the mapped transmit buffer
extern size_t shmsize;         // S, its size in bytes

// ------------------------------------------------ window table (window.cc)
// Also the display size and the scale factors.
extern plat_window *EventWindow[PV5_NWIN];  // null: slot empty
extern cairo_t *gc[PV5_NWIN];               // context of the slot's window
extern uint8_t wvis[PV5_NWIN];              // created shown
extern int32_t cur;                         // current window number, any value
extern float width, height;                 // main display size in pixels
extern float sx, sy;                        // plot units to user units (= width)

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
// 0, or -1 when the new context is in error or none could be made (then the
// previous context, if any, is kept: drawing into it is harmless).
int32_t slot_attach(int32_t wix, plat_window *win, float xsiz);
// Empties slot wix first, so nothing reached from here on sees a window
// being taken apart, then releases what it held, each exactly once: the
// cursor's overlay when the cursor is up on that window, the context, the
// window.  An empty slot is left as it is.
void slot_release(int32_t wix);

// ------------------------------------------------ drawing state (style.cc)
// The line state, the dash table, the line colour table and the raster
// colour table.  style() sets the line state and loads the line colour table;
// the raster header (raster.cc) loads the raster colour table; pathop and
// lookup read them.
struct lstyle {
  int32_t nseg;
  const float *segs;
};
extern const lstyle linestyles[6];
extern int32_t linestyle, linewidth, linecolor;
struct cent {
  float r, g, b;
};
extern cent *tcolor;
extern int32_t ncolor;
struct tab {
  float v, r, g, b;
};
extern tab ct[PV5_RH_MAXCOLORS];
extern int32_t ntab;

// Back to start-up: line state zero, no line colour table (released), the
// raster colour table empty.
void style_reset();
int32_t style(int32_t lstyle, int32_t lwidth, int32_t lfcolor, int32_t nc, const float *ents);
// The colour of z through the raster colour table (lookup.cc).
void lookup(float z, unsigned char *l);

// ------------------------------------------------ vector drawing (path.cc)
int32_t pathop(bool fill, int32_t n, const float *x, const float *y);

// ------------------------------------------------ raster images (raster.cc)
// Owns the raster in progress.
//
// An "rh" or "rd" record as the dispatcher decodes it, after proving that
// the record lies inside the buffer.  The pointers lead into the transmit
// buffer and are valid for the call only.
struct raster_rec {
  // "rh"
  int32_t iw, ih;                 // samples per grid row, grid rows
  float pxmn, pymn, pxmx, pymx;   // where the image goes, plot coordinates
  float dxmn, dymn, dxmx, dymx;   // where the grid lies, plot coordinates
  int32_t nctab;                  // raster colour table entries
  const float *table;             // nctab entries of (level, r, g, b)
  // "rd"
  int32_t npts;                   // samples in this record
  const float *samples;           // npts samples
};
int32_t raster(int32_t wix, bool hdr, const raster_rec *p);
// Drops a raster in progress without drawing: back to start-up.
void raster_reset();

// ------------------------------------------------ graphic cursor (cursor.cc)
extern plat_window *cwin;  // the window carrying the overlay while the cursor is up
extern cairo_t *cgc;       // overlay context; null unless a cursor interaction runs
extern float cx, cy;       // cross-hair position, in display-width units
// res points at result slot 3; reslen is the room from there to the end of
// the buffer.  Answers 0, or -1 when the current window does not exist.
int32_t cursor(bool string, int32_t opts, float px, float py, float *x, float *y,
               unsigned char *res, size_t reslen);
void crosshair(plat_window *win, cairo_t *ctx, int32_t opts, float ox, float oy);
// The window win is about to be released: if the cursor is up on it, its
// overlay ends now and the cursor's loop finds cgc null and its slot empty.
void cursor_window_gone(plat_window *win);
// Back to start-up: no cursor up, cross hair at the origin.
void cursor_reset();

// ------------------------------------------------ window events (winevents.cc)
int32_t QuartzEventHandler(const plat_event *ev, void *user);

// ------------------------------------------------ client's end (orphan.cc)
// Set once the client process has ended.
extern bool client_gone;
// The client has ended.  Headless, or with no window shown, the loop is told
// to quit (the normal stop follows, names removed).  On a display, windows
// the user can see stay, interactive, until the user closes the last one.
void client_lost();
// After a window is closed or destroyed: quits once the client has ended
// and no shown window is left.  Hidden window 0 never counts.
void orphan_check();
// Back to start-up: the client is there.
void orphan_reset();

// ------------------------------------------------ dispatcher (dispatch.cc)
// Owns the processor-time sums.
extern float dt, dtsys, tout;
// Back to start-up: all three sums zero.
void accounting_reset();
int32_t AppEventHandler(const plat_event *ev, void *user);

#endif  // PV5_PV5_H
