// Curves, fills and markers in data units.  Everything is checked before
// the first record goes out, so a refused call has drawn nothing; then the
// data are mapped and clipped in blocks and sent as "dr" and "fi" records.
#include <math.h>

#include "axes_internal.h"

namespace {

// What every drawing call checks first.
int check_data(pv5c_axes *ax, size_t n, const double *x, const double *y, int color) {
  if (!x || !y) return pv5c_fail(ax->h, PV5C_EARG, "%s: no data", !x ? "x" : "y");
  if (n == 0) return pv5c_fail(ax->h, PV5C_EARG, "x, y: no data (empty arrays)");
  if (!pv5_fits16(color))
    return pv5c_fail(ax->h, PV5C_EARG, "color: index %d does not fit 16 bits", color);
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  // Data that a logarithmic axis can show nothing of is a mistake, not a gap.
  const double *v[2] = {x, y};
  for (int i = 0; i < 2; i++) {
    if (!ax->setup.ax[i].log) continue;
    size_t k = 0;
    while (k < n && !(v[i][k] > 0)) k++;
    if (k == n)
      return pv5c_fail(ax->h, PV5C_EARG, "%s: no value above 0 for a logarithmic axis",
                       i ? "y" : "x");
  }
  return PV5C_OK;
}

// The identity map: marker shapes are already in plot units.
const axes_map1 kIdentity[2] = {{0, 1, false}, {0, 1, false}};

}  // namespace

int pv5c_axes_plot(pv5c_axes *ax, size_t n, const double *x, const double *y, int width, int style,
                   int color, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (!pv5_fits16(width) || !pv5_fits16(style))
    return pv5c_fail(ax->h, PV5C_EARG, "width, style: %d, %d do not fit 16 bits", width, style);
  int rc = check_data(ax, n, x, y, color);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = 0;
  // Blocks of points, each starting at the last point of the one before
  // (as pv5c_dr splits a line), keep the memory small at any length.
  const size_t kBlock = size_t(1) << 16;
  std::vector<float> ox, oy;
  ox.reserve(kBlock + kBlock / 2);
  oy.reserve(kBlock + kBlock / 2);
  for (size_t start = 0; start + 1 < n || start == 0;) {
    size_t len = n - start < kBlock ? n - start : kBlock;
    ox.clear();
    oy.clear();
    bool pen = false;
    axes_clip_line(ax->map, ax->lay.vp, x + start, y + start, len, &ox, &oy, &pen);
    if (ox.size() >= 2) {
      pv5c_line l = {int(ox.size()), width, style, color, ox.data(), oy.data()};
      int32_t r = 0;
      rc = pv5c_dr(ax->h, 1, &l, &r);
      if (reply) *reply = r;
      if (rc != PV5C_OK || r != 0) return rc;
    }
    if (start + len >= n) break;
    start += len - 1;
  }
  return PV5C_OK;
}

int pv5c_axes_fill(pv5c_axes *ax, size_t n, const double *x, const double *y, int color,
                   int32_t *reply) {
  if (!ax) return PV5C_EARG;
  int rc = check_data(ax, n, x, y, color);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = 0;
  std::vector<double> px, py;
  px.reserve(n);
  py.reserve(n);
  for (size_t i = 0; i < n; i++) {
    double X = axes_fwd(ax->map[0], x[i]), Y = axes_fwd(ax->map[1], y[i]);
    if (isfinite(X) && isfinite(Y)) px.push_back(X), py.push_back(Y);
  }
  axes_clip_poly(ax->lay.vp, &px, &py);
  if (px.size() < 3) return PV5C_OK;
  std::vector<float> fx(px.begin(), px.end()), fy(py.begin(), py.end());
  if (fx.size() > 32767)
    return pv5c_fail(ax->h, PV5C_ETOOBIG, "x, y: %zu vertices after clipping, at most 32767",
                     fx.size());
  pv5c_poly p = {color, int(fx.size()), fx.data(), fy.data()};
  return pv5c_fi(ax->h, 1, &p, reply);
}

namespace {

// Marker outlines and fills gathered for a few records at a time.
struct MarkBatch {
  std::vector<float> lx, ly;   // outline points, groups one after another
  std::vector<size_t> lstart;  // where each outline group starts
  std::vector<float> fx, fy;
  std::vector<size_t> fstart;
  size_t fbytes = 0;
};

int flush_marks(pv5c_axes *ax, MarkBatch &b, int width, int color, int32_t *reply) {
  int32_t r = 0;
  int rc = PV5C_OK;
  size_t nl = b.lstart.size();
  if (nl) {
    std::vector<pv5c_line> lines(nl);
    for (size_t i = 0; i < nl; i++) {
      size_t s = b.lstart[i], e = i + 1 < nl ? b.lstart[i + 1] : b.lx.size();
      lines[i] = {int(e - s), width, 1, color, &b.lx[s], &b.ly[s]};
    }
    rc = pv5c_dr(ax->h, int(nl), lines.data(), &r);
  }
  size_t nf = b.fstart.size();
  if (rc == PV5C_OK && r == 0 && nf) {
    std::vector<pv5c_poly> polys(nf);
    for (size_t i = 0; i < nf; i++) {
      size_t s = b.fstart[i], e = i + 1 < nf ? b.fstart[i + 1] : b.fx.size();
      polys[i] = {color, int(e - s), &b.fx[s], &b.fy[s]};
    }
    rc = pv5c_fi(ax->h, int(nf), polys.data(), &r);
  }
  if (reply) *reply = r;
  b = MarkBatch();
  return rc != PV5C_OK ? rc : r != 0 ? 1 : 0;
}

// Appends one outline (n points, plot units), clipped to the box.
void add_outline(MarkBatch &b, const double *x, const double *y, size_t n, const double box[4],
                 bool whole) {
  b.lstart.push_back(b.lx.size());
  if (whole) {
    for (size_t i = 0; i < n; i++) b.lx.push_back(float(x[i])), b.ly.push_back(float(y[i]));
    return;
  }
  bool pen = false;
  size_t before = b.lx.size();
  axes_clip_line(kIdentity, box, x, y, n, &b.lx, &b.ly, &pen);
  if (b.lx.size() - before < 2) {  // nothing of it shows
    b.lx.resize(before);
    b.ly.resize(before);
    b.lstart.pop_back();
  }
}

void add_fill(MarkBatch &b, const double *x, const double *y, size_t n, const double box[4],
              bool whole) {
  std::vector<double> px(x, x + n), py(y, y + n);
  if (!whole) axes_clip_poly(box, &px, &py);
  if (px.size() < 3) return;
  b.fstart.push_back(b.fx.size());
  for (size_t i = 0; i < px.size(); i++) b.fx.push_back(float(px[i])), b.fy.push_back(float(py[i]));
  b.fbytes += PV5_FIG_SIZE(px.size());
}

}  // namespace

