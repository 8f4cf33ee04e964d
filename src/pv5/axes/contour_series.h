// A contour series of an axes ("ac"): the sample grid kept in data units,
// its levels and colours, and the lines or bands made from them (in data
// units too, so a zoom, a resize or a save only maps them anew).  The
// geometry is made when the last sample is in and again after the samples
// change; axes.cc draws it and is the only writer of what it holds.
#ifndef PV5_AXES_CONTOUR_SERIES_H
#define PV5_AXES_CONTOUR_SERIES_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct ax_contour {
  int32_t iw = 0, ih = 0;
  bool filled = false;        // bands, else lines
  bool colorbar = false;      // bands shown on the axes' colour bar
  size_t written = 0;         // samples written from the first on; drawn when all are
  std::vector<float> z;       // iw x ih, row 0 (the bottom) first
  double extent[4];           // the first and last samples: x0, x1, y0, y1
  std::vector<double> given;  // the client's levels; empty: count round ones
  int32_t count = 0;
  std::vector<float> rgb;  // 3 x ncolors
  int32_t style = 0;
  float width = 0;  // points
  // Made from the above: the levels drawn, and per line or band its colour
  // and its pieces (NaN between them), x and y in data units.
  bool levels_stale = true;  // levels and bar
  std::vector<double> levels;
  bool stale = true;  // pieces
  struct piece {
    float rgb[3];
    std::vector<double> x, y;
  };
  std::vector<piece> pieces;
  // The colour bar's table (bands only, with 2 levels or more): r, g, b
  // triples evenly spaced from the first level to the last, lowest first,
  // each entry the colour of the band holding its middle.
  std::vector<float> bar;
  size_t kept = 0;  // the pieces' bytes counted in the window's budget
};

// Colour k of K lines or bands from table rgb of ncolors entries: entry
// round(k (ncolors - 1) / (K - 1)), the middle one when K is 1.
void contour_colour(const float *rgb, int ncolors, size_t k, size_t K, float out[3]);

// The most entries a colour bar's table has (uneven levels).
const size_t kContourBarEntries = 1024;

// Makes c's levels and, with a colour bar, its table from its samples (all
// written); answers the number of lines or bands.  Lines with levels
// picked by the server leave out those at or beyond the samples' range,
// which would draw nothing.  Cheap beside the pieces: done once after the
// samples change, even when the pieces are past the budget.
size_t contour_levels(ax_contour &c);

// Makes c's pieces (and its levels, when stale) from its samples (all
// written); answers the bytes the pieces hold.
size_t contour_make(ax_contour &c);

// The bytes c holds besides its pieces (with bar, its colour bar's table
// at the most), counted when it is made.
size_t contour_bytes(int32_t iw, int32_t ih, int32_t nlevels, int32_t ncolors, bool bar);

#endif  // PV5_AXES_CONTOUR_SERIES_H
