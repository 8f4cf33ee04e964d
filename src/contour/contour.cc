// Marching squares over a sample grid.  Lines: each cell yields the
// segments where z crosses the level, each segment's ends named by the
// grid edge they lie on; an edge is shared by at most two cells and used
// at most once in each, so joining segments at shared edges threads them
// into polylines without any search by coordinates.  Bands: each cell's
// square is clipped against z >= lo, then the pieces against z < hi, the
// way a polygon is clipped against a half-plane, except that where the
// kept part falls into two runs around the square (a saddle) the cell's
// centre decides whether they are one piece or two, as for lines.
#include "contour.h"

#include <math.h>

#include <algorithm>

namespace {

const double kNaN = NAN;

bool grid_ok(const ct_grid &g) {
  return g.z && g.nx >= 2 && g.ny >= 2 && isfinite(g.x0) && isfinite(g.x1) && isfinite(g.y0) &&
         isfinite(g.y1) && g.x0 != g.x1 && g.y0 != g.y1 &&
         (size_t)g.nx <= ((size_t)-1 / 4) / (size_t)g.ny;
}

double zat(const ct_grid &g, int i, int j) { return g.z[(size_t)j * g.nx + i]; }

// Grid units (u along rows, v across them) to the extent's coordinates; the
// last sample lands on x1, y1 rather than on a sum of steps.
double xof(const ct_grid &g, double u) { return g.x0 + (g.x1 - g.x0) * (u / (g.nx - 1)); }
double yof(const ct_grid &g, double v) { return g.y0 + (g.y1 - g.y0) * (v / (g.ny - 1)); }

void put(std::vector<double> *x, std::vector<double> *y, double px, double py) {
  x->push_back(px);
  y->push_back(py);
}

void separate(std::vector<double> *x, std::vector<double> *y) {
  if (!x->empty()) put(x, y, kNaN, kNaN);
}

// A cell whose four corners are all present, and its centre value.
bool cell(const ct_grid &g, int i, int j, double c[4], double *centre) {
  c[0] = zat(g, i, j);
  c[1] = zat(g, i + 1, j);
  c[2] = zat(g, i + 1, j + 1);
  c[3] = zat(g, i, j + 1);
  for (int k = 0; k < 4; k++)
    if (!isfinite(c[k])) return false;
  // Quarters first (four samples near the largest double would sum to inf),
  // and the diagonals paired, so a grid turned or mirrored sums alike.
  *centre = (c[0] / 4 + c[2] / 4) + (c[1] / 4 + c[3] / 4);
  return true;
}

// ---- lines

// Edges by id: 2 (j nx + i) the one from sample (i, j) to (i + 1, j), that
// plus 1 the one from (i, j) to (i, j + 1).  A cell's edges, counted round
// from its corner (i, j): 0 bottom, 1 right, 2 top, 3 left; corner k lies
// between edges k - 1 and k.
size_t edge_id(const ct_grid &g, int i, int j, int e) {
  size_t base = (size_t)j * g.nx + i;
  switch (e) {
    case 0:
      return 2 * base;
    case 1:
      return 2 * (base + 1) + 1;
    case 2:
      return 2 * (base + g.nx);
    default:
      return 2 * base + 1;
  }
}

// Where level crosses an edge, always interpolated from the edge's lower
// sample, so the two cells sharing it agree to the bit.
void crossing(const ct_grid &g, size_t id, double level, double *px, double *py) {
  size_t s = id / 2;
  int i = int(s % g.nx), j = int(s / g.nx);
  bool vertical = id & 1;
  double za = zat(g, i, j), zb = vertical ? zat(g, i, j + 1) : zat(g, i + 1, j);
  double t = (level - za) / (zb - za);
  *px = xof(g, vertical ? i : i + t);
  *py = yof(g, vertical ? j + t : j);
}

struct seg {
  size_t a, b;  // edge ids of its ends
};

}  // namespace

const char *ct_status_text(ct_status s) {
  switch (s) {
    case CT_OK:
      return "ok";
    case CT_BAD_GRID:
      return "the grid needs samples, nx and ny of at least 2 and a finite extent with x0 != x1 "
             "and y0 != y1";
    case CT_BAD_LEVEL:
      return "levels must be finite and increasing";
    case CT_BAD_COUNT:
      return "the number of levels must be at least 1";
    case CT_NO_DATA:
      return "no finite sample to choose levels from";
  }
  return "unknown status";
}

