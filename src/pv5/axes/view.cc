// The view arithmetic.  Each axis is worked on alone, as a linear map
// between a pixel range and t, the data (linear axis) or log10 of it (log
// axis): every move is a new pair (t0, t1) computed in t and turned back
// into data, then checked against the bounds in view.h before it is
// answered, so a refused move leaves nothing half changed.
#include "view.h"

#include <math.h>
#include <stdio.h>

namespace {

// One axis: the pixels its limits sit at (x: left, right; y: bottom, top)
// and its limits in t.
struct axis {
  double p0, p1;
  double t0, t1;
  bool log;
};

double to_t(double v, bool log) { return log ? log10(v) : v; }
double from_t(double t, bool log) { return log ? pow(10.0, t) : t; }

axis x_axis(const view_geom &g) {
  return {g.frame[0], g.frame[2], to_t(g.lim[0], g.xlog), to_t(g.lim[1], g.xlog), g.xlog};
}
axis y_axis(const view_geom &g) {
  return {g.frame[3], g.frame[1], to_t(g.lim[2], g.ylog), to_t(g.lim[3], g.ylog), g.ylog};
}

double t_at(const axis &a, double p) { return a.t0 + (p - a.p0) / (a.p1 - a.p0) * (a.t1 - a.t0); }
double p_at(const axis &a, double t) { return a.p0 + (t - a.t0) / (a.t1 - a.t0) * (a.p1 - a.p0); }

bool limit_ok(double v, bool log) {
  if (!isfinite(v) || fabs(v) > kViewMaxMagnitude) return false;
  return !log || v >= kViewMinLog;
}

bool pair_ok(double v0, double v1, bool log) {
  if (!limit_ok(v0, log) || !limit_ok(v1, log)) return false;
  double span = fabs(v1 - v0), mag = fmax(fabs(v0), fabs(v1));
  return span > 0 && span >= kViewMinRelSpan * mag && span >= kViewMinLog;
}

// The new limits of both axes from their t pairs, if they pass.
int answer(const axis &x, double xt0, double xt1, const axis &y, double yt0, double yt1,
           double out[4]) {
  double lim[4] = {from_t(xt0, x.log), from_t(xt1, x.log), from_t(yt0, y.log), from_t(yt1, y.log)};
  if (!view_limits_ok(lim, x.log, y.log)) return kViewRefused;
  for (int i = 0; i < 4; i++) out[i] = lim[i];
  return kViewOk;
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool view_limits_ok(const double lim[4], bool xlog, bool ylog) {
  return pair_ok(lim[0], lim[1], xlog) && pair_ok(lim[2], lim[3], ylog);
}

bool view_valid(const view_geom &g) {
  const double *f = g.frame;
  for (int i = 0; i < 4; i++)
    if (!isfinite(f[i]) || !isfinite(g.lim[i])) return false;
  if (!(f[2] > f[0]) || !(f[3] > f[1])) return false;
  if (g.lim[0] == g.lim[1] || g.lim[2] == g.lim[3]) return false;
  if (g.xlog && !(g.lim[0] > 0 && g.lim[1] > 0)) return false;
  return !g.ylog || (g.lim[2] > 0 && g.lim[3] > 0);
}

bool view_to_data(const view_geom &g, double px, double py, double *x, double *y) {
  if (!view_valid(g)) return false;
  axis ax = x_axis(g), ay = y_axis(g);
  *x = from_t(t_at(ax, px), ax.log);
  *y = from_t(t_at(ay, py), ay.log);
  return true;
}

bool view_to_device(const view_geom &g, double x, double y, double *px, double *py) {
  if (!view_valid(g) || (g.xlog && !(x > 0)) || (g.ylog && !(y > 0))) return false;
  *px = p_at(x_axis(g), to_t(x, g.xlog));
  *py = p_at(y_axis(g), to_t(y, g.ylog));
  return true;
}

int view_zoom_box(const view_geom &g, double px0, double py0, double px1, double py1,
                  double out[4]) {
  if (!view_valid(g)) return kViewRefused;
  const double *f = g.frame;
  double l = clamp(fmin(px0, px1), f[0], f[2]), r = clamp(fmax(px0, px1), f[0], f[2]);
  double t = clamp(fmin(py0, py1), f[1], f[3]), b = clamp(fmax(py0, py1), f[1], f[3]);
  if (!(r - l >= kViewClickPixels) || !(b - t >= kViewClickPixels)) return kViewClick;
  axis ax = x_axis(g), ay = y_axis(g);
  return answer(ax, t_at(ax, l), t_at(ax, r), ay, t_at(ay, b), t_at(ay, t), out);
}

int view_wheel(const view_geom &g, double px, double py, int clicks, double out[4]) {
  if (!view_valid(g)) return kViewRefused;
  double s = pow(kViewWheelStep, -double(clicks));
  axis ax = x_axis(g), ay = y_axis(g);
  double tx = t_at(ax, px), ty = t_at(ay, py);
  return answer(ax, tx + (ax.t0 - tx) * s, tx + (ax.t1 - tx) * s, ay, ty + (ay.t0 - ty) * s,
                ty + (ay.t1 - ty) * s, out);
}

int view_pan(const view_geom &g, double dx, double dy, double out[4]) {
  if (!view_valid(g)) return kViewRefused;
  axis ax = x_axis(g), ay = y_axis(g);
  // What was at pixel p is to be at p + d: both limits move by d pixels'
  // worth of t, against the pointer.
  double sx = dx / (ax.p1 - ax.p0) * (ax.t1 - ax.t0), sy = dy / (ay.p1 - ay.p0) * (ay.t1 - ay.t0);
  return answer(ax, ax.t0 - sx, ax.t1 - sx, ay, ay.t0 - sy, ay.t1 - sy, out);
}

void view_format(double v, double step, char *buf, size_t n) {
  if (n == 0) return;
  if (v == 0 || !isfinite(v) || !(step > 0) || !isfinite(step)) {
    snprintf(buf, n, "%g", v);
    return;
  }
  // Digits down to the decade of the step: one pixel changes the last one.
  int digits = int(floor(log10(fabs(v)))) - int(floor(log10(step))) + 1;
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  snprintf(buf, n, "%.*g", digits, v);
}

bool view_readout(const view_geom &g, double px, double py, char *buf, size_t n) {
  double x, y, x1, y1;
  if (n) buf[0] = 0;
  if (!view_to_data(g, px, py, &x, &y) || !view_to_data(g, px + 1, py - 1, &x1, &y1)) return false;
  char xs[40], ys[40];
  view_format(x, fabs(x1 - x), xs, sizeof xs);
  view_format(y, fabs(y1 - y), ys, sizeof ys);
  snprintf(buf, n, "x=%s y=%s", xs, ys);
  return true;
}
