// Contour lines and filled bands of a grid of samples (contour.cc), pure
// and including nothing of ours: marching squares over the grid's cells,
// with linear interpolation along the cell edges.
//
// The grid: nx x ny doubles, row-major with row 0 first, so sample (i, j)
// is z[j * nx + i] and stands at
//   x = x0 + i (x1 - x0) / (nx - 1),  y = y0 + j (y1 - y0) / (ny - 1):
// the extent puts the first and last samples on its edges, as images do.
// A sample that is NaN or infinite is missing: every cell touching it
// yields nothing, so lines stop at the hole's edge and bands leave it out.
//
// A saddle cell (its corners alternate above and below a level) is
// resolved by its centre, the mean of its four corners: the corners on the
// centre's side are joined through the cell, the other two are cut off
// alone.  Lines and bands use the same rule, so a band's edge runs along
// the line of its level, and the answer does not depend on the order the
// grid is walked (a grid turned by 180 degrees gives the same curves).
//
// Output: x and y arrays in the form the server's series take, pieces
// separated by one NaN in both (none before the first or after the last).
#ifndef PV5_CONTOUR_H
#define PV5_CONTOUR_H

#include <stddef.h>

#include <vector>

enum ct_status {
  CT_OK = 0,
  CT_BAD_GRID,   // z missing, nx or ny < 2, extent not finite or empty
  CT_BAD_LEVEL,  // a level NaN or infinite, levels not increasing, lo >= hi
  CT_BAD_COUNT,  // a count of levels below 1
  CT_NO_DATA,    // no finite sample to choose levels from
};

// Words for a status ("nx and ny must be at least 2 ..."), for the edge
// that reports it.
const char *ct_status_text(ct_status s);

struct ct_grid {
  const double *z;
  int nx, ny;
  double x0, x1, y0, y1;  // x1 < x0 or y1 < y0 flips the grid; equal is refused
};

// The contour lines of g at level (finite): polylines through the points
// where z crosses level (a sample equal to level counts as above).  A
// closed curve is listed with its first point repeated at its end; an open
// one ends where the data ends (the grid's edge or a hole's).  Replaces
// *x and *y; on a refusal they are left empty.
ct_status ct_lines(const ct_grid &g, double level, std::vector<double> *x, std::vector<double> *y);

// The filled band lo <= z < hi of g (lo < hi; either may be infinite, to
// leave that side open): polygons, each one's vertices once in order
// (closed implicitly, no repeat), the pieces of each cell, with runs of
// whole cells along a row merged into one rectangle.  Bands of consecutive
// levels share their edges and tile the grid without overlap.  Replaces *x
// and *y; on a refusal they are left empty.
ct_status ct_bands(const ct_grid &g, double lo, double hi, std::vector<double> *x,
                   std::vector<double> *y);

// Levels at round numbers for n finite-or-not samples: a step of 1, 2 or
// 5 x 10^k giving about count bands over the finite samples' range, the
// first level at or below the least sample and the last above the
// greatest, so that the bands between consecutive levels hold every finite
// sample (count + 2 bands at most; one around a constant).
ct_status ct_auto_levels(const double *z, size_t n, int count, std::vector<double> *levels);

// A list of levels given by a caller: at least one, finite, strictly
// increasing.
ct_status ct_check_levels(const double *levels, size_t n);

#endif  // PV5_CONTOUR_H
