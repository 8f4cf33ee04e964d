// Drawing a command's operation: record it in the window's list, then replay
// that one operation onto the window's backing store.  What a canvas does
// with a line is chosen here; everything else draws alike on both kinds.
#include "figure.h"

fig_canvas fig_window_canvas(int32_t wix) {
  plat_rect r;
  plat_window_content_bounds(EventWindow[wix], &r);
  double cw = r.right - r.left > 0 ? r.right - r.left : 1;
  double ch = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
  return fig_canvas{gc[wix], false, double(sx), double(sx) * ch / cw};
}

void fig_draw_line(const fig_canvas &c, const fig_pen &pen, int32_t n, const float *x,
                   const float *y) {
  if (c.vector)
    fig_stroke_vector(c, pen, n, x, y);
  else
    fig_stroke_pixels(c, pen, n, x, y);
}

void fig_line(int32_t wix, const fig_pen &pen, int32_t n, const float *x, const float *y) {
  const fig_op *op = fig_record_line(wix, pen, n, x, y);
  if (!window_drawable(wix)) return;
  if (op)
    fig_draw(fig_window_canvas(wix), *op);
  else
    fig_draw_line(fig_window_canvas(wix), pen, n, x, y);
}

void fig_fill(int32_t wix, const fig_pen &pen, int32_t n, const float *x, const float *y) {
  const fig_op *op = fig_record_fill(wix, pen, n, x, y);
  if (!window_drawable(wix)) return;
  if (op)
    fig_draw(fig_window_canvas(wix), *op);
  else
    fig_draw_fill(fig_window_canvas(wix), pen, n, x, y);
}

void fig_put_text(int32_t wix, fig_text *t) {
  const fig_op *op = fig_record_text(wix, t);
  if (window_drawable(wix)) fig_draw_text(fig_window_canvas(wix), *t);
  if (!op) fig_free_text(t);
}

void fig_put_raster(int32_t wix, fig_raster *r) {
  const fig_op *op = fig_record_raster(wix, r);
  if (window_drawable(wix)) fig_draw_raster(fig_window_canvas(wix), *r);
  if (!op) fig_free_raster(r);
}