int pv5c_axes_marks(pv5c_axes *ax, size_t n, const double *x, const double *y, int marker,
                    float size, int width, int color, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  int shape = marker & ~PV5C_MARK_FILLED;
  bool filled = (marker & PV5C_MARK_FILLED) || shape == PV5C_MARK_DOT;
  if (shape < PV5C_MARK_DOT || shape > PV5C_MARK_SQUARE || (marker & ~(PV5C_MARK_FILLED | 7)))
    return pv5c_fail(ax->h, PV5C_EARG, "marker: unknown marker %d", marker);
  if (!(size > 0 && size < 1e4))
    return pv5c_fail(ax->h, PV5C_EARG, "size: %g user units is not a marker size", size);
  if (!pv5_fits16(width))
    return pv5c_fail(ax->h, PV5C_EARG, "width: %d does not fit 16 bits", width);
  int rc = check_data(ax, n, x, y, color);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = 0;
  const double *box = ax->lay.vp;
  double r = size / ax->dispw / 2;  // half the size, plot units
  if (shape == PV5C_MARK_DOT) r /= 3;
  // The unit shapes: a circle of 16 sides, a square; filled ones for "fi".
  const int kSides = 16;
  double cs[kSides + 1][2];
  for (int i = 0; i <= kSides; i++)
    cs[i][0] = cos(2 * M_PI * i / kSides), cs[i][1] = sin(2 * M_PI * i / kSides);
  // A record of fills must go out whole: keep a batch well inside the buffer.
  size_t room = pv5c_size(ax->h) > 64 ? pv5c_size(ax->h) - 64 : 0;
  MarkBatch b;
  int32_t last = 0;
  for (size_t i = 0; i < n; i++) {
    double X = axes_fwd(ax->map[0], x[i]), Y = axes_fwd(ax->map[1], y[i]);
    if (!isfinite(X) || !isfinite(Y)) continue;
    if (X + r < box[0] || X - r > box[2] || Y + r < box[1] || Y - r > box[3]) continue;
    bool whole = X - r >= box[0] && X + r <= box[2] && Y - r >= box[1] && Y + r <= box[3];
    double px[kSides + 1], py[kSides + 1];
    switch (shape) {
      case PV5C_MARK_PLUS:
      case PV5C_MARK_CROSS: {
        // Two strokes: across and up (plus), or the two diagonals (cross).
        bool plus = shape == PV5C_MARK_PLUS;
        double k = plus ? r : r * M_SQRT1_2;
        double sx[2][2] = {{X - k, X + k}, {plus ? X : X - k, plus ? X : X + k}};
        double sy[2][2] = {{plus ? Y : Y - k, plus ? Y : Y + k},
                           {plus ? Y - k : Y + k, plus ? Y + k : Y - k}};
        add_outline(b, sx[0], sy[0], 2, box, whole);
        add_outline(b, sx[1], sy[1], 2, box, whole);
        break;
      }
      case PV5C_MARK_SQUARE: {
        double k = r * 0.886;  // the area of the circle of the same size
        double qx[5] = {X - k, X + k, X + k, X - k, X - k},
               qy[5] = {Y - k, Y - k, Y + k, Y + k, Y - k};
        if (filled)
          add_fill(b, qx, qy, 4, box, whole);
        else
          add_outline(b, qx, qy, 5, box, whole);
        break;
      }
      default:  // circle, dot
        for (int s = 0; s <= kSides; s++) px[s] = X + r * cs[s][0], py[s] = Y + r * cs[s][1];
        if (filled)
          add_fill(b, px, py, kSides, box, whole);
        else
          add_outline(b, px, py, kSides + 1, box, whole);
        break;
    }
    if (b.fbytes + PV5_FIG_SIZE(kSides + 8) > room || b.fstart.size() >= 32000 ||
        b.lstart.size() >= 1 << 16) {
      rc = flush_marks(ax, b, width, color, &last);
      if (reply) *reply = last;
      if (rc != 0) return rc < 0 ? rc : PV5C_OK;
    }
  }
  rc = flush_marks(ax, b, width, color, &last);
  if (reply) *reply = last;
  return rc < 0 ? rc : PV5C_OK;
}
