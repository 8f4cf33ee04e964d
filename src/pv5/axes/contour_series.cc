// The geometry of a contour series: the levels (the client's, or round
// ones over the samples), then marching squares (src/contour) per level or
// band, each with its colour from the series' table.
#include "axes/contour_series.h"

#include <math.h>

#include <algorithm>

#include "contour.h"

void contour_colour(const float *rgb, int ncolors, size_t k, size_t K, float out[3]) {
  size_t e = 0;
  if (ncolors > 1)
    e = K > 1 ? size_t(lround(double(k) * (ncolors - 1) / double(K - 1))) : size_t(ncolors / 2);
  for (int i = 0; i < 3; i++) out[i] = rgb[3 * e + size_t(i)];
}

size_t contour_bytes(int32_t iw, int32_t ih, int32_t nlevels, int32_t ncolors, bool bar) {
  return sizeof(ax_contour) + 4 * size_t(iw) * size_t(ih) + 16 * size_t(nlevels) +
         12 * size_t(ncolors) + (bar ? 12 * kContourBarEntries : 0);
}

size_t contour_levels(ax_contour &c) {
  c.levels.clear();
  c.bar.clear();
  c.levels_stale = false;
  if (!c.given.empty()) {
    c.levels = c.given;
  } else {
    std::vector<double> z(c.z.begin(), c.z.end());
    if (ct_auto_levels(z.data(), z.size(), c.count, &c.levels) == CT_OK && !c.filled) {
      double lo = INFINITY, hi = -INFINITY;
      for (double v : z)
        if (isfinite(v)) lo = fmin(lo, v), hi = fmax(hi, v);
      std::vector<double> inside;
      for (double v : c.levels)
        if (v > lo && v < hi) inside.push_back(v);
      c.levels.swap(inside);
    }
  }
  size_t K = c.filled ? (c.levels.size() > 1 ? c.levels.size() - 1 : 0) : c.levels.size();
  if (!c.colorbar || K == 0) return K;
  // The colour bar's table: one entry a band when the levels are evenly
  // spaced (each band exactly its share), else 1024 entries, enough that
  // a band's edge on a bar of any height on screen or paper lies within a
  // pixel or so of its place.  Each entry takes the colour of the band
  // holding the middle of its stretch of the range.
  const std::vector<double> &L = c.levels;
  double lo = L.front(), range = L.back() - lo;
  bool even = true;
  for (size_t k = 1; k < K && even; k++)
    even = fabs(L[k] - lo - range * double(k) / double(K)) <= 1e-9 * range;
  size_t n = even ? K : kContourBarEntries;
  int ncolors = int(c.rgb.size() / 3);
  c.bar.resize(3 * n);
  for (size_t i = 0; i < n; i++) {
    size_t k = i;
    if (!even) {
      double v = lo + range * (double(i) + 0.5) / double(n);
      k = size_t(std::upper_bound(L.begin(), L.end(), v) - L.begin());
      k = k == 0 ? 0 : std::min(k - 1, K - 1);
    }
    contour_colour(c.rgb.data(), ncolors, k, K, &c.bar[3 * i]);
  }
  return K;
}

size_t contour_make(ax_contour &c) {
  c.pieces.clear();
  c.stale = false;
  if (c.levels_stale) contour_levels(c);
  // The routines take doubles: the grid widened once per making.
  std::vector<double> z(c.z.begin(), c.z.end());
  ct_grid g{z.data(), c.iw, c.ih, c.extent[0], c.extent[1], c.extent[2], c.extent[3]};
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
