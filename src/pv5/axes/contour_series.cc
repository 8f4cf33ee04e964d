// The geometry of a contour series: the levels (the client's, or round
// ones over the samples), then marching squares (src/contour) per level or
// band, each with its colour from the series' table.
#include "axes/contour_series.h"

#include <math.h>

#include "contour.h"

void contour_colour(const float *rgb, int ncolors, size_t k, size_t K, float out[3]) {
  size_t e = 0;
  if (ncolors > 1)
    e = K > 1 ? size_t(lround(double(k) * (ncolors - 1) / double(K - 1))) : size_t(ncolors / 2);
  for (int i = 0; i < 3; i++) out[i] = rgb[3 * e + size_t(i)];
}

size_t contour_bytes(int32_t iw, int32_t ih, int32_t nlevels, int32_t ncolors) {
  return sizeof(ax_contour) + 4 * size_t(iw) * size_t(ih) + 16 * size_t(nlevels) +
         12 * size_t(ncolors);
}

size_t contour_make(ax_contour &c) {
  c.pieces.clear();
  c.levels.clear();
  c.stale = false;
  // The routines take doubles: the grid widened once per making.
  std::vector<double> z(c.z.begin(), c.z.end());
  ct_grid g{z.data(), c.iw, c.ih, c.extent[0], c.extent[1], c.extent[2], c.extent[3]};
  if (!c.given.empty()) {
    c.levels = c.given;
  } else if (ct_auto_levels(z.data(), z.size(), c.count, &c.levels) == CT_OK && !c.filled) {
    double lo = INFINITY, hi = -INFINITY;
    for (double v : z)
      if (isfinite(v)) lo = fmin(lo, v), hi = fmax(hi, v);
    std::vector<double> inside;
    for (double v : c.levels)
      if (v > lo && v < hi) inside.push_back(v);
    c.levels.swap(inside);
  }
  size_t K = c.filled ? (c.levels.size() > 1 ? c.levels.size() - 1 : 0) : c.levels.size();
  int ncolors = int(c.rgb.size() / 3);
  size_t bytes = 0;
  c.pieces.resize(K);
  for (size_t k = 0; k < K; k++) {
    ax_contour::piece &p = c.pieces[k];
    contour_colour(c.rgb.data(), ncolors, k, K, p.rgb);
    if (c.filled)
      ct_bands(g, c.levels[k], c.levels[k + 1], &p.x, &p.y);
    else
      ct_lines(g, c.levels[k], &p.x, &p.y);
    bytes += 16 * p.x.size() + sizeof p;
  }
  return bytes;
}
