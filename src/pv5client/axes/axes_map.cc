// Data units to plot coordinates, and clipping to the viewport on the way:
// a long curve is mapped and clipped in one pass, so what reaches the
// server is only what shows, already in plot coordinates.
#include <math.h>

#include "clip.h"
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
    bool in = clip_detail::inside(box, X, Y);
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
      double ax, ay, bx, by, sa, sb;
      if (clip_segment(box, px, py, X, Y, &ax, &ay, &bx, &by, &sa, &sb)) {
        if (!(prev_in && *pen)) {
          begin_run(ox, oy);
          ox->push_back(float(ax));
          oy->push_back(float(ay));
        }
        ox->push_back(float(bx));
        oy->push_back(float(by));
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
  clip_polygon(box, px, py);
}
