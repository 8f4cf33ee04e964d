// Thinning dense polylines before they are drawn: a plot of millions of
// points puts thousands in every pixel column, and drawing each segment
// costs time (and, in a PDF or SVG, bytes) for a picture no eye can tell
// from the one drawn with a few points a column.
//
// The simplifier takes the device-space points of one unbroken polyline in
// order and hands back a subsequence of them: the first two and the last two
// points always (a wide line's butt ends are square to its end segments),
// every point that would move the drawn line by more than the tolerance, and
// of each dense run of points inside one pixel column (more than
// kSimplifyDense) its first, last, lowest and highest, with the points
// either side of those two (so spikes, with their own sides, and the
// column's extent are always drawn).  It keeps no state beyond the struct it
// is given.
#ifndef PV5_SIMPLIFY_H
#define PV5_SIMPLIFY_H

#include <stdint.h>

// A run of points inside one pixel column is folded to its first, last,
// lowest and highest only when it has more points than this.  A few points
// in a column are a line crossing it, and folding them would move the line
// by up to a pixel; many are a dense series, whose column is inked through
// its extent anyway.
const int kSimplifyDense = 8;

// The most points one call can hand back.
const int kSimplifyOut = kSimplifyDense + 3;

// Deviation allowed by default: a sixteenth of a device pixel.  An
// antialiased line moved by d pixels moves a share d of its ink into the
// next row, so this keeps every 4 x 4 block's ink within about 6% (an
// eighth would allow 12%), and a stretch's end may overshoot by half again.
const double kSimplifyTolerance = 1.0 / 16;

struct simplifier {
  double tol;
  // A run of points inside one pixel column: its first points as they came
  // (while there are at most kSimplifyDense), its first (f), lowest (lo),
  // highest (hi) and last (l) point, and the order each came in.
  bool run;
  double col;
  double early[2 * kSimplifyDense];
  double f[2], lo[2], hi[2], l[2];
  double lop[2], lon[2], hip[2], hin[2];  // the points before and after lo and hi
  int64_t nlo, nhi, nl;
  // The points left by the columns, merged along straight stretches: the
  // last point handed back (a), the one that may end the stretch (c), how far
  // from a the stretch has reached, and the wedge of directions from a along
  // which every point merged lies within tol of the line (any direction
  // while wedge is false).
  bool anchored, cand, wedge;
  double a[2], c[2];
  double reach;
  double lx, ly, hx, hy;
  // The points given so far (counted to 2), and the one held back until
  // the next comes.
  int count;
  bool held;
  double h[2];
};

// Starts a polyline.  tol: the deviation allowed, in device pixels.
void simplify_start(simplifier &s, double tol);

// Takes the next point; writes the points to draw that it releases into
// out (x, y pairs, at most kSimplifyOut points) and answers their number.
int simplify_point(simplifier &s, double x, double y, double *out);

// Ends the polyline: writes the points still held back, the last point of
// the polyline among them, and answers their number.  The simplifier is
// ready for a new polyline after it.
int simplify_finish(simplifier &s, double *out);

#endif  // PV5_SIMPLIFY_H
