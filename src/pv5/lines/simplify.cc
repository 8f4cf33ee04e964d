// Two stages, each linear in the points and needing no memory but the
// struct.  The columns stage folds every dense run of points inside one
// pixel column into at most eight (M4's rule: first, lowest, highest, last,
// in the order they came; and the points on either side of the lowest and
// the highest, so that a spike keeps the slopes of its own sides instead of
// leaning from the column's edges), so a column's extent is kept however
// many points it has; a short run passes whole.  The stretch stage then
// drops points lying within tol of a straight line from the last point
// kept: from the anchor a, each point q allows the directions whose ray
// passes within tol of it (an angle of asin(tol/|q-a|) either side of q),
// and the wedge is what all points since a allow.  A point whose own
// direction lies in the wedge, and that does not turn back toward a, can end
// the stretch instead of the points before it.  The first point that cannot
// releases the one before as the new anchor.
//
// Far from the window (beyond kFar) doubles no longer resolve a fraction of
// a pixel against distances from the anchor, so such points pass untouched
// and the stages start again after them.
#include "simplify.h"

#include <math.h>

#include <algorithm>

namespace {

const double kFar = 1e6;

inline void put(double *out, int &n, const double p[2]) {
  out[2 * n] = p[0];
  out[2 * n + 1] = p[1];
  n++;
}

inline void copy(double d[2], const double p[2]) { d[0] = p[0], d[1] = p[1]; }

// The stretch stage: takes q, releases at most one point.
void stretch(simplifier &s, const double q[2], double *out, int &n) {
  if (!s.anchored) {
    copy(s.a, q);
    s.anchored = true;
    s.cand = false;
    put(out, n, q);
    return;
  }
  double vx = q[0] - s.a[0], vy = q[1] - s.a[1];
  double d = sqrt(vx * vx + vy * vy);
  if (s.cand) {
    // Turning back toward the anchor would leave the points beyond the
    // stretch's end uncovered; a direction outside the wedge would pass too
    // far from some point merged.
    bool ok = d >= s.reach - s.tol;
    if (ok && s.wedge)
      ok = s.lx * vy - s.ly * vx >= 0 && vx * s.hy - vy * s.hx >= 0 &&
           vx * (s.lx + s.hx) + vy * (s.ly + s.hy) > 0;
    if (!ok) {
      put(out, n, s.c);
      copy(s.a, s.c);
      s.cand = false;
      vx = q[0] - s.a[0], vy = q[1] - s.a[1];
      d = sqrt(vx * vx + vy * vy);
    }
  }
  if (d == 0) return;  // on the anchor: draws nothing
  if (!s.cand) {
    s.cand = true;
    s.wedge = false;
    s.reach = 0;
  }
  copy(s.c, q);
  if (d > s.reach) s.reach = d;
  if (d <= s.tol) return;  // any direction passes near enough
  // q's own allowance: v turned by -alpha (low edge) and +alpha (high edge).
  double sn = s.tol / d, cs = sqrt(1 - sn * sn);
  double lx = vx * cs + vy * sn, ly = -vx * sn + vy * cs;
  double hx = vx * cs - vy * sn, hy = vx * sn + vy * cs;
  if (!s.wedge) {
    s.wedge = true;
    s.lx = lx, s.ly = ly, s.hx = hx, s.hy = hy;
    return;
  }
  // The intersection: the later of the low edges, the earlier of the high.
  if (s.lx * ly - s.ly * lx > 0) s.lx = lx, s.ly = ly;
  if (hx * s.hy - hy * s.hx > 0) s.hx = hx, s.hy = hy;
}

// Ends the open column run: a short one whole, a dense one as its first,
// lowest, highest and last points and the neighbours of the lowest and the
// highest, in the order they came, each once.
void close_run(simplifier &s, double *out, int &n) {
  if (!s.run) return;
  s.run = false;
  if (s.nl < kSimplifyDense) {
    for (int64_t k = 0; k <= s.nl; k++) stretch(s, s.early + 2 * k, out, n);
    return;
  }
  // The kept points by their order in the run; the first and the last are
  // always among them.
  struct kept {
    int64_t at;
    const double *p;
  } k[8] = {{0, s.f},           {s.nl, s.l},        {s.nlo, s.lo},      {s.nhi, s.hi},
            {s.nlo - 1, s.lop}, {s.nlo + 1, s.lon}, {s.nhi - 1, s.hip}, {s.nhi + 1, s.hin}};
  std::sort(k, k + 8, [](const kept &a, const kept &b) { return a.at < b.at; });
  for (int i = 0; i < 8; i++)
    if (k[i].at >= 0 && k[i].at <= s.nl && (i == 0 || k[i].at != k[i - 1].at))
      stretch(s, k[i].p, out, n);
}

// Releases everything held: the column run and the stretch's end.
int release(simplifier &s, double *out, int n) {
  close_run(s, out, n);
  if (s.cand) put(out, n, s.c);
  s.anchored = s.cand = false;
  return n;
}

// The columns stage, then the stretch stage, for one point.
void thin_point(simplifier &s, const double p[2], double *out, int &n) {
  double col = floor(p[0]);
  if (s.run && col == s.col) {
    s.nl++;
    if (s.nl < kSimplifyDense) copy(s.early + 2 * s.nl, p);
    if (s.nlo == s.nl - 1) copy(s.lon, p);
    if (s.nhi == s.nl - 1) copy(s.hin, p);
    if (p[1] < s.lo[1]) copy(s.lo, p), copy(s.lop, s.l), s.nlo = s.nl;
    if (p[1] > s.hi[1]) copy(s.hi, p), copy(s.hip, s.l), s.nhi = s.nl;
    copy(s.l, p);
    return;
  }
  close_run(s, out, n);
  s.run = true;
  s.col = col;
  copy(s.f, p), copy(s.lo, p), copy(s.hi, p), copy(s.l, p), copy(s.early, p);
  s.nlo = s.nhi = s.nl = 0;
}

}  // namespace

void simplify_start(simplifier &s, double tol) {
  s.tol = tol;
  s.run = s.anchored = s.cand = s.wedge = s.held = false;
  s.count = 0;
}

int simplify_point(simplifier &s, double x, double y, double *out) {
  const double p[2] = {x, y};
  int n = 0;
  if (!(fabs(x) < kFar && fabs(y) < kFar)) {
    n = simplify_finish(s, out);
    put(out, n, p);
    s.count = 1;  // the next segment starts here, whole
    return n;
  }
  // The first two points pass, and become the stretch's anchor: a wide
  // line's end is cut square to its first segment, which must stay the one
  // given.  After them every point waits for the next one, so that the
  // last but one is known when the polyline ends (the last segment's
  // direction matters as much).
  if (s.count < 2) {
    s.count++;
    put(out, n, p);
    copy(s.a, p);
    s.anchored = true;
    s.cand = false;
    return n;
  }
  if (s.held) thin_point(s, s.h, out, n);
  copy(s.h, p);
  s.held = true;
  return n;
}

int simplify_finish(simplifier &s, double *out) {
  int n = release(s, out, 0);
  if (s.held) put(out, n, s.h);
  s.held = false;
  s.count = 0;
  return n;
}
