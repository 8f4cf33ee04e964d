// Drawing a command's operation: record it in the window's display list,
// then replay that one operation onto the window's backing store.  What a
// canvas does with a line is chosen here; everything else draws alike on
// both kinds.
#include "figure.h"
#include "path.h"

bool fig_window_canvas(int32_t wix, fig_canvas *c) {
  c->vector = false;
  return window_target(wix, &c->t);
}

void fig_draw_line(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                   const float *y) {
  if (c.vector)
    fig_stroke_vector(c, pen, n, x, y);
  else
    pathop(c.t, pen, false, n, x, y);
}

void fig_draw_fill(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                   const float *y) {
  pathop(c.t, pen, true, n, x, y);
}

namespace {

// A "dr" or "fi" group.  Fewer than two points make no line and no area, and
// ask nothing of the window.
void put_points(int32_t wix, fig_kind kind, const line_pen &pen, int32_t n, const float *x,
                const float *y) {
  if (n < 2) return;
  bool line = kind == FIG_LINE;
  const fig_op *op = line ? fig_record_line(wix, pen, n, x, y) : fig_record_fill(wix, pen, n, x, y);
  fig_canvas c;
  if (!fig_window_canvas(wix, &c)) return;
  if (op)
    fig_draw(c, *op);
  else
    (line ? fig_draw_line : fig_draw_fill)(c, pen, n, x, y);
}

}  // namespace

void fig_line(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y) {
  put_points(wix, FIG_LINE, pen, n, x, y);
}

void fig_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y) {
  put_points(wix, FIG_FILL, pen, n, x, y);
}

void fig_put_text(int32_t wix, fig_text *t) {
  const fig_op *op = fig_record_text(wix, t);
  fig_canvas c;
  if (fig_window_canvas(wix, &c)) fig_draw_text(c, *t);
  if (!op) fig_free_text(t);
}

void fig_put_raster(int32_t wix, fig_raster *r) {
  const fig_op *op = fig_record_raster(wix, r);
  fig_canvas c;
  if (fig_window_canvas(wix, &c)) fig_draw_raster(c, *r);
  if (!op) fig_free_raster(r);
}
