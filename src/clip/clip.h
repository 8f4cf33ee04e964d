// Clipping to a box in double precision, for points that may lie anywhere a
// float times the display width can reach (1e30 and beyond), where cairo's
// fixed-point coordinates would wrap.  One segment clipper and one polygon
// clipper, for the server's lines and fills and the client's axes alike.
// A box is x0, y0, x1, y1 with x0 <= x1, y0 <= y1.
#ifndef PV5_CLIP_H
#define PV5_CLIP_H

#include <math.h>

#include <vector>

namespace clip_detail {

inline bool inside(const double box[4], double x, double y) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// Narrows [*lo, *hi] to where p + s q <= e.
inline bool edge(double p, double q, double e, double *lo, double *hi) {
  if (q == 0) return p <= e;
  double s = (e - p) / q;
  if (q > 0) {
    if (s < *hi) *hi = s;
  } else if (s > *lo) {
    *lo = s;
  }
  return *lo <= *hi;
}

}  // namespace clip_detail

// Clips segment a-b to the box.  Answers false when nothing of it lies in
// the box; otherwise the visible part is p-q, and sa, sb are the distances
// from a to p and q along the segment.  An end inside the box comes back
// exactly as given.
//
// The visible part is found as o + s u (u the unit direction) for s in a
// range, with o a point on the line close to the box: the end inside the
// box when there is one, else the foot of the perpendicular from the box's
// centre.  Then s stays small, and the clipped ends land exactly where they
// belong whatever the far end is (1e30 cannot move them); only the
// distances from a (which place a dash pattern) carry the far end's size.
inline bool clip_segment(const double box[4], double ax, double ay, double bx, double by,
                         double *px, double *py, double *qx, double *qy, double *sa, double *sb) {
  using clip_detail::edge;
  using clip_detail::inside;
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

// Clips the polygon x, y (its vertices in order, closed implicitly) to the
// box in place, one Sutherland-Hodgman pass an edge (left, right, bottom,
// top).  What is left may be empty.  Points on an edge are inside.
inline void clip_polygon(const double box[4], std::vector<double> *x, std::vector<double> *y) {
  std::vector<double> ix, iy;
  for (int side = 0; side < 4; side++) {
    ix.swap(*x);
    iy.swap(*y);
    x->clear();
    y->clear();
    size_t n = ix.size();
    if (!n) return;
    // Which edge, and whether it bounds x or y from below or above.
    bool is_x = side < 2, low = side == 0 || side == 2;
    double k = box[side == 0 ? 0 : side == 1 ? 2 : side == 2 ? 1 : 3];
    auto in = [&](size_t i) {
      double v = is_x ? ix[i] : iy[i];
      return low ? v >= k : v <= k;
    };
    for (size_t i = 0; i < n; i++) {
      size_t j = (i + 1) % n;
      bool ii = in(i), ij = in(j);
      if (ii) x->push_back(ix[i]), y->push_back(iy[i]);
      if (ii != ij) {
        // From i, as far as the edge along i-j.
        double t = is_x ? (k - ix[i]) / (ix[j] - ix[i]) : (k - iy[i]) / (iy[j] - iy[i]);
        x->push_back(ix[i] + t * (ix[j] - ix[i]));
        y->push_back(iy[i] + t * (iy[j] - iy[i]));
      }
    }
  }
}

#endif  // PV5_CLIP_H
