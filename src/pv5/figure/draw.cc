// Drawing: one replay routine over a device table, the pixel device, and a
// command's operation recorded in the window's display list and then
// replayed, that one operation, onto the window's backing store.
#include "figure.h"
#include "path.h"
#include "platform/platform.h"

namespace {

// What the operations before an axes leave in a window's backing store, for
// redrawing that axes' data alone; made for the backing store it copies,
// the axes' place in the list and the window's changes then.
struct under_cache {
  cairo_surface_t *img = nullptr;
  cairo_surface_t *of = nullptr;
  int w = 0, h = 0;
  size_t k = 0;
  uint64_t at = 0;
};
under_cache under[PV5_NWIN];
// Every whole redraw (any change to a list, a resize) counts here.
uint64_t changes[PV5_NWIN];

bool meet(const int *a, const int *b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// The backing store s as the first k operations of window wix leave it,
// drawn the way fig_redraw draws them.
bool make_under(int32_t wix, const fig_canvas &c, cairo_surface_t *s, size_t k) {
  under_cache &u = under[wix];
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (u.img && (u.w != w || u.h != h)) cairo_surface_destroy(u.img), u.img = nullptr;
  if (!u.img) u.img = cairo_image_surface_create(cairo_image_surface_get_format(s), w, h);
  if (cairo_surface_status(u.img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(u.img), u.img = nullptr;
    return false;
  }
  cairo_t *ctx = cairo_create(u.img);
  cairo_matrix_t m;
  cairo_get_matrix(c.t.ctx, &m);
  cairo_set_matrix(ctx, &m);
  cairo_save(ctx);
  cairo_set_source_rgb(ctx, 1, 1, 1);
  cairo_paint(ctx);
  cairo_restore(ctx);
  fig_canvas uc = c;
  uc.t.ctx = ctx;
  size_t n;
  const fig_op *ops = fig_ops(wix, &n);
  uc.dev->open(uc);
  for (size_t i = 0; i < k && i < n; i++) fig_draw(uc, ops[i]);
  uc.dev->close(uc);
  cairo_destroy(ctx);
  cairo_surface_flush(u.img);
  u.of = s, u.w = w, u.h = h, u.k = k, u.at = changes[wix];
  return true;
}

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

void fig_fill_pieces(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                     const float *y) {
  path_fill_pieces(c.t, pen, n, x, y);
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
      op.axes_calls->draw(c, *op.axes);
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
  if (wix >= 0 && wix < PV5_NWIN) changes[wix]++;
  if (!fig_remembers(wix) || !fig_window_canvas(wix, &c)) return;
  cairo_save(c.t.ctx);
  cairo_set_source_rgb(c.t.ctx, 1, 1, 1);
  cairo_paint(c.t.ctx);
  cairo_restore(c.t.ctx);
  fig_replay(c, wix);
  plat_window_synchronize(c.t.win);
}

void fig_window_gone(int32_t wix) {
  if (wix < 0 || wix >= PV5_NWIN) return;
  under_cache &u = under[wix];
  if (u.img) cairo_surface_destroy(u.img);
  u = under_cache{};
  changes[wix]++;
}

bool fig_redraw_axes_data(int32_t wix, const ax_axes *a) {
  fig_canvas c;
  if (wix < 0 || wix >= PV5_NWIN || !fig_remembers(wix) || !fig_window_canvas(wix, &c))
    return false;
  cairo_surface_t *s = cairo_get_target(c.t.ctx);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  size_t n, k = 0;
  const fig_op *ops = fig_ops(wix, &n);
  while (k < n && !(ops[k].kind == FIG_AXES && ops[k].axes == a)) k++;
  if (k == n) return false;
  int box[4], reach[4];
  const fig_axes_calls &calls = *ops[k].axes_calls;
  if (!calls.data_box(c, *a, box)) return false;
  for (size_t i = k + 1; i < n; i++) {
    if (ops[i].kind != FIG_AXES) return false;
    ops[i].axes_calls->reach(c, *ops[i].axes, reach);
    if (meet(box, reach)) return false;
  }
  under_cache &u = under[wix];
  if (!(u.img && u.of == s && u.k == k && u.at == changes[wix] &&
        u.w == cairo_image_surface_get_width(s) && u.h == cairo_image_surface_get_height(s)) &&
      !make_under(wix, c, s, k))
    return false;
  cairo_t *ctx = c.t.ctx;
  cairo_save(ctx);
  cairo_identity_matrix(ctx);
  cairo_reset_clip(ctx);
  cairo_set_operator(ctx, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(ctx, u.img, 0, 0);
  cairo_rectangle(ctx, box[0], box[1], box[2] - box[0], box[3] - box[1]);
  cairo_fill(ctx);
  cairo_restore(ctx);
  c.dev->open(c);
  calls.draw_data(c, *a, box);
  c.dev->close(c);
  // The list changed (a later axes' picture below is no longer what a
  // cache holds), but not what lies below this axes.
  u.at = ++changes[wix];
  plat_window_synchronize(c.t.win);
  return true;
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
