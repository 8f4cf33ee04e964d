// Drawing: one replay routine over a device table, the pixel device, and a
// command's operation recorded in the window's display list and then
// replayed, that one operation, onto the window's backing store.
#include "axes/axes.h"
#include "figure.h"
#include "path.h"
#include "platform/platform.h"

namespace {

void pixel_line(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                const float *y) {
  pathop(c.t, pen, false, n, x, y);
}

// A "dr" or "fi" group.  Fewer than two points make no line and no area, and
// ask nothing of the window.
void put_points(int32_t wix, fig_kind kind, const line_pen &pen, int32_t n, const float *x,
                const float *y) {
  if (n < 2) return;
  bool line = kind == FIG_LINE;
  const fig_op *op = line ? fig_record_line(wix, pen, n, x, y) : fig_record_fill(wix, pen, n, x, y);
  fig_canvas c;
  if (!fig_window_canvas(wix, &c)) return;
  c.dev->open(c);
  // Not recorded (the window has forgotten its list): drawn all the same.
  if (op)
    fig_draw(c, *op);
  else
    (line ? c.dev->line : c.dev->fill)(c, pen, n, x, y);
  c.dev->close(c);
}

}  // namespace

void fig_fill_polygon(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                      const float *y) {
  pathop(c.t, pen, true, n, x, y);
}

void fig_open_context(const fig_canvas &c) { cairo_save(c.t.ctx); }

void fig_close_context(const fig_canvas &c) { cairo_restore(c.t.ctx); }

// Fills go through cairo on both devices; images and text too.
const fig_device fig_pixel_device = {fig_open_context, fig_close_context, pixel_line,
                                     fig_fill_polygon, fig_draw_raster,   fig_draw_text,
                                     fig_pixel_markers};

bool fig_window_canvas(int32_t wix, fig_canvas *c) {
  c->dev = &fig_pixel_device;
  return window_target(wix, &c->t);
}

void fig_draw(const fig_canvas &c, const fig_op &op) {
  const fig_device &d = *c.dev;
  switch (op.kind) {
    case FIG_LINE:
      d.line(c, op.pen, op.n, op.xy, op.xy + op.n);
      break;
    case FIG_FILL:
      d.fill(c, op.pen, op.n, op.xy, op.xy + op.n);
      break;
    case FIG_RASTER:
      d.image(c, *op.raster);
      break;
    case FIG_TEXT:
      d.text(c, *op.text);
      break;
    case FIG_AXES:
      axes_draw(c, *op.axes);
      break;
  }
}

void fig_replay(const fig_canvas &c, int32_t wix) {
  size_t n;
  const fig_op *ops = fig_ops(wix, &n);
  c.dev->open(c);
  for (size_t i = 0; i < n; i++) fig_draw(c, ops[i]);
  c.dev->close(c);
}

void fig_redraw(int32_t wix) {
  fig_canvas c;
  if (!fig_remembers(wix) || !fig_window_canvas(wix, &c)) return;
  cairo_save(c.t.ctx);
  cairo_set_source_rgb(c.t.ctx, 1, 1, 1);
  cairo_paint(c.t.ctx);
  cairo_restore(c.t.ctx);
  fig_replay(c, wix);
  plat_window_synchronize(c.t.win);
}

void fig_line(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y) {
  put_points(wix, FIG_LINE, pen, n, x, y);
}

void fig_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y) {
  put_points(wix, FIG_FILL, pen, n, x, y);
}

void fig_put_text(int32_t wix, fig_text *t) {
  const fig_op *op = fig_record_text(wix, t);
  fig_canvas c;
  if (fig_window_canvas(wix, &c)) {
    c.dev->open(c);
    c.dev->text(c, *t);
    c.dev->close(c);
  }
  if (!op) fig_free_text(t);
}

void fig_put_raster(int32_t wix, fig_raster *r) {
  const fig_op *op = fig_record_raster(wix, r);
  fig_canvas c;
  if (fig_window_canvas(wix, &c)) {
    c.dev->open(c);
    c.dev->image(c, *r);
    c.dev->close(c);
  }
  if (!op) fig_free_raster(r);
}
