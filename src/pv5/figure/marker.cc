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
// Markers with sizes or colours of their own (a scatter coloured through
// a colour map) fall into classes, one for each size (to a quarter of a
// device pixel, far below what shows) and colour met: a stamp, or a shape
// recorded for PDF, is made once per class as the markers come to need it,
// so a million markers of 256 colours cost 256 small pictures and a
// million placements, never a path per marker.
//
// Both work in device space (cairo's identity matrix), so a shape keeps its
// orientation whatever way up the canvas's user space is, and the recording
// surface's extents start at 0 (cairo 1.16 misplaces the clip of one whose
// extents start elsewhere).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "figure.h"

namespace {

enum mark_how : uint8_t {
  MARK_ROUND,    // a circle of radius r; no points
  MARK_CLOSED,   // a polygon through the points: filled, then edged
  MARK_STROKES,  // pairs of points, each pair one stroke: edged only
};

struct mark_outline {
  mark_how how;
  int32_t n;        // points
  const float *xy;  // n (x, y) pairs, radius 1 (half the size), y up
  float r;          // MARK_ROUND: the radius, in halves of the size
};

const float kSquare[] = {1, 1, -1, 1, -1, -1, 1, -1};
const float kPlus[] = {-1, 0, 1, 0, 0, -1, 0, 1};
const float kCross[] = {-0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f,
                        -0.70710678f, 0.70710678f,  0.70710678f, -0.70710678f};
const float kUp[] = {0, 1, -1, -1, 1, -1};
const float kDown[] = {0, -1, 1, 1, -1, 1};
const float kLeft[] = {-1, 0, 1, -1, 1, 1};
const float kRight[] = {1, 0, -1, 1, -1, -1};
const float kDiamond[] = {1, 0, 0, 1, -1, 0, 0, -1};
// Regular polygons with a corner at the top, and a five-pointed star whose
// inner corners lie at 0.382 of the outer (its edges then run straight on
// from one point to the next but one).
const float kPentagon[] = {0,
                           1,
                           -0.95105652f,
                           0.30901699f,
                           -0.58778525f,
                           -0.80901699f,
                           0.58778525f,
                           -0.80901699f,
                           0.95105652f,
                           0.30901699f};
const float kHexagon[] = {0, 1,  -0.8660254f, 0.5,  -0.8660254f, -0.5,
                          0, -1, 0.8660254f,  -0.5, 0.8660254f,  0.5};
const float kStar[] = {0,
                       1,
                       -0.22451399f,
                       0.30901699f,
                       -0.95105652f,
                       0.30901699f,
                       -0.36327126f,
                       -0.11803399f,
                       -0.58778525f,
                       -0.80901699f,
                       0,
                       -0.38196601f,
                       0.58778525f,
                       -0.80901699f,
                       0.36327126f,
                       -0.11803399f,
                       0.95105652f,
                       0.30901699f,
                       0.22451399f,
                       0.30901699f};
const float kVline[] = {0, -1, 0, 1};
const float kHline[] = {-1, 0, 1, 0};

// By fig_mark_shape.
const mark_outline kShapes[FIG_MARK_SHAPES] = {
    {MARK_ROUND, 0, nullptr, 1},   {MARK_CLOSED, 4, kSquare, 0},   {MARK_STROKES, 4, kPlus, 0},
    {MARK_STROKES, 4, kCross, 0},  {MARK_ROUND, 0, nullptr, 0.5},  {MARK_CLOSED, 3, kUp, 0},
    {MARK_CLOSED, 3, kDown, 0},    {MARK_CLOSED, 3, kLeft, 0},     {MARK_CLOSED, 3, kRight, 0},
    {MARK_CLOSED, 4, kDiamond, 0}, {MARK_CLOSED, 5, kPentagon, 0}, {MARK_CLOSED, 6, kHexagon, 0},
    {MARK_CLOSED, 10, kStar, 0},   {MARK_STROKES, 2, kVline, 0},   {MARK_STROKES, 2, kHline, 0},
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

// One look of a marker: its size and edge width in device units and its
// colours.  The markers of one operation have one look, or (sizes or
// colours per marker) one of a few classes of looks.
struct mark_look {
  double size, ew;
  float fill[4], edge[4];
};

// The marker's measures in device units: radius, edge width, and the half
// side h of a square of 2h + 1 pixels, centred on its middle pixel, that
// holds the shape and its edge.
struct mark_size {
  double r, ew;
  int32_t h;
};

mark_size size_of(const mark_look &k) {
  mark_size z;
  z.r = std::max(0.0, k.size / 2);
  z.ew = k.ew;
  // Pixels, not kilometres: a marker larger than a big window is drawn at
  // that size, no larger.
  z.r = std::min(z.r, 4096.0), z.ew = std::min(z.ew, 4096.0);
  z.h = int32_t(ceil(z.r + z.ew / 2 + 1));
  return z;
}

// Whether the operation gives its markers sizes or colours of their own.
bool per_marker(const fig_markers &m) {
  return m.sizes || (m.colour && m.palette && m.npalette > 0);
}

// The look shared by all markers, at the canvas's scale.
mark_look common_look(const fig_markers &m, double scale) {
  mark_look k;
  k.size = double(m.size) * scale;
  k.ew = m.edge_width > 0 ? double(m.edge_width) * scale : 1;
  memcpy(k.fill, m.fill, sizeof k.fill), memcpy(k.edge, m.edge, sizeof k.edge);
  return k;
}

// Marker i's look, from the common one k0, and the key of its class;
// false when it draws nothing (no size).
bool look_of(const fig_markers &m, int32_t i, double scale, const mark_look &k0, mark_look *k,
             uint64_t *key) {
  *k = k0;
  uint64_t q = 0;
  if (m.sizes) {
    double s = double(m.sizes[i]) * scale;
    if (!(s > 0)) return false;
    q = uint64_t(llround(std::min(s, 8192.0) * 4));
    k->size = double(q) / 4;
  }
  uint64_t c = 1 << 16;
  if (m.colour && m.palette && m.npalette > 0) {
    c = m.colour[i] < m.npalette ? m.colour[i] : uint64_t(m.npalette - 1);
    memcpy(m.colour_edge ? k->edge : k->fill, m.palette + 4 * c, 4 * sizeof(float));
  }
  *key = q << 17 | c;
  return true;
}

// Draws the shape centred at (cx, cy) of cr's current space, y down.
void draw_shape(cairo_t *cr, int32_t shape, const mark_look &k, const mark_size &z, double cx,
                double cy) {
  const mark_outline &o = outline(shape);
  cairo_new_path(cr);
  if (o.how == MARK_ROUND) {
    cairo_arc(cr, cx, cy, z.r * o.r, 0, 2 * M_PI);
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
  if (o.how != MARK_STROKES && k.fill[3] > 0) {
    cairo_set_source_rgba(cr, k.fill[0], k.fill[1], k.fill[2], k.fill[3]);
    cairo_fill_preserve(cr);
  }
  if (k.edge[3] > 0) {
    cairo_set_source_rgba(cr, k.edge[0], k.edge[1], k.edge[2], k.edge[3]);
    cairo_set_line_width(cr, z.ew);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// Nothing to draw: no markers, or neither colour shows.
bool invisible(const fig_markers &m) {
  if (m.n <= 0) return true;
  if (per_marker(m)) return false;  // each marker's look decides
  bool fill = !fig_mark_stroked(m.shape) && m.fill[3] > 0;
  return !(m.size > 0) || (!fill && !(m.edge[3] > 0));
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

// A marker's picture for the pixel device: premultiplied ARGB, side x side
// pixels packed in rows, its centre pixel at (h, h); and for each row the
// columns that hold ink (first, end), so laying it skips the empty corners.
struct mark_stamp {
  cairo_surface_t *s = nullptr;
  const uint32_t *px = nullptr;
  int32_t side = 0, h = 0;
  std::vector<int32_t> span;
};

// Draws look k of the shape into a new stamp; false when cairo could not
// make it (st is then empty).
bool make_stamp(int32_t shape, const mark_look &k, mark_stamp *st) {
  mark_size z = size_of(k);
  const int32_t side = 2 * z.h + 1;
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t *sc = cairo_create(s);
  draw_shape(sc, shape, k, z, z.h + 0.5, z.h + 0.5);
  cairo_destroy(sc);
  cairo_surface_flush(s);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  st->s = s, st->side = side, st->h = z.h;
  st->px = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(s));
  // The stamp's pixels are rows of side words exactly, as cairo lays out
  // 32-bit images; otherwise it is only laid by cairo.
  if (cairo_image_surface_get_stride(s) != side * 4) st->px = nullptr;
  if (st->px) {
    st->span.assign(2 * size_t(side), 0);
    for (int32_t j = 0; j < side; j++) {
      const uint32_t *row = st->px + size_t(j) * size_t(side);
      int32_t a = 0, b = side;
      while (a < b && !row[a]) a++;
      while (b > a && !row[b - 1]) b--;
      st->span[2 * size_t(j)] = a, st->span[2 * size_t(j) + 1] = b;
    }
  }
  return true;
}

// The stamp OVER the canvas's pixels with its top-left at (x, y), inside
// box.
void lay(unsigned char *data, int32_t stride, const int32_t box[4], const mark_stamp &st, int32_t x,
         int32_t y) {
  const int32_t side = st.side;
  int32_t i0 = std::max(0, box[0] - x), i1 = std::min(side, box[2] - x);
  int32_t j0 = std::max(0, box[1] - y), j1 = std::min(side, box[3] - y);
  for (int32_t j = j0; j < j1; j++) {
    uint32_t *d = reinterpret_cast<uint32_t *>(data + size_t(y + j) * size_t(stride)) + x;
    const uint32_t *s = st.px + size_t(j) * size_t(side);
    int32_t a = std::max(i0, st.span[2 * size_t(j)]), b = std::min(i1, st.span[2 * size_t(j) + 1]);
    for (int32_t i = a; i < b; i++) {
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

// The stamps of one operation's classes, made as markers need them.  Past
// a budget of bytes (sizes and colours without end) it starts again empty,
// so a pathological scatter costs time, not memory.
struct stamp_cache {
  std::vector<mark_stamp> all;
  std::unordered_map<uint64_t, size_t> at;
  size_t bytes = 0;
  static constexpr size_t kBudget = size_t(64) << 20;
  ~stamp_cache() { clear(); }
  void clear() {
    for (mark_stamp &s : all) cairo_surface_destroy(s.s);
    all.clear(), at.clear(), bytes = 0;
  }
  // The stamp of class key in look k, or null when it cannot be made.
  const mark_stamp *get(uint64_t key, int32_t shape, const mark_look &k) {
    auto it = at.find(key);
    if (it != at.end()) return &all[it->second];
    if (bytes > kBudget) clear();
    mark_stamp st;
    if (!make_stamp(shape, k, &st)) return nullptr;
    bytes += 4 * size_t(st.side) * size_t(st.side);
    at.emplace(key, all.size());
    all.push_back(std::move(st));
    return &all.back();
  }
};

}  // namespace

bool fig_mark_stroked(int32_t shape) { return outline(shape).how == MARK_STROKES; }

void fig_pixel_markers(const fig_canvas &c, const fig_markers &m) {
  if (invisible(m)) return;
  cairo_t *cr = c.t.ctx;
  const double scale = device_scale(cr);
  const mark_look k0 = common_look(m, scale);
  const bool per = per_marker(m);
  stamp_cache stamps;
  // The stamp of marker i: the one of all, or its class's (the last class
  // asked for answered at once: neighbours often share one).
  uint64_t last_key = UINT64_MAX;
  const mark_stamp *last = nullptr;
  const mark_stamp *one = per ? nullptr : stamps.get(0, m.shape, k0);
  if (!per && !one) return;
  auto stamp_of = [&](int32_t i) -> const mark_stamp * {
    if (!per) return one;
    mark_look k;
    uint64_t key;
    if (!look_of(m, i, scale, k0, &k, &key)) return nullptr;
    if (key != last_key || !last) last = stamps.get(key, m.shape, k), last_key = key;
    return last;
  };
  int32_t box[4];
  cairo_matrix_t u;
  cairo_get_matrix(cr, &u);
  cairo_save(cr);
  if (plain_image(cr, box)) {
    cairo_surface_t *dst = cairo_get_target(cr);
    cairo_surface_flush(dst);
    unsigned char *data = cairo_image_surface_get_data(dst);
    int32_t stride = cairo_image_surface_get_stride(dst);
    int32_t lo[2] = {box[2], box[3]}, hi[2] = {box[0], box[1]};
    for (int32_t i = 0; i < m.n; i++) {
      double dx, dy;
      if (!centre(u, c, m, i, &dx, &dy)) continue;
      const mark_stamp *st = stamp_of(i);
      if (!st) continue;
      const int32_t side = st->side;
      int32_t x = int32_t(floor(dx)) - st->h, y = int32_t(floor(dy)) - st->h;
      if (x >= box[2] || y >= box[3] || x + side <= box[0] || y + side <= box[1]) continue;
      if (st->px) {
        lay(data, stride, box, *st, x, y);
      } else {
        // A stamp with padded rows: laid by cairo.
        cairo_surface_mark_dirty(dst);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, st->s, x, y);
        cairo_rectangle(cr, x, y, side, side);
        cairo_fill(cr);
        cairo_surface_flush(dst);
      }
      lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
      hi[0] = std::max(hi[0], x + side), hi[1] = std::max(hi[1], y + side);
    }
    if (lo[0] < hi[0])
      cairo_surface_mark_dirty_rectangle(dst, lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
  } else {
    // Any other canvas: the same stamps, laid by cairo.
    for (int32_t i = 0; i < m.n; i++) {
      double dx, dy;
      if (!centre(u, c, m, i, &dx, &dy)) continue;
      const mark_stamp *st = stamp_of(i);
      if (!st) continue;
      cairo_identity_matrix(cr);
      double x = floor(dx) - st->h, y = floor(dy) - st->h;
      cairo_set_source_surface(cr, st->s, x, y);
      cairo_rectangle(cr, x, y, st->side, st->side);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void fig_vector_markers(const fig_canvas &c, const fig_markers &m) {
  if (invisible(m)) return;
  cairo_t *cr = c.t.ctx;
  const double scale = device_scale(cr);
  const mark_look k0 = common_look(m, scale);
  const bool per = per_marker(m);
  // SVG: a path per marker.  cairo 1.16's SVG surface keeps a snapshot of
  // a recording surface painted into it that it never frees (the fuzzer
  // found 472 bytes and more a marker operation, whenever the recording is
  // destroyed), so the shape is not shared there.
  bool svg = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG;
  // Elsewhere (PDF) each class's shape is recorded once, as markers need it.
  struct recorded {
    cairo_surface_t *rec;
    double mid;
  };
  std::vector<recorded> recs;
  std::unordered_map<uint64_t, size_t> at;
  auto record = [&](uint64_t key, const mark_look &k) -> const recorded & {
    auto it = at.find(key);
    if (it != at.end()) return recs[it->second];
    mark_size z = size_of(k);
    const double side = 2 * z.h + 1, mid = z.h + 0.5;
    cairo_rectangle_t ext = {0, 0, side, side};
    cairo_surface_t *rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
    cairo_t *rc = cairo_create(rec);
    draw_shape(rc, m.shape, k, z, mid, mid);
    cairo_destroy(rc);
    at.emplace(key, recs.size());
    recs.push_back({rec, mid});
    return recs.back();
  };
  cairo_matrix_t u;
  cairo_get_matrix(cr, &u);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  for (int32_t i = 0; i < m.n; i++) {
    double dx, dy;
    if (!centre(u, c, m, i, &dx, &dy)) continue;
    mark_look k = k0;
    uint64_t key = 0;
    if (per && !look_of(m, i, scale, k0, &k, &key)) continue;
    // On a grid of a hundredth of a unit (a point in PDF and SVG), far
    // below what shows: each placement is then written with two decimals,
    // not six, and the file is about a fifth smaller.
    dx = nearbyint(dx * 100) / 100, dy = nearbyint(dy * 100) / 100;
    if (svg) {
      draw_shape(cr, m.shape, k, size_of(k), dx, dy);
    } else {
      const recorded &r = record(key, k);
      cairo_set_source_surface(cr, r.rec, dx - r.mid, dy - r.mid);
      cairo_paint(cr);
    }
  }
  cairo_restore(cr);
  for (recorded &r : recs) cairo_surface_destroy(r.rec);
}