ct_status ct_lines(const ct_grid &g, double level, std::vector<double> *x, std::vector<double> *y) {
  x->clear();
  y->clear();
  if (!grid_ok(g)) return CT_BAD_GRID;
  if (!isfinite(level)) return CT_BAD_LEVEL;
  std::vector<seg> segs;
  for (int j = 0; j + 1 < g.ny; j++)
    for (int i = 0; i + 1 < g.nx; i++) {
      double c[4], centre;
      if (!cell(g, i, j, c, &centre)) continue;
      bool up[4];
      int n = 0;
      for (int k = 0; k < 4; k++) n += up[k] = c[k] >= level;
      if (n == 0 || n == 4) continue;
      if (n == 2 && up[0] == up[2]) {
        // Saddle: cut off alone the two corners on the side the centre is not.
        bool cut = !(centre >= level);
        for (int k = 0; k < 4; k++)
          if (up[k] == cut) segs.push_back({edge_id(g, i, j, (k + 3) % 4), edge_id(g, i, j, k)});
        continue;
      }
      // One corner differs from the other three: the segment cuts it off.
      for (int k = 0; k < 4; k++)
        if (up[k] != up[(k + 1) % 4] && up[k] != up[(k + 3) % 4])
          segs.push_back({edge_id(g, i, j, (k + 3) % 4), edge_id(g, i, j, k)});
      // Two neighbours above: the segment runs between the two edges they span.
      if (n == 2) {
        int e[2], m = 0;
        for (int k = 0; k < 4; k++)
          if (up[k] != up[(k + 1) % 4]) e[m++] = k;
        segs.push_back({edge_id(g, i, j, e[0]), edge_id(g, i, j, e[1])});
      }
    }
  if (segs.empty()) return CT_OK;

  // Each edge's one or two segments: (edge, segment) pairs sorted by edge.
  std::vector<std::pair<size_t, size_t>> ends;
  ends.reserve(2 * segs.size());
  for (size_t s = 0; s < segs.size(); s++) {
    ends.push_back({segs[s].a, s});
    ends.push_back({segs[s].b, s});
  }
  std::sort(ends.begin(), ends.end());
  // The segment other than s at edge e, or (size_t)-1 at a dead end.
  auto other = [&](size_t e, size_t s) {
    auto it = std::lower_bound(ends.begin(), ends.end(), std::make_pair(e, (size_t)0));
    for (; it != ends.end() && it->first == e; ++it)
      if (it->second != s) return it->second;
    return (size_t)-1;
  };
  std::vector<bool> used(segs.size(), false);
  // Walks from segment s, entered at edge e, to a dead end or back to stop.
  // A sample equal to the level puts the crossings of its edges on itself:
  // repeats are left out, and a curve that shrinks to a point with them.
  auto walk = [&](size_t s, size_t e, size_t stop) {
    size_t mark = x->size();
    separate(x, y);
    size_t first = x->size();
    double px, py;
    crossing(g, e, level, &px, &py);
    put(x, y, px, py);
    while (s != (size_t)-1 && !used[s]) {
      used[s] = true;
      e = segs[s].a == e ? segs[s].b : segs[s].a;
      crossing(g, e, level, &px, &py);
      if (px != x->back() || py != y->back()) put(x, y, px, py);
      if (e == stop) break;
      s = other(e, s);
    }
    if (x->size() - first < 2) x->resize(mark), y->resize(mark);
  };
  // Open curves first, from their ends, then the closed ones that are left.
  for (size_t k = 0; k < ends.size(); k++) {
    bool lone = (k == 0 || ends[k - 1].first != ends[k].first) &&
                (k + 1 == ends.size() || ends[k + 1].first != ends[k].first);
    if (lone && !used[ends[k].second]) walk(ends[k].second, ends[k].first, (size_t)-1);
  }
  for (size_t s = 0; s < segs.size(); s++)
    if (!used[s]) walk(s, segs[s].a, segs[s].a);
  return CT_OK;
}

// ---- bands

namespace {

struct vtx {
  double u, v, z;  // grid units and value
};

// Where threshold t crosses the side p-q, interpolated from the end that
// comes first by (v, u), so the two cells sharing a side agree to the bit.
vtx cut(vtx p, vtx q, double t) {
  if (q.v < p.v || (q.v == p.v && q.u < p.u)) std::swap(p, q);
  double f = (t - p.z) / (q.z - p.z);
  return {p.u + f * (q.u - p.u), p.v + f * (q.v - p.v), t};
}

// Keeps the part of poly where z >= t (above) or z < t (!above), as one
// polygon or several in *out.  Two or more kept runs round the polygon are
// one piece when the cell's centre is kept, else one piece each.
void clip(const std::vector<vtx> &poly, double t, bool above, double centre,
          std::vector<std::vector<vtx>> *out) {
  auto keep = [&](double z) { return above ? z >= t : z < t; };
  size_t n = poly.size(), start = n;
  for (size_t k = 0; k < n; k++)
    if (keep(poly[k].z) && !keep(poly[(k + n - 1) % n].z)) {
      start = k;
      break;
    }
  if (start == n) {
    if (n && keep(poly[0].z)) out->push_back(poly);
    return;
  }
  std::vector<std::vector<vtx>> runs;
  for (size_t m = 0; m < n; m++) {
    size_t k = (start + m) % n, prev = (k + n - 1) % n, next = (k + 1) % n;
    if (!keep(poly[k].z)) continue;
    if (!keep(poly[prev].z)) runs.push_back({cut(poly[prev], poly[k], t)});
    runs.back().push_back(poly[k]);
    if (!keep(poly[next].z)) runs.back().push_back(cut(poly[k], poly[next], t));
  }
  if (runs.size() == 1 || !keep(centre)) {
    for (auto &r : runs) out->push_back(std::move(r));
    return;
  }
  std::vector<vtx> joined;
  for (auto &r : runs) joined.insert(joined.end(), r.begin(), r.end());
  out->push_back(std::move(joined));
}

}  // namespace

