// Lines on a vector canvas (PDF, SVG): cairo stroked paths with the width,
// round joins, butt ends, dashes and colour of the line, as the pixel
// canvas draws them.  What the pixel path does to points it does here too:
// a non-finite point breaks the line and restarts the dashes, and segments
// are clipped (in double precision) to the page widened by the line's half
// width, so a far point neither wraps cairo's fixed-point coordinates nor
// bloats the file.  A clipped-away stretch still moves the dash phase on.
#include <math.h>

#include "figure.h"
#include "lines.h"

void fig_stroke_vector(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                       const float *y) {
  if (n < 2) return;
  cairo_t *cr = c.t.ctx;
  cairo_save(cr);
  cairo_set_source_rgba(cr, pen.r, pen.g, pen.b, 1.0);
  // Width 0: the thinnest line, one pixel of the window.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double scale = sqrt(fabs(m.xx * m.yy - m.xy * m.yx));
  double lw = pen.width == 0 ? (scale > 0 ? 1 / scale : 1) : pen.width;
  cairo_set_line_width(cr, lw);
  const lstyle &ls = *pen.dash;
  double dash[6];
  for (int32_t i = 0; i < ls.nseg; i++) dash[i] = ls.segs[i];
  cairo_new_path(cr);

  // The page in user units: as wide as sx, as high as the content's shape.
  plat_rect r;
  plat_window_content_bounds(c.t.win, &r);
  double cw = r.right > r.left ? double(r.right - r.left) : 1.0;
  double pw = c.t.sx, ph = c.t.sx * double(r.bottom - r.top) / cw;
  double mg = lw / 2 + 1;
  const double box[4] = {-mg, -mg, pw + mg, ph + mg};
  double ax = 0, ay = 0;
  double run = 0;      // length since the dashes last started
  bool have = false;   // ax, ay hold the previous finite point
  bool open = false;   // the path's current point is at ax, ay
  bool drawn = false;  // the path holds something to stroke
  for (int32_t i = 0; i < n; i++) {
    double ux = double(x[i]) * c.t.sx, uy = double(y[i]) * c.t.sy;
    if (!isfinite(ux) || !isfinite(uy)) {
      have = open = false;
      run = 0;
      continue;
    }
    double px, py, qx, qy, sa, sb;
    if (have && clip_segment(box, ax, ay, ux, uy, &px, &py, &qx, &qy, &sa, &sb)) {
      if (!open) {
        // Each dashed stretch is its own stroke, its dashes starting where
        // the walk has got to; solid ones share one.
        if (ls.nseg) {
          if (drawn) cairo_stroke(cr);
          drawn = false;
          cairo_set_dash(cr, dash, ls.nseg, run + sa);
        }
        cairo_move_to(cr, px, py);
      }
      cairo_line_to(cr, qx, qy);
      drawn = true;
      double len = hypot(ux - ax, uy - ay);
      open = sb >= len;
      run += len;
    } else {
      if (have) run += hypot(ux - ax, uy - ay);
      open = false;
    }
    ax = ux, ay = uy, have = true;
  }
  if (drawn) cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_restore(cr);
}
