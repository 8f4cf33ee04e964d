// The window table: five slots, each a platform window with the cairo context
// everything is drawn through, and the operations the dispatcher calls on it.
//
// Plot coordinates and user units (docs/protocol.md, "The drawing model"):
// drawing multiplies plot coordinates by sx = sy = display width, and each
// context is scaled by content width / display width.
//
// The cursor overlay is tied to its plot window by the platform, so there are
// no window groups here.
#include "window.h"

#include <stdio.h>

#include "cursor.h"
#include "figure/figure.h"
#include "orphan.h"
#include "protocol.h"
#include "sizerule.h"
#include "winevents.h"

namespace {

plat_window *EventWindow[PV5_NWIN];  // null: slot empty
cairo_t *gc[PV5_NWIN];               // context of the slot's window
uint8_t wvis[PV5_NWIN];              // created shown
int32_t cur;                         // current window number, any value
float width, height;                 // main display size in pixels
float sx, sy;                        // plot units to user units (= width)

void gcprep(cairo_t *ctx) {
  cairo_set_antialias(ctx, CAIRO_ANTIALIAS_DEFAULT);  // antialiased on image surfaces
  cairo_set_line_join(ctx, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(ctx, CAIRO_LINE_CAP_BUTT);
  cairo_set_fill_rule(ctx, CAIRO_FILL_RULE_WINDING);
}

}  // namespace

bool window_valid(int32_t wix) { return wix >= 0 && wix < PV5_NWIN && EventWindow[wix]; }

int32_t slot_attach(int32_t wix, plat_window *win, float xsiz) {
  cairo_t *ctx = plat_context_create(win);
  if (!ctx) return kSlotNoContext;
  EventWindow[wix] = win;
  cairo_destroy(gc[wix]);  // a no-op on a new slot's null
  gc[wix] = ctx;
  int32_t status = cairo_status(ctx) == CAIRO_STATUS_SUCCESS ? kSlotAttached : kSlotBroken;
  gcprep(ctx);
  cairo_scale(ctx, xsiz / width, xsiz / width);
  return status;
}

void slot_release(int32_t wix) {
  plat_window *win = EventWindow[wix];
  if (!win) return;
  cursor_window_gone(win);
  fig_clear(wix);
  EventWindow[wix] = nullptr;
  wvis[wix] = 0;
  // Context before window: it holds the window's backing store.
  cairo_destroy(gc[wix]);
  gc[wix] = nullptr;
  plat_window_dispose(win);
}

bool window_drawable(int32_t wix) {
  if (!window_valid(wix)) return false;
  cairo_status_t st = cairo_status(gc[wix]);
  if (st == CAIRO_STATUS_SUCCESS) return true;
  // A context in an error state keeps it for good and only leaks what it
  // is asked for: nothing is drawn into it.
  plat_diag("Window %d cannot be drawn into: %s", wix, cairo_status_to_string(st));
  return false;
}

void window_table_init() {
  for (int32_t i = 0; i < PV5_NWIN; i++) slot_release(i);
  int w = 0, h = 0;
  plat_display_size(&w, &h);
  width = (float)w;
  height = (float)h;
  sx = sy = width;
  cur = 0;
}

int32_t create(int32_t wix, bool show, float xl, float yl, float xh, float yh) {
  if (wix < 0 || wix >= PV5_NWIN) return -1;
  if (EventWindow[wix] && wvis[wix]) {  // shown: keeps its place and size
    setactive(wix);
    return 0;
  }
  // All four edges are fractions of the display width; xl is the top edge.
  plat_rect r;
  r.top = pv5_pix16(width * xl);
  r.left = pv5_pix16(width * yl);
  r.right = pv5_pix16(width * xh);
  r.bottom = pv5_pix16(width * yh);
  int cw, ch;
  pv5_cr_content(width, xl, yl, xh, yh, &cw, &ch);
  if (!show) {
    // Start-up's hidden window on a display narrower than 4 pixels: one
    // pixel rather than a context that cannot be drawn into.
    if (cw < 1) r.right = r.left + 1;
    if (ch < 1) r.bottom = r.top + 1;
  } else if (!pv5_cr_size_ok(cw, ch)) {
    // Pixels given where fractions belong ("cr 1 0 0 640 480") would take
    // gigabytes; an empty one would have a context that draws nothing.
    char why[160];
    pv5_cr_size_text(why, sizeof why, wix, cw, ch);
    plat_diag("%s", why);
    return -1;
  }
  if (EventWindow[wix]) slot_release(wix);  // the hidden start-up window is rebuilt
  plat_window *w = plat_window_create(&r);
  if (!w) {
    plat_diag("Unable to create window %d", wix + 1);
    return -1;
  }
  // Scaled by the requested width, whatever the window system made of it.
  // A context in error still makes the window (drawing is refused later).
  if (slot_attach(wix, w, (float)(r.right - r.left)) == kSlotNoContext) {
    plat_window_dispose(w);
    plat_diag("Unable to create window %d", wix + 1);
    return -1;
  }
  setactive(wix);
  plat_window_set_tag(w, wix);
  wvis[wix] = show;
  if (show) plat_window_show(w);
  plat_window_set_handler(w, QuartzEventHandler, w);
  return 0;
}

int32_t destroy(int32_t wix) {
  if (!window_valid(wix)) return -1;
  slot_release(wix);
  orphan_check();
  return 0;
}

void setactive(int32_t wix) {
  char title[64];
  for (int32_t i = 0; i < PV5_NWIN; i++) {
    if (!EventWindow[i]) continue;
    snprintf(title, sizeof title, "TQV %d - %s", i + 1, i == wix ? "active" : "inactive");
    plat_window_set_title(EventWindow[i], title);
  }
}

int32_t erase(int32_t wix) {
  if (!window_valid(wix)) return -1;
  fig_clear(wix);  // the picture starts again here
  if (!window_drawable(wix)) return 0;
  // Painting covers the whole backing store, the content area exactly,
  // whatever size the window system gave the window.
  cairo_set_source_rgba(gc[wix], 1.0, 1.0, 1.0, 1.0);
  cairo_paint(gc[wix]);
  plat_window_synchronize(EventWindow[wix]);
  return 0;
}

int32_t flush(int32_t wix) {
  if (!window_valid(wix)) return -1;
  plat_window_flush(EventWindow[wix]);
  return 0;
}

int32_t getrootsize(int32_t wix, float *value) {
  if (!window_valid(wix)) return -1;
  plat_rect r;
  plat_window_content_bounds(EventWindow[wix], &r);
  float w = (float)(r.right - r.left);
  value[0] = w > 0 ? (float)(r.bottom - r.top) / w : 0.0f;
  return 0;
}

int32_t getratio(float *value) {
  value[0] = width;
  value[1] = height / width;
  return 0;
}

int32_t window_current() { return cur; }

void window_make_current(int32_t wix) { cur = wix; }

plat_window *window_at(int32_t wix) { return window_valid(wix) ? EventWindow[wix] : nullptr; }

cairo_t *window_context(int32_t wix) { return window_valid(wix) ? gc[wix] : nullptr; }

bool window_shown(int32_t wix) { return window_valid(wix) && wvis[wix]; }

int32_t window_slot_of(const plat_window *win) {
  if (!win) return -1;
  for (int32_t k = 0; k < PV5_NWIN; k++)
    if (EventWindow[k] == win) return k;
  return -1;
}

int window_shown_count() {
  int n = 0;
  for (int32_t k = 0; k < PV5_NWIN; k++)
    if (EventWindow[k] && wvis[k]) n++;
  return n;
}

float window_display_width() { return width; }

void window_plot_scale(float *x, float *y) {
  *x = sx;
  *y = sy;
}

bool window_target(int32_t wix, draw_target *t) {
  if (!window_drawable(wix)) return false;
  *t = {gc[wix], EventWindow[wix], sx, sy};
  return true;
}
