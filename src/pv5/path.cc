// Vector drawing: one open polyline or one filled polygon per call, into the
// window and with the pen the caller hands over (the window table's slot,
// style.cc's line state with its colour resolved).
//
// Fills go to cairo.  Lines are drawn by our own rasterizers (lines/)
// straight into the window's backing store (hairline.cc up to one device
// pixel wide, capsule.cc up to 32, stroke.cc beyond), because every plot
// pays for its lines and cairo's general stroker is many times slower than
// plot lines need.  Getting there, this file turns the points into device
// pieces:
//  - plot units times sx, sy, then the context's transform, in double;
//  - a NaN or infinite coordinate breaks the polyline: the segments touching
//    it are not drawn and the dash pattern starts afresh after it;
//  - a solid line's points are thinned to those that change the picture
//    (lines/simplify.cc: at most a sixteenth of a pixel off, each dense
//    pixel column's extent kept), before clipping;
//  - every segment is clipped in double precision to the window widened by
//    half the line width (and, for wide lines, to the stretch of its own
//    direction that the window spans), so far points cost nothing and draw
//    exactly where they belong;
//  - dashes are walked in device units with the phase carried across
//    vertices, and only over the visible stretch of each segment: the skipped
//    length advances the phase in one step.
// The first four steps are path_walk, which the vector device (PDF, SVG:
// figure/vector.cc) takes too, so a line breaks and clips alike on every
// device.
// A polygon drops its points that are not finite and is clipped to a box
// half a window beyond the window before cairo fills it, which changes
// nothing inside the window and keeps cairo's fixed-point coordinates from
// wrapping around on values like 1e30.
#include "path.h"

#include <math.h>

#include <vector>

#include "clip.h"
#include "lines.h"
#include "simplify.h"

// How much finer than its own units a vector page is thinned.
const double kVectorThinning = 2;

// Whether solid lines are thinned before drawing (pv5 --no-simplify: not).
static bool simplify_lines = true;

void path_simplify(bool on) { simplify_lines = on; }

