// Segment clipping in double precision, for points that may lie anywhere a
// float times the display width can reach (1e30 and beyond), where cairo's
// fixed-point coordinates would wrap.
//
// The visible part is found as o + s u (u the unit direction) for s in a
// range, with o a point on the line close to the box: the end inside the
// box when there is one, else the foot of the perpendicular from the box's
// centre.  Then s stays small, and the clipped ends land exactly where they
// belong whatever the far end is; only the distances from a (which place a
// dash pattern) carry the far end's size.
#include <math.h>

#include "lines.h"

namespace {

bool inside(const double box[4], double x, double y) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// Narrows [*lo, *hi] to where p + s q <= e.
bool edge(double p, double q, double e, double *lo, double *hi) {
  if (q == 0) return p <= e;
  double s = (e - p) / q;
  if (q > 0) {
    if (s < *hi) *hi = s;
  } else if (s > *lo) {
    *lo = s;
  }
  return *lo <= *hi;
}

}  // namespace

bool clip_segment(const double box[4], double ax, double ay, double bx, double by, double *px,
                  double *py, double *qx, double *qy, double *sa, double *sb) {
  double len = hypot(bx - ax, by - ay);
  bool ain = inside(box, ax, ay), bin = inside(box, bx, by);
  if (ain && bin) {
    *px = ax, *py = ay, *qx = bx, *qy = by, *sa = 0, *sb = len;
    return true;
  }
  if (!(len > 0) || !isfinite(len)) return false;  // a point outside, or beyond double
  double ux = (bx - ax) / len, uy = (by - ay) / len;
  double ox, oy, lo, hi;  // the line is o + s u, the segment s in [lo, hi]
  if (ain) {
    ox = ax, oy = ay, lo = 0, hi = len;
  } else if (bin) {
    ox = bx, oy = by, lo = -len, hi = 0;
  } else {
    double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    double d = (cx - ax) * -uy + (cy - ay) * ux;  // signed distance from the line
    ox = cx + d * uy, oy = cy - d * ux;
    lo = (ax - ox) * ux + (ay - oy) * uy;
    hi = (bx - ox) * ux + (by - oy) * uy;
  }
  double s0 = lo, s1 = hi;
  if (!edge(-ox, -ux, -box[0], &s0, &s1) || !edge(ox, ux, box[2], &s0, &s1) ||
      !edge(-oy, -uy, -box[1], &s0, &s1) || !edge(oy, uy, box[3], &s0, &s1))
    return false;
  if (s0 == lo && ain)
    *px = ax, *py = ay;
  else
    *px = ox + s0 * ux, *py = oy + s0 * uy;
  if (s1 == hi && bin)
    *qx = bx, *qy = by;
  else
    *qx = ox + s1 * ux, *qy = oy + s1 * uy;
  // Measured from whichever end is exact: the visible part keeps its own
  // length even when the far end rounds the other distance away.
  double vis = s1 - s0;
  if (bin) {
    *sb = len;
    *sa = len - vis;
  } else {
    *sa = s0 - lo;
    *sb = *sa + vis;
  }
  return true;
}
