// The vector device (PDF, SVG): lines as cairo stroked paths with the width,
// round joins, butt ends, dashes and colour of the line, as the pixel device
// draws them; fills, images and text as on pixels; markers as one shape
// written once and placed per point in PDF (marker.cc).
//
// A line takes the same walk as on pixels (path_walk, path.cc): a point that
// is not finite breaks the line and restarts the dashes, and segments are
// clipped in double precision to the page widened by the line's half width,
// so a far point neither wraps cairo's fixed-point coordinates nor bloats
// the file.  What shows is stroked a stretch at a time, the dash phase of
// each stretch carried over the clipped-away length before it.
#include <math.h>

#include "figure.h"
#include "path.h"

namespace {

struct stroker {
  cairo_t *cr;
  const double *dash;  // cairo's dash lengths; null: solid
  int32_t ndash;
  double run;  // length since the dashes last started
  bool open;   // the path's current point is the walk's previous point
  bool drawn;  // the path holds something to stroke
};

void vector_visit(void *arg, const path_segment *sg) {
  stroker &k = *static_cast<stroker *>(arg);
  if (!sg) {
    k.open = false;
    k.run = 0;
    return;
  }
  if (sg->shows) {
    if (!k.open) {
      // Each dashed stretch is its own stroke, its dashes starting where the
      // walk has got to; solid ones share one.
      if (k.ndash) {
        if (k.drawn) cairo_stroke(k.cr);
        k.drawn = false;
        cairo_set_dash(k.cr, k.dash, k.ndash, k.run + sg->sa);
      }
      cairo_move_to(k.cr, sg->px, sg->py);
    }
    cairo_line_to(k.cr, sg->qx, sg->qy);
    k.drawn = true;
    k.open = sg->sb >= sg->len;
  } else {
    k.open = false;
  }
  k.run += sg->len;
}

void vector_line(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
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

  // The page in user units, widened by half the line and a unit.
  double pw, ph;
  path_extent(c.t, &pw, &ph);
  double mg = lw / 2 + 1;
  const double box[4] = {-mg, -mg, pw + mg, ph + mg};
  stroker k{cr, dash, ls.nseg, 0, false, false};
  path_walk(c.t, nullptr, box, path_thinning(lw * scale, ls.nseg > 0), n, x, y, vector_visit, &k);
  if (k.drawn) cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_restore(cr);
}

}  // namespace

const fig_device fig_vector_device = {fig_open_context,  fig_close_context, vector_line,
                                      fig_fill_polygon,  fig_draw_raster,   fig_draw_text,
                                      fig_vector_markers};
