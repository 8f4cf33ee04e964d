// The window lifecycle: the operations the dispatcher calls on windows, and
// the filling and emptying of the window table's slots (wintable.cc, which
// holds them).  Plot coordinates and user units: wintable.cc.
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
#include "wintable.h"

namespace {

void gcprep(cairo_t *ctx) {
  cairo_set_antialias(ctx, CAIRO_ANTIALIAS_DEFAULT);  // antialiased on image surfaces
  cairo_set_line_join(ctx, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(ctx, CAIRO_LINE_CAP_BUTT);
  cairo_set_fill_rule(ctx, CAIRO_FILL_RULE_WINDING);
}

}  // namespace

int32_t slot_attach(int32_t wix, plat_window *win, float xsiz) {
  cairo_t *ctx = plat_context_create(win);
  if (!ctx) return kSlotNoContext;
  cairo_destroy(wintable_put(wix, win, ctx));  // a no-op on a new slot's null
  int32_t status = cairo_status(ctx) == CAIRO_STATUS_SUCCESS ? kSlotAttached : kSlotBroken;
  gcprep(ctx);
  float width = window_display_width();
  cairo_scale(ctx, xsiz / width, xsiz / width);
  return status;
}

void slot_release(int32_t wix) {
  if (!window_at(wix)) return;
  cursor_window_gone(window_at(wix));
  fig_clear(wix);
  fig_window_gone(wix);
  plat_window *win;
  cairo_t *ctx;
  wintable_take(wix, &win, &ctx);
  // Context before window: it holds the window's backing store.
  cairo_destroy(ctx);
  plat_window_dispose(win);
}

void window_table_init() {
  for (int32_t i = 0; i < PV5_NWIN; i++) slot_release(i);
  wintable_init();
}

int32_t create(int32_t wix, bool show, float xl, float yl, float xh, float yh) {
  if (wix < 0 || wix >= PV5_NWIN) return -1;
  if (window_shown(wix)) {  // shown: keeps its place and size
    setactive(wix);
    return 0;
  }
  // All four edges are fractions of the display width; xl is the top edge.
  const float width = window_display_width();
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
  if (window_valid(wix)) slot_release(wix);  // the hidden start-up window is rebuilt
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
  wintable_set_shown(wix, show);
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
    if (!window_valid(i)) continue;
    snprintf(title, sizeof title, "TQV %d - %s", i + 1, i == wix ? "active" : "inactive");
    plat_window_set_title(window_at(i), title);
  }
}

int32_t erase(int32_t wix) {
  if (!window_valid(wix)) return -1;
  fig_clear(wix);  // the picture starts again here
  if (!window_drawable(wix)) return 0;
  // Painting covers the whole backing store, the content area exactly,
  // whatever size the window system gave the window.
  cairo_t *ctx = window_context(wix);
  cairo_set_source_rgba(ctx, 1.0, 1.0, 1.0, 1.0);
  cairo_paint(ctx);
  plat_window_synchronize(window_at(wix));
  return 0;
}

int32_t flush(int32_t wix) {
  if (!window_valid(wix)) return -1;
  plat_window_flush(window_at(wix));
  return 0;
}

int32_t getrootsize(int32_t wix, float *value) {
  if (!window_valid(wix)) return -1;
  plat_rect r;
  plat_window_content_bounds(window_at(wix), &r);
  float w = (float)(r.right - r.left);
  value[0] = w > 0 ? (float)(r.bottom - r.top) / w : 0.0f;
  return 0;
}

int32_t getratio(float *value) {
  float width = window_display_width();
  value[0] = width;
  value[1] = window_display_height() / width;
  return 0;
}