ct_status ct_bands(const ct_grid &g, double lo, double hi, std::vector<double> *x,
                   std::vector<double> *y) {
  x->clear();
  y->clear();
  if (!grid_ok(g)) return CT_BAD_GRID;
  if (isnan(lo) || isnan(hi) || !(lo < hi)) return CT_BAD_LEVEL;
  auto inside = [&](double z) { return z >= lo && z < hi; };
  std::vector<std::vector<vtx>> low, band;
  for (int j = 0; j + 1 < g.ny; j++) {
    int whole_from = -1;  // first cell of the current run of whole cells
    for (int i = 0; i + 1 <= g.nx; i++) {
      double c[4], centre = 0;
      bool ok = i + 1 < g.nx && cell(g, i, j, c, &centre);
      bool whole = ok && inside(c[0]) && inside(c[1]) && inside(c[2]) && inside(c[3]);
      if (whole) {
        if (whole_from < 0) whole_from = i;
        continue;
      }
      if (whole_from >= 0) {
        separate(x, y);
        put(x, y, xof(g, whole_from), yof(g, j));
        put(x, y, xof(g, i), yof(g, j));
        put(x, y, xof(g, i), yof(g, j + 1));
        put(x, y, xof(g, whole_from), yof(g, j + 1));
        whole_from = -1;
      }
      if (!ok) continue;
      // Most cells of a band's grid lie wholly below or above it.
      if ((c[0] < lo && c[1] < lo && c[2] < lo && c[3] < lo) ||
          (c[0] >= hi && c[1] >= hi && c[2] >= hi && c[3] >= hi))
        continue;
      std::vector<vtx> square = {{double(i), double(j), c[0]},
                                 {double(i + 1), double(j), c[1]},
                                 {double(i + 1), double(j + 1), c[2]},
                                 {double(i), double(j + 1), c[3]}};
      low.clear();
      band.clear();
      clip(square, lo, true, centre, &low);
      for (const auto &p : low) clip(p, hi, false, centre, &band);
      for (const auto &p : band) {
        if (p.size() < 3) continue;
        separate(x, y);
        for (const vtx &q : p) put(x, y, xof(g, q.u), yof(g, q.v));
      }
    }
  }
  return CT_OK;
}

// ---- levels

ct_status ct_check_levels(const double *levels, size_t n) {
  if (!levels || n < 1) return CT_BAD_COUNT;
  for (size_t k = 0; k < n; k++)
    if (!isfinite(levels[k]) || (k > 0 && !(levels[k] > levels[k - 1]))) return CT_BAD_LEVEL;
  return CT_OK;
}

namespace {

// m x 10^k as near as a double gets to the decimal: 10^k is exact up to
// 10^22, and a division by an exact power rounds once.
double decimal(double m, int k) { return k >= 0 ? m * pow(10.0, k) : m / pow(10.0, -k); }

}  // namespace

ct_status ct_auto_levels(const double *z, size_t n, int count, std::vector<double> *levels) {
  levels->clear();
  if (count < 1) return CT_BAD_COUNT;
  double lo = INFINITY, hi = -INFINITY;
  for (size_t k = 0; z && k < n; k++)
    if (isfinite(z[k])) lo = fmin(lo, z[k]), hi = fmax(hi, z[k]);
  if (!(lo <= hi)) return CT_NO_DATA;
  // The span to divide; a constant gets one band of a step round it.
  double span = hi > lo ? hi - lo : lo != 0 ? fabs(lo) : 1;
  if (!isfinite(span)) span = fmax(fabs(lo), fabs(hi));  // a range wider than a double
  const double unit = span / count;
  int k = int(floor(log10(unit)));
  double m = unit / pow(10.0, k);
  static const int kMant[] = {1, 2, 5, 10};
  int mant = 10;
  for (int c : kMant)
    if (c >= m * (1 - 1e-12)) {
      mant = c;
      break;
    }
  if (mant == 10) mant = 1, k++;
  double step = decimal(mant, k);
  if (!(step > 0) || !isfinite(step)) return CT_NO_DATA;
  double i0 = floor(lo / step), i1 = floor(hi / step) + 1;
  // Rounding in lo / step may leave the first level just above lo.
  while (decimal(i0 * mant, k) > lo) i0--;
  while (decimal(i1 * mant, k) <= hi) i1++;
  if (i1 - i0 > count + 2.0 || !isfinite(decimal(i1 * mant, k)) || !isfinite(decimal(i0 * mant, k)))
    return CT_NO_DATA;
  for (double i = i0; i <= i1; i++) levels->push_back(decimal(i * mant, k));
  return CT_OK;
}