namespace {

// The pixel cairo paints for a colour (0xRRGGBB), so lines and fills of one
// colour match to the bit whatever cairo's rounding and clamping are; one
// pixel painted whenever the colour changes.
uint32_t pixel_of(double r, double g, double b) {
  static cairo_surface_t *one;
  static double last[3] = {-1, -1, -1};
  static uint32_t px;
  if (r == last[0] && g == last[1] && b == last[2] && one) return px;
  if (!one) one = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t *c = cairo_create(one);
  cairo_set_source_rgba(c, r, g, b, 1.0);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(one);
  const unsigned char *d = cairo_image_surface_get_data(one);
  px = d ? (uint32_t)(d[0] | d[1] << 8 | d[2] << 16) : 0;
  last[0] = r, last[1] = g, last[2] = b;
  return px;
}

// Where the pieces of one polyline are built; reused from call to call.
line_pieces pieces;

struct walker {
  double box[4];              // clip box, device units
  double wx0, wy0, wx1, wy1;  // the window itself (wide lines only)
  bool along;                 // also clip to the window's span along each segment
  const double *dash;         // device lengths, on, off, ...; null: solid
  int32_t ndash;
  double period;
  int32_t di;       // current dash entry
  double dleft;     // what remains of it
  double dnear;     // a remainder below this ends the entry
  bool pen;         // the last piece ends at the walk's current point
  double cost;      // wide dashes: the rasterizer's work so far, in cells
  double dashcell;  // a dash's cells besides twice its length
};

// Dashes of a line far wider than they are long are stripes across the
// whole window, each costing the rasterizer the window's height or more; a
// record of thousands of such segments would hold the server for minutes.
// Past this much work (some seconds' worth) on one polyline, the window is
// hatched over and over already, and the rest of the polyline is drawn
// solid.
const double kDashCells = 4e7;

// Up to this device width, lines are drawn as capsules: their work grows
// with the square of the width, the scanline stroker's with the width, and
// on plot lines (segments a few pixels long) they cost the same at about 60.
const double kCapsuleWidth = 32;

// Device points are kept to 1/256 pixel, rounded half to even, as cairo
// keeps them: lengths, and so the dashes' ends, come out as cairo (which
// drew every line before) measures them, so a dash that ends right at a
// vertex keeps or loses its join as it always did.  Beyond 2^52/256 every
// double is on the grid already.
double on_grid(double v) {
  const double kMagic = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
  double s = v * 256;
  if (fabs(s) < 1e15) s = (s + kMagic) - kMagic;
  return s / 256;
}

void dash_restart(walker &w) {
  w.di = 0;
  w.dleft = w.ndash ? w.dash[0] : 0;
  w.pen = false;
}

// Moves the dash phase on by len without drawing.
void dash_skip(walker &w, double len) {
  if (!w.ndash || len <= 0) return;
  if (len >= w.dleft) {
    len -= w.dleft;
    w.di = (w.di + 1) % w.ndash;
    // Whole periods change nothing: one step, however far the skip.
    if (len >= w.period) len = fmod(len, w.period);
    while (len >= w.dash[w.di]) {
      len -= w.dash[w.di];
      w.di = (w.di + 1) % w.ndash;
    }
    w.dleft = w.dash[w.di];
  }
  w.dleft -= len;
  if (w.dleft <= 0) {  // rounding: never an empty entry
    w.di = (w.di + 1) % w.ndash;
    w.dleft = w.dash[w.di];
  }
}

void piece_point(double x, double y) {
  pieces.xy.push_back(x);
  pieces.xy.push_back(y);
}

void piece_begin(double x, double y) {
  pieces.start.push_back((int32_t)(pieces.xy.size() / 2));
  piece_point(x, y);
}

// The visible stretch p-q of a segment (p at the current dash phase).
void walk_visible(walker &w, double px, double py, double qx, double qy) {
  double len = hypot(qx - px, qy - py);
  if (!w.ndash) {
    if (!w.pen) piece_begin(px, py);
    piece_point(qx, qy);
    w.pen = true;
    return;
  }
  double ux = len > 0 ? (qx - px) / len : 0, uy = len > 0 ? (qy - py) / len : 0;
  double s = 0;
  while (s < len) {
    double step = w.dleft < len - s ? w.dleft : len - s;
    bool on = (w.di & 1) == 0;
    if (on) {
      if (!w.pen) piece_begin(px + ux * s, py + uy * s);
      double e = s + step;
      if (e >= len)
        piece_point(qx, qy);
      else
        piece_point(px + ux * e, py + uy * e);
    }
    w.pen = on;
    if (on && w.dashcell > 0) {
      w.cost += 2 * step + w.dashcell;
      if (w.cost > kDashCells) {
        w.ndash = 0;
        w.pen = false;
        if (s + step < len) walk_visible(w, px + ux * (s + step), py + uy * (s + step), qx, qy);
        return;
      }
    }
    s += step;
    w.dleft -= step;
    if (w.dleft < w.dnear) {
      // As cairo steps its dashes: what is left over (less than half a
      // 1/256 unit) goes to the next entry.
      w.di = (w.di + 1) % w.ndash;
      w.dleft += w.dash[w.di];
      w.pen = false;
    }
  }
  // A wide dash that starts right at the vertex ending this stretch is
  // joined to it, as cairo joins it: begin it a hair before the vertex.
  if (w.along && (w.di & 1) == 0 && !w.pen && len > 0) {
    const double hair = 1.0 / 4096;
    piece_begin(qx - ux * hair, qy - uy * hair);
    piece_point(qx, qy);
    w.pen = true;
  }
}

// Narrows the visible stretch p-q to the part of its direction's axis the
// window spans: beyond it, neither the stroke nor a round join at its ends
// can reach the window.  Answers false when nothing is left; a and b are the
// distances of the new ends from p.
bool window_span(const walker &w, double px, double py, double qx, double qy, double *a,
                 double *b) {
  double len = hypot(qx - px, qy - py);
  *a = 0, *b = len;
  if (len == 0) return true;
  double ux = (qx - px) / len, uy = (qy - py) / len;
  double c0 = (w.wx0 - px) * ux, c1 = (w.wx1 - px) * ux;
  double d0 = (w.wy0 - py) * uy, d1 = (w.wy1 - py) * uy;
  double lo = (c0 < c1 ? c0 : c1) + (d0 < d1 ? d0 : d1) - 1;
  double hi = (c0 > c1 ? c0 : c1) + (d0 > d1 ? d0 : d1) + 1;
  if (lo > *a) *a = lo;
  if (hi < *b) *b = hi;
  return *a < *b;
}

// One segment between finite points, as path_walk clipped it.
void walk_segment(walker &w, const path_segment &sg) {
  if (!sg.shows) {
    w.pen = false;
    dash_skip(w, sg.len);
    return;
  }
  double px = sg.px, py = sg.py, qx = sg.qx, qy = sg.qy, sa = sg.sa, sb = sg.sb;
  double len = sg.len;
  if (w.along) {
    double a, b;
    double vis = hypot(qx - px, qy - py);
    if (!window_span(w, px, py, qx, qy, &a, &b)) {
      w.pen = false;
      dash_skip(w, len);
      return;
    }
    if (a > 0 || b < vis) {
      double ux = (qx - px) / vis, uy = (qy - py) / vis;
      if (b < vis) qx = px + ux * b, qy = py + uy * b, sb = sa + b;
      if (a > 0) px = px + ux * a, py = py + uy * a, sa = sa + a;
    }
  }
  if (sa > 0) {
    w.pen = false;  // cut where nothing of the stroke shows
    dash_skip(w, sa);
  }
  walk_visible(w, px, py, qx, qy);
  if (sb < len) {
    w.pen = false;
    dash_skip(w, len - sb);
  }
}

void pixel_visit(void *arg, const path_segment *sg) {
  walker &w = *static_cast<walker *>(arg);
  if (sg)
    walk_segment(w, *sg);
  else
    dash_restart(w);
}

// The polygon in user units, its points not finite dropped, clipped to the
// window (x 0 to sx, y 0 to sx times its aspect) widened by half its size.
void fill_polygon(const draw_target &t, int32_t n, const float *x, const float *y) {
  cairo_t *c = t.ctx;
  std::vector<double> ax, ay;
  ax.reserve(size_t(n));
  ay.reserve(size_t(n));
  for (int32_t i = 0; i < n; i++) {
    double qx = double(x[i] * t.sx), qy = double(y[i] * t.sy);
    if (isfinite(qx) && isfinite(qy)) ax.push_back(qx), ay.push_back(qy);
  }
  double xw, yh;
  path_extent(t, &xw, &yh);
  if (!(yh > 0)) yh = 1;
  double m = 0.5 * (xw > yh ? xw : yh);
  const double k[4] = {-m, -m, xw + m, yh + m};
  clip_polygon(k, &ax, &ay);
  cairo_new_path(c);
  if (ax.size() < 3) return;
  cairo_move_to(c, ax[0], ay[0]);
  for (size_t i = 1; i < ax.size(); i++) cairo_line_to(c, ax[i], ay[i]);
  cairo_fill(c);  // closes the path implicitly; non-zero winding (gcprep)
}

// The window's backing store as a line target, flushed for direct access;
// false when it is not a 32-bit image or has no pixels.
bool open_backing_store(cairo_t *c, cairo_surface_t **s, line_target *t) {
  // Every window's context draws on an image surface.
  *s = cairo_get_target(c);
  cairo_format_t fmt = cairo_image_surface_get_format(*s);
  if (fmt != CAIRO_FORMAT_RGB24 && fmt != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(*s);
  *t = {cairo_image_surface_get_data(*s), cairo_image_surface_get_width(*s),
        cairo_image_surface_get_height(*s), cairo_image_surface_get_stride(*s)};
  return t->data && t->w > 0 && t->h > 0;
}

// Sets the walker up for a line of device width dw in target t: the clip
// box, the dash pattern in device lengths (into dash[6]) and the ink a
// hairline carries.  A pattern finer than a hundredth of a pixel shows as
// its share of ink instead.
void start_walk(walker &w, const line_target &t, double dw, const lstyle &ls, double scale,
                double dash[6], double *ink) {
  bool hair = dw <= 1;
  double margin = hair ? 1 : dw / 2 + 1;
  w.box[0] = -margin, w.box[1] = -margin, w.box[2] = t.w + margin, w.box[3] = t.h + margin;
  w.wx0 = 0, w.wy0 = 0, w.wx1 = t.w, w.wy1 = t.h;
  w.along = !hair;
  w.cost = 0;
  // A dash's stroke outline: its two ends, at most the window's perimeter.
  w.dashcell = hair ? 0 : 2 * fmin(dw, 2.0 * (t.w + t.h)) + 16;

  // Dashes in user units, so the pattern scales with the window.
  double on = 0;
  w.period = 0;
  for (int32_t i = 0; i < ls.nseg; i++) {
    dash[i] = ls.segs[i] * scale;
    w.period += dash[i];
    if (i % 2 == 0) on += dash[i];
  }
  w.dash = dash;
  w.ndash = ls.nseg;
  w.dnear = scale / 512;
  *ink = hair ? dw : 1;
  for (int32_t i = 0; i < ls.nseg; i++) {
    if (dash[i] < 0.01 || !isfinite(dash[i])) {
      w.ndash = 0;
      if (w.period > 0 && isfinite(w.period)) *ink *= on / w.period;
      break;
    }
  }
  pieces.xy.clear();
  pieces.start.clear();
  dash_restart(w);
}

// One open polyline, by the rasterizer its device width calls for.
void stroke_polyline(const draw_target &into, const line_pen &pen, int32_t n, const float *x,
                     const float *y) {
  cairo_surface_t *s;
  line_target t;
  if (!open_backing_store(into.ctx, &s, &t)) return;

  // User units to device: the context's transform (uniform scale, y down).
  cairo_matrix_t m;
  cairo_get_matrix(into.ctx, &m);
  double scale = sqrt(fabs(m.xx * m.yy - m.xy * m.yx));
  if (!(scale > 0) || !isfinite(scale)) return;  // a window with no width shows nothing

  // Width 0 is the thinnest line the screen can show, one pixel, as
  // PostScript has it.
  double dw = pen.width == 0 ? 1.0 : pen.width * scale;
  walker w;
  double dash[6], ink;
  start_walk(w, t, dw, *pen.dash, scale, dash, &ink);
  path_walk(into, &m, w.box, path_thinning(dw, w.ndash > 0), n, x, y, pixel_visit, &w);
  if (pieces.start.empty()) return;
  pieces.start.push_back((int32_t)(pieces.xy.size() / 2));

  uint32_t rgb = pixel_of(pen.r, pen.g, pen.b);
  if (dw <= 1)
    hairline_pieces(t, rgb, ink, pieces);
  else if (dw <= kCapsuleWidth)
    capsule_pieces(t, rgb, dw, pieces);
  else
    stroke_pieces(t, rgb, dw, pieces);
  cairo_surface_mark_dirty(s);
}

}  // namespace

void path_extent(const draw_target &t, double *w, double *h) {
  plat_rect r;
  plat_window_content_bounds(t.win, &r);
  double cw = r.right > r.left ? double(r.right - r.left) : 1.0;
  *w = t.sx;
  *h = t.aspect > 0 ? double(t.sx) * t.aspect : double(t.sx) * double(r.bottom - r.top) / cw;
}

double path_thinning(double dw, bool dashed) {
  // A dash pattern is walked along every point, so dashed lines keep them
  // all.  A wide line's edges lie half its width from the points, and turn
  // with its segments: a chord a little off the curve's direction moves
  // them by that angle times the half width, so the allowance shrinks with
  // it.
  if (!simplify_lines || dashed) return 0;
  return kSimplifyTolerance / fmax(1.0, dw / 2);
}

void path_walk(const draw_target &t, const cairo_matrix_t *m, const double box[4], double thin,
               int32_t n, const float *x, const float *y, path_visit visit, void *arg) {
  // Thinning works in device pixels (its pixel columns are the device's);
  // the points go on in m's device space, or in user units when m is null,
  // where the kept ones are taken back from the device.  A vector page's
  // units are points, larger than a window's pixels (at 96 dpi a point is
  // 4/3 of a pixel), so vectors are thinned on a grid twice as fine.
  bool thinning = thin > 0;
  cairo_matrix_t dev, inv;
  if (thinning && !m) {
    cairo_matrix_t fine;
    cairo_matrix_init_scale(&fine, kVectorThinning, kVectorThinning);
    cairo_get_matrix(t.ctx, &dev);
    cairo_matrix_multiply(&dev, &dev, &fine);
    inv = dev;
    thinning = cairo_matrix_invert(&inv) == CAIRO_STATUS_SUCCESS;
  }
  double ax = 0, ay = 0;
  bool have = false;  // ax, ay hold the previous finite point
  auto to = [&](double bx, double by) {
    if (have) {
      path_segment sg;
      sg.shows = clip_segment(box, ax, ay, bx, by, &sg.px, &sg.py, &sg.qx, &sg.qy, &sg.sa, &sg.sb);
      sg.len = hypot(bx - ax, by - ay);
      visit(arg, &sg);
    }
    ax = bx, ay = by, have = true;
  };
  simplifier sim;
  double kept[2 * kSimplifyOut];
  if (thinning) simplify_start(sim, thin);
  auto release = [&](int k) {
    for (int j = 0; j < k; j++) {
      double kx = kept[2 * j], ky = kept[2 * j + 1];
      if (!m) cairo_matrix_transform_point(&inv, &kx, &ky);
      to(kx, ky);
    }
  };
  for (int32_t i = 0; i < n; i++) {
    double ux = (double)x[i] * t.sx, uy = (double)y[i] * t.sy;
    if (!isfinite(ux) || !isfinite(uy)) {
      if (thinning) release(simplify_finish(sim, kept));
      have = false;
      visit(arg, nullptr);
      continue;
    }
    double bx = ux, by = uy;
    if (m) {
      bx = on_grid(m->xx * ux + m->xy * uy + m->x0);
      by = on_grid(m->yx * ux + m->yy * uy + m->y0);
    }
    if (!thinning) {
      to(bx, by);
      continue;
    }
    if (!m) cairo_matrix_transform_point(&dev, &bx, &by);
    release(simplify_point(sim, bx, by, kept));
  }
  if (thinning) release(simplify_finish(sim, kept));
}

int32_t pathop(const draw_target &into, const line_pen &pen, bool fill, int32_t n, const float *x,
               const float *y) {
  // Fewer than two points make no line and no area.
  if (n < 2) return 0;
  if (fill) {
    cairo_set_source_rgba(into.ctx, pen.r, pen.g, pen.b, 1.0);
    fill_polygon(into, n, x, y);
  } else {
    stroke_polyline(into, pen, n, x, y);
  }
  return 0;
}

void path_fill_pieces(const draw_target &t, const line_pen &pen, int32_t n, const float *x,
                      const float *y) {
  cairo_t *c = t.ctx;
  double xw, yh;
  path_extent(t, &xw, &yh);
  if (!(yh > 0)) yh = 1;
  double m = 0.5 * (xw > yh ? xw : yh);
  const double k[4] = {-m, -m, xw + m, yh + m};
  cairo_new_path(c);
  bool any = false;
  std::vector<double> ax, ay;
  for (int32_t i = 0; i <= n; i++) {
    double qx = i < n ? double(x[i] * t.sx) : NAN, qy = i < n ? double(y[i] * t.sy) : NAN;
    if (isfinite(qx) && isfinite(qy)) {
      ax.push_back(qx), ay.push_back(qy);
      continue;
    }
    clip_polygon(k, &ax, &ay);
    if (ax.size() >= 3) {
      cairo_move_to(c, ax[0], ay[0]);
      for (size_t j = 1; j < ax.size(); j++) cairo_line_to(c, ax[j], ay[j]);
      cairo_close_path(c);
      any = true;
    }
    ax.clear(), ay.clear();
  }
  if (!any) return;
  cairo_set_source_rgba(c, pen.r, pen.g, pen.b, 1.0);
  cairo_fill(c);  // non-zero winding: pieces that do not overlap keep their own
}
