// Data units to plot coordinates, and clipping to the viewport on the way:
// a long curve is mapped and clipped in one pass, so what reaches the
// server is only what shows, already in plot coordinates.
#include <math.h>

#include "layout.h"

void axes_maps(const axes_axis ax[2], const double vp[4], axes_map1 m[2]) {
  for (int i = 0; i < 2; i++) {
    double lo = ax[i].lo, hi = ax[i].hi;
    if (ax[i].log) lo = log10(lo), hi = log10(hi);
    double p0 = vp[i], p1 = vp[i + 2];
    m[i].b = (p1 - p0) / (hi - lo);
    m[i].a = p0 - m[i].b * lo;
    m[i].log = ax[i].log;
  }
}

double axes_inv(const axes_map1 &m, double p) {
  double v = (p - m.a) / m.b;
  return m.log ? pow(10.0, v) : v;
}

namespace {

inline bool inside(const double box[4], double x, double y) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// Liang-Barsky: the part t0..t1 of the segment from (x0, y0) by (dx, dy)
// that lies in the box; false when none does.
bool clip_segment(const double box[4], double x0, double y0, double dx, double dy, double *t0,
                  double *t1) {
  double lo = 0, hi = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - box[0], box[2] - x0, y0 - box[1], box[3] - y0};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > hi) return false;
      if (r > lo) lo = r;
    } else {
      if (r < lo) return false;
      if (r < hi) hi = r;
    }
  }
  *t0 = lo;
  *t1 = hi;
  return true;
}

// Starts a new run of the line: a NaN point first unless the output is
// empty or already broken.
inline void begin_run(std::vector<float> *ox, std::vector<float> *oy) {
  if (!ox->empty() && !isnan(ox->back())) {
    ox->push_back(NAN);
    oy->push_back(NAN);
  }
}

}  // namespace

void axes_clip_line(const axes_map1 m[2], const double box[4], const double *x, const double *y,
                    size_t n, std::vector<float> *ox, std::vector<float> *oy, bool *pen) {
  bool have = false, prev_in = false;
  double px = 0, py = 0;
  for (size_t i = 0; i < n; i++) {
    double X = axes_fwd(m[0], x[i]), Y = axes_fwd(m[1], y[i]);
    if (!isfinite(X) || !isfinite(Y)) {
      have = false;
      *pen = false;
      continue;
    }
    bool in = inside(box, X, Y);
    if (in && prev_in && have) {  // the common case: on inside
      ox->push_back(float(X));
      oy->push_back(float(Y));
    } else if (!have) {
      if (in) {
        if (!*pen) begin_run(ox, oy);
        ox->push_back(float(X));
        oy->push_back(float(Y));
        *pen = true;
      }
    } else {
      double t0, t1, dx = X - px, dy = Y - py;
      if (clip_segment(box, px, py, dx, dy, &t0, &t1)) {
        if (!(prev_in && *pen)) {
          begin_run(ox, oy);
          ox->push_back(float(px + t0 * dx));
          oy->push_back(float(py + t0 * dy));
        }
        ox->push_back(in ? float(X) : float(px + t1 * dx));
        oy->push_back(in ? float(Y) : float(py + t1 * dy));
        *pen = in;
      } else {
        *pen = false;
      }
    }
    have = true;
    prev_in = in;
    px = X;
    py = Y;
  }
}

void axes_clip_poly(const double box[4], std::vector<double> *px, std::vector<double> *py) {
  std::vector<double> ix, iy;
  for (int edge = 0; edge < 4; edge++) {
    ix.swap(*px);
    iy.swap(*py);
    px->clear();
    py->clear();
    size_t n = ix.size();
    if (!n) return;
    // Signed distance inside the edge: >= 0 is kept.
    auto dist = [&](double x, double y) {
      switch (edge) {
        case 0:
          return x - box[0];
        case 1:
          return y - box[1];
        case 2:
          return box[2] - x;
        default:
          return box[3] - y;
      }
    };
    for (size_t i = 0; i < n; i++) {
      size_t j = (i + 1) % n;
      double di = dist(ix[i], iy[i]), dj = dist(ix[j], iy[j]);
      if (di >= 0) px->push_back(ix[i]), py->push_back(iy[i]);
      if ((di >= 0) != (dj >= 0)) {
        double t = di / (di - dj);
        px->push_back(ix[i] + t * (ix[j] - ix[i]));
        py->push_back(iy[i] + t * (iy[j] - iy[i]));
      }
    }
  }
}
