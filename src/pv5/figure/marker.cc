// Markers on both devices, from one table of unit outlines.
//
// A scatter of ten thousand points is ten thousand copies of one small
// picture, so each device makes that picture once per operation.  The pixel
// device draws the shape through cairo into a small image, centred on a
// pixel, and lays the image over the canvas at each centre rounded to its
// pixel (cairo's OVER, done here on the canvas's bytes when the canvas is a
// plain image with no clip but a rectangle: a few hundred byte operations a
// marker instead of a path filled through cairo).  For PDF the vector
// device records the shape once on a recording surface and paints it at
// each centre: cairo writes a recording surface used as a source once, as
// a form XObject, and each marker is then a placement of it (a "cm" and a
// "Do"), not a path of its own.  SVG gets a path per marker (below).
//
// Both work in device space (cairo's identity matrix), so a shape keeps its
// orientation whatever way up the canvas's user space is, and the recording
// surface's extents start at 0 (cairo 1.16 misplaces the clip of one whose
// extents start elsewhere).
#include <math.h>
#include <string.h>

#include <algorithm>

#include "figure.h"

namespace {

enum mark_how : uint8_t {
  MARK_ROUND,    // a circle of radius 1; no points
  MARK_CLOSED,   // a polygon through the points: filled, then edged
  MARK_STROKES,  // pairs of points, each pair one stroke: edged only
};

struct mark_outline {
  mark_how how;
  int32_t n;        // points
  const float *xy;  // n (x, y) pairs, radius 1 (half the size), y up
};

const float kSquare[] = {1, 1, -1, 1, -1, -1, 1, -1};
const float kPlus[] = {-1, 0, 1, 0, 0, -1, 0, 1};
const float kCross[] = {-0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f,
                        -0.70710678f, 0.70710678f,  0.70710678f, -0.70710678f};

// By fig_mark_shape.
const mark_outline kShapes[FIG_MARK_SHAPES] = {
    {MARK_ROUND, 0, nullptr},
    {MARK_CLOSED, 4, kSquare},
    {MARK_STROKES, 4, kPlus},
    {MARK_STROKES, 4, kCross},
};

const mark_outline &outline(int32_t shape) {
  return kShapes[shape >= 0 && shape < FIG_MARK_SHAPES ? shape : 0];
}

// The canvas's device pixels per user unit (its scale is uniform).
double device_scale(cairo_t *cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return sqrt(fabs(m.xx * m.yy - m.xy * m.yx));
}

// The marker's measures in device units: radius, edge width, and the half
// side h of a square of 2h + 1 pixels, centred on its middle pixel, that
// holds the shape and its edge.
struct mark_size {
  double r, ew;
  int32_t h;
};

mark_size size_of(const fig_markers &m, double scale) {
  mark_size z;
  z.r = std::max(0.0, double(m.size) * scale / 2);
  z.ew = m.edge_width > 0 ? double(m.edge_width) * scale : 1;
  // Pixels, not kilometres: a marker larger than a big window is drawn at
  // that size, no larger.
  z.r = std::min(z.r, 4096.0), z.ew = std::min(z.ew, 4096.0);
  z.h = int32_t(ceil(z.r + z.ew / 2 + 1));
  return z;
}

// Draws the shape centred at (cx, cy) of cr's current space, y down.
void draw_shape(cairo_t *cr, const fig_markers &m, const mark_size &z, double cx, double cy) {
  const mark_outline &o = outline(m.shape);
  cairo_new_path(cr);
  if (o.how == MARK_ROUND) {
    cairo_arc(cr, cx, cy, z.r, 0, 2 * M_PI);
    cairo_close_path(cr);
  } else {
    for (int32_t i = 0; i < o.n; i++) {
      double x = cx + z.r * o.xy[2 * i], y = cy - z.r * o.xy[2 * i + 1];
      if (o.how == MARK_CLOSED ? i == 0 : i % 2 == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    if (o.how == MARK_CLOSED) cairo_close_path(cr);
  }
  if (o.how != MARK_STROKES && m.fill[3] > 0) {
    cairo_set_source_rgba(cr, m.fill[0], m.fill[1], m.fill[2], m.fill[3]);
    cairo_fill_preserve(cr);
  }
  if (m.edge[3] > 0) {
    cairo_set_source_rgba(cr, m.edge[0], m.edge[1], m.edge[2], m.edge[3]);
    cairo_set_line_width(cr, z.ew);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// Nothing to draw: no markers, or neither colour shows.
bool invisible(const fig_markers &m) {
  bool fill = !fig_mark_stroked(m.shape) && m.fill[3] > 0;
  return m.n <= 0 || !(m.size > 0) || (!fill && !(m.edge[3] > 0));
}

// Marker i's centre in device space, by the canvas's matrix u (plot
// coordinates times sx, sy are its user units); false when it is not finite
// there or absurdly far.
bool centre(const cairo_matrix_t &u, const fig_canvas &c, const fig_markers &m, int32_t i,
            double *dx, double *dy) {
  *dx = double(m.x[i]) * c.t.sx, *dy = double(m.y[i]) * c.t.sy;
  cairo_matrix_transform_point(&u, dx, dy);
  return isfinite(*dx) && isfinite(*dy) && fabs(*dx) < 1e9 && fabs(*dy) < 1e9;
}

// The rectangle the canvas may be drawn in, device pixels (x0, y0, x1, y1,
// end exclusive), when it is an image of 32-bit pixels clipped to at most a
// rectangle; false otherwise.
bool plain_image(cairo_t *cr, int32_t box[4]) {
  cairo_surface_t *s = cairo_get_target(cr);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t f = cairo_image_surface_get_format(s);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return false;
  double ox, oy;
  cairo_surface_get_device_offset(s, &ox, &oy);
  if (ox != 0 || oy != 0) return false;
  box[0] = 0, box[1] = 0;
  box[2] = cairo_image_surface_get_width(s), box[3] = cairo_image_surface_get_height(s);
  cairo_rectangle_list_t *l = cairo_copy_clip_rectangle_list(cr);
  bool ok = l->status == CAIRO_STATUS_SUCCESS && l->num_rectangles <= 1;
  if (ok && l->num_rectangles == 1) {
    // The rectangles come in user space; the clip itself is in device space.
    const cairo_rectangle_t &r = l->rectangles[0];
    double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    int32_t c[4] = {int32_t(ceil(std::min(x0, x1) - 1e-6)), int32_t(ceil(std::min(y0, y1) - 1e-6)),
                    int32_t(floor(std::max(x0, x1) + 1e-6)),
                    int32_t(floor(std::max(y0, y1) + 1e-6))};
    box[0] = std::max(box[0], c[0]), box[1] = std::max(box[1], c[1]);
    box[2] = std::min(box[2], c[2]), box[3] = std::min(box[3], c[3]);
  }
  cairo_rectangle_list_destroy(l);
  return ok;
}

// 255 x 255 / 255, rounded as pixman does.
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The stamp (premultiplied ARGB, side x side) OVER the canvas's pixels with
// its top-left at (x, y), inside box.
void lay(unsigned char *data, int32_t stride, const int32_t box[4], const uint32_t *stamp,
         int32_t side, int32_t x, int32_t y) {
  int32_t i0 = std::max(0, box[0] - x), i1 = std::min(side, box[2] - x);
  int32_t j0 = std::max(0, box[1] - y), j1 = std::min(side, box[3] - y);
  for (int32_t j = j0; j < j1; j++) {
    uint32_t *d = reinterpret_cast<uint32_t *>(data + size_t(y + j) * size_t(stride)) + x;
    const uint32_t *s = stamp + size_t(j) * size_t(side);
    for (int32_t i = i0; i < i1; i++) {
      uint32_t sp = s[i];
      if (!sp) continue;
      uint32_t na = 255 - (sp >> 24);
      if (na == 0) {
        d[i] = sp;
        continue;
      }
      uint32_t dp = d[i], out = 0;
      for (int k = 0; k < 32; k += 8)
        out |= std::min(255u, ((sp >> k) & 255) + mul255((dp >> k) & 255, na)) << k;
      d[i] = out;
    }
  }
}

}  // namespace

bool fig_mark_stroked(int32_t shape) { return outline(shape).how == MARK_STROKES; }

void fig_pixel_markers(const fig_canvas &c, const fig_markers &m) {
  if (invisible(m)) return;
  cairo_t *cr = c.t.ctx;
  mark_size z = size_of(m, device_scale(cr));
  const int32_t side = 2 * z.h + 1;
  cairo_surface_t *st = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t *sc = cairo_create(st);
  draw_shape(sc, m, z, z.h + 0.5, z.h + 0.5);
  cairo_destroy(sc);
  cairo_surface_flush(st);
  if (cairo_surface_status(st) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(st);
    return;
  }
  const uint32_t *stamp = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(st));
  // The stamp's pixels are rows of side words exactly, as cairo lays out
  // 32-bit images.
  bool packed = cairo_image_surface_get_stride(st) == side * 4;
  int32_t box[4];
  cairo_matrix_t u;
  cairo_get_matrix(cr, &u);
  cairo_save(cr);
  if (packed && plain_image(cr, box)) {
    cairo_surface_t *dst = cairo_get_target(cr);
    cairo_surface_flush(dst);
    unsigned char *data = cairo_image_surface_get_data(dst);
    int32_t stride = cairo_image_surface_get_stride(dst);
    int32_t lo[2] = {box[2], box[3]}, hi[2] = {box[0], box[1]};
    for (int32_t i = 0; i < m.n; i++) {
      double dx, dy;
      if (!centre(u, c, m, i, &dx, &dy)) continue;
      int32_t x = int32_t(floor(dx)) - z.h, y = int32_t(floor(dy)) - z.h;
      if (x >= box[2] || y >= box[3] || x + side <= box[0] || y + side <= box[1]) continue;
      lay(data, stride, box, stamp, side, x, y);
      lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
      hi[0] = std::max(hi[0], x + side), hi[1] = std::max(hi[1], y + side);
    }
    if (lo[0] < hi[0])
      cairo_surface_mark_dirty_rectangle(dst, lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
  } else {
    // Any other canvas: the same stamp, laid by cairo.
    for (int32_t i = 0; i < m.n; i++) {
      double dx, dy;
      if (!centre(u, c, m, i, &dx, &dy)) continue;
      cairo_identity_matrix(cr);
      double x = floor(dx) - z.h, y = floor(dy) - z.h;
      cairo_set_source_surface(cr, st, x, y);
      cairo_rectangle(cr, x, y, side, side);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  cairo_surface_destroy(st);
}

void fig_vector_markers(const fig_canvas &c, const fig_markers &m) {
  if (invisible(m)) return;
  cairo_t *cr = c.t.ctx;
  mark_size z = size_of(m, device_scale(cr));
  const double side = 2 * z.h + 1, mid = z.h + 0.5;
  // SVG: a path per marker.  cairo 1.16's SVG surface keeps a snapshot of
  // a recording surface painted into it that it never frees (the fuzzer
  // found 472 bytes and more a marker operation, whenever the recording is
  // destroyed), so the shape is not shared there.
  bool svg = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG;
  cairo_surface_t *rec = nullptr;
  if (!svg) {
    cairo_rectangle_t ext = {0, 0, side, side};
    rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
    cairo_t *rc = cairo_create(rec);
    draw_shape(rc, m, z, mid, mid);
    cairo_destroy(rc);
  }
  cairo_matrix_t u;
  cairo_get_matrix(cr, &u);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  for (int32_t i = 0; i < m.n; i++) {
    double dx, dy;
    if (!centre(u, c, m, i, &dx, &dy)) continue;
    // On a grid of a hundredth of a unit (a point in PDF and SVG), far
    // below what shows: each placement is then written with two decimals,
    // not six, and the file is about a fifth smaller.
    dx = nearbyint(dx * 100) / 100, dy = nearbyint(dy * 100) / 100;
    if (rec) {
      cairo_set_source_surface(cr, rec, dx - mid, dy - mid);
      cairo_paint(cr);
    } else {
      draw_shape(cr, m, z, dx, dy);
    }
  }
  cairo_restore(cr);
  if (rec) cairo_surface_destroy(rec);
}
