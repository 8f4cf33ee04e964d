// Contour lines, bands and levels against what they claim, checked by
// independent means: geometry of a known surface (a circle's radius and
// area), areas by the shoelace formula, coverage by point-in-polygon
// counts, and the same grid turned by 180 degrees.
#include "contour.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct pt {
  double x, y;
};
using poly = std::vector<pt>;

// NaN-separated arrays to pieces.
std::vector<poly> pieces(const std::vector<double> &x, const std::vector<double> &y) {
  EXPECT_EQ(x.size(), y.size());
  std::vector<poly> out(1);
  for (size_t k = 0; k < x.size(); k++) {
    if (isnan(x[k])) {
      EXPECT_TRUE(isnan(y[k]));
      EXPECT_FALSE(out.back().empty()) << "NaN where a piece should start, at " << k;
      out.emplace_back();
    } else {
      out.back().push_back({x[k], y[k]});
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

bool closed(const poly &p) {
  return p.size() > 2 && p.front().x == p.back().x && p.front().y == p.back().y;
}

// Signed area by the shoelace formula (the polygon closed implicitly).
double area(const poly &p) {
  double a = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const pt &u = p[k], &v = p[(k + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Even-odd point in polygon.
bool contains(const poly &p, double x, double y) {
  bool in = false;
  for (size_t k = 0, m = p.size() - 1; k < p.size(); m = k++)
    if ((p[k].y > y) != (p[m].y > y) &&
        x < (p[m].x - p[k].x) * (y - p[k].y) / (p[m].y - p[k].y) + p[k].x)
      in = !in;
  return in;
}

struct field {
  int nx, ny;
  double x0, x1, y0, y1;
  std::vector<double> z;
  ct_grid grid() const { return {z.data(), nx, ny, x0, x1, y0, y1}; }
  double x(int i) const { return x0 + (x1 - x0) * i / (nx - 1); }
  double y(int j) const { return y0 + (y1 - y0) * j / (ny - 1); }
};

template <typename F>
field sample(int nx, int ny, double x0, double x1, double y0, double y1, F f) {
  field g{nx, ny, x0, x1, y0, y1, {}};
  for (int j = 0; j < ny; j++)
    for (int i = 0; i < nx; i++) g.z.push_back(f(g.x(i), g.y(j)));
  return g;
}

std::vector<poly> lines(const field &g, double level) {
  std::vector<double> x, y;
  EXPECT_EQ(ct_lines(g.grid(), level, &x, &y), CT_OK);
  return pieces(x, y);
}

std::vector<poly> bands(const field &g, double lo, double hi) {
  std::vector<double> x, y;
  EXPECT_EQ(ct_bands(g.grid(), lo, hi, &x, &y), CT_OK);
  return pieces(x, y);
}

double total_area(const std::vector<poly> &ps) {
  double a = 0;
  for (const poly &p : ps) a += fabs(area(p));
  return a;
}

// A grid of small integers from a fixed generator: saddle cells by the
// dozen, both ways round, and level 0.5 never on a sample.
field dice(int nx, int ny) {
  unsigned s = 12345;
  return sample(nx, ny, -3, 3, -2, 2, [&](double, double) {
    s = s * 1103515245u + 12345u;
    return double(int((s >> 16) % 5) - 2);
  });
}

}  // namespace

TEST(ContourLines, CircleIsOneClosedCurveOnTheUnitCircle) {
  field g = sample(101, 101, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  std::vector<poly> ps = lines(g, 1);
  ASSERT_EQ(ps.size(), 1u);
  const poly &c = ps[0];
  EXPECT_TRUE(closed(c));
  const double step = 4.0 / 100;
  for (const pt &p : c) EXPECT_NEAR(hypot(p.x, p.y), 1, step / 10) << p.x << "," << p.y;
  // All the way round once: the polygon's area is the disc's, and no point
  // repeats but the closing one.
  EXPECT_NEAR(fabs(area(c)), M_PI, 2e-3);
  std::vector<std::pair<double, double>> seen;
  for (size_t k = 0; k + 1 < c.size(); k++) seen.push_back({c[k].x, c[k].y});
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  // Consecutive points are neighbours, at most a cell's diagonal apart.
  for (size_t k = 0; k + 1 < c.size(); k++)
    EXPECT_LE(hypot(c[k + 1].x - c[k].x, c[k + 1].y - c[k].y), step * sqrt(2.0) + 1e-12);
}

TEST(ContourLines, OpenCurvesEndOnTheGridEdge) {
  // The circle of radius 2.5 leaves the square [-2, 2]^2: four arcs.
  field g = sample(81, 81, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  std::vector<poly> ps = lines(g, 6.25);
  ASSERT_EQ(ps.size(), 4u);
  for (const poly &p : ps) {
    EXPECT_FALSE(closed(p));
    for (const pt *e : {&p.front(), &p.back()})
      EXPECT_TRUE(fabs(fabs(e->x) - 2) < 1e-12 || fabs(fabs(e->y) - 2) < 1e-12)
          << e->x << "," << e->y;
  }
}

TEST(ContourLines, SaddleResolvedByTheCentre) {
  // Corners (0,0) and (1,1) at 1, the other two at 0; centre 0.5.  Below
  // the centre's value the lines cut off the low corners, above it the
  // high ones: a segment's midpoint lies by the corner it cuts off.
  field g{2, 2, 0, 1, 0, 1, {1, 0, 0, 1}};
  // The bands on either side of the level agree: one piece on the centre's
  // side, two on the other.
  struct {
    double level;
    pt corners[2];
    size_t above, below;  // pieces of the bands [level, 2) and [-1, level)
  } cases[] = {
      {0.25, {{1, 0}, {0, 1}}, 1, 2},  // centre above: the 0 corners cut off
      {0.75, {{0, 0}, {1, 1}}, 2, 1},  // centre below: the 1 corners cut off
  };
  for (const auto &c : cases) {
    EXPECT_EQ(bands(g, c.level, 2).size(), c.above) << c.level;
    EXPECT_EQ(bands(g, -1, c.level).size(), c.below) << c.level;
    std::vector<poly> ps = lines(g, c.level);
    ASSERT_EQ(ps.size(), 2u) << c.level;
    for (const poly &p : ps) {
      ASSERT_EQ(p.size(), 2u);
      pt mid = {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
      double d = std::min(hypot(mid.x - c.corners[0].x, mid.y - c.corners[0].y),
                          hypot(mid.x - c.corners[1].x, mid.y - c.corners[1].y));
      EXPECT_LT(d, 0.5) << "level " << c.level << " segment by no corner it should cut off";
    }
  }
}

namespace {

// Pieces in a form that does not depend on where a walk began or which way
// it ran, with points rounded to 1e-6 (the dice grid puts none near a tie).
std::vector<std::vector<std::pair<long, long>>> canonical(const std::vector<poly> &ps,
                                                          double sign) {
  std::vector<std::vector<std::pair<long, long>>> out;
  for (const poly &p : ps) {
    std::vector<std::pair<long, long>> q;
    for (const pt &v : p) q.push_back({lround(sign * v.x * 1e6), lround(sign * v.y * 1e6)});
    if (closed(p)) {
      q.pop_back();
      std::rotate(q.begin(), std::min_element(q.begin(), q.end()), q.end());
      if (q.size() > 2 && q.back() < q[1]) std::reverse(q.begin() + 1, q.end());
    } else if (q.back() < q.front()) {
      std::reverse(q.begin(), q.end());
    }
    out.push_back(q);
  }
  std::sort(out.begin(), out.end());
  return out;
}

field turned(const field &g) {
  field r = g;
  std::reverse(r.z.begin(), r.z.end());  // (i, j) -> (nx-1-i, ny-1-j)
  return r;
}

}  // namespace

TEST(ContourLines, SamplesOnTheLevel) {
  // A sample equal to the level counts as above; the crossings of its
  // edges fall on it and are listed once.
  struct {
    std::vector<double> z;
    size_t pieces, points;
  } cases[] = {
      {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0},  // a peak touching the level: no curve
      {{0, 0, 0, 1, 1, 1, 2, 2, 2}, 1, 3},  // the level along a row of samples
      {{1, 1, 1, 1, 0, 1, 1, 1, 1}, 1, 5},  // a pit below the level: a diamond
  };
  for (const auto &c : cases) {
    field g{3, 3, 0, 2, 0, 2, c.z};
    std::vector<poly> ps = lines(g, 1);
    ASSERT_EQ(ps.size(), c.pieces);
    if (c.pieces) {
      EXPECT_EQ(ps[0].size(), c.points);
    }
  }
}

TEST(ContourLines, SameCurvesOnTheGridTurnedHalfway) {
  // Extents symmetric about 0, so the turned grid's point (x, y) is the
  // original's (-x, -y).
  field g = dice(13, 9);
  g.z[4 * 13 + 6] = NAN;
  int saddles = 0;
  for (int j = 0; j + 1 < g.ny; j++)
    for (int i = 0; i + 1 < g.nx; i++) {
      double a = g.z[j * g.nx + i], b = g.z[j * g.nx + i + 1], c = g.z[(j + 1) * g.nx + i + 1],
             d = g.z[(j + 1) * g.nx + i];
      saddles += (a > 0.5) == (c > 0.5) && (b > 0.5) == (d > 0.5) && (a > 0.5) != (b > 0.5);
    }
  ASSERT_GE(saddles, 4) << "the fixture lost its saddles";
  for (double level : {0.5, -0.5, 1.5}) {
    auto a = canonical(lines(g, level), 1), b = canonical(lines(turned(g), level), -1);
    EXPECT_EQ(a, b) << "level " << level;
    EXPECT_GT(a.size(), 2u);
  }
}

TEST(ContourLines, NanHoleGetsNoSegment) {
  // A hole of NaN samples on the circle's path: nothing inside the cells
  // around it, the circle broken into open curves ending on its edge.
  field g = sample(41, 41, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  const int hi = 30, hj = 20;  // (1, 0): on the unit circle
  g.z[hj * g.nx + hi] = NAN;
  g.z[hj * g.nx + hi + 1] = NAN;
  // The cells touching the hole cover [x(hi-1), x(hi+2)] x [y(hj-1), y(hj+1)].
  double ax = g.x(hi - 1), bx = g.x(hi + 2), ay = g.y(hj - 1), by = g.y(hj + 1);
  auto strictly_in = [&](pt p) {
    return p.x > ax + 1e-12 && p.x < bx - 1e-12 && p.y > ay + 1e-12 && p.y < by - 1e-12;
  };
  std::vector<poly> ps = lines(g, 1);
  ASSERT_EQ(ps.size(), 1u);
  const poly &c = ps[0];
  EXPECT_FALSE(closed(c));
  for (size_t k = 0; k < c.size(); k++) {
    EXPECT_FALSE(strictly_in(c[k])) << c[k].x << "," << c[k].y;
    if (k + 1 < c.size()) {
      EXPECT_FALSE(strictly_in({(c[k].x + c[k + 1].x) / 2, (c[k].y + c[k + 1].y) / 2}));
    }
  }
  for (const pt *e : {&c.front(), &c.back()}) {
    EXPECT_TRUE(e->x >= ax - 1e-12 && e->x <= bx + 1e-12 && e->y >= ay - 1e-12 &&
                e->y <= by + 1e-12)
        << "an end away from the hole: " << e->x << "," << e->y;
    EXPECT_NEAR(hypot(e->x, e->y), 1, 0.01);
  }
  // Infinite samples are missing as NaN ones are.
  field h = g;
  h.z[hj * g.nx + hi] = INFINITY;
  h.z[hj * g.nx + hi + 1] = -INFINITY;
  EXPECT_EQ(canonical(lines(h, 1), 1), canonical(ps, 1));
}

TEST(ContourBands, AreaOfALinearRampIsExact) {
  // z = x on [0, 1]^2: the band [lo, hi) is the strip lo <= x < hi.
  field g = sample(11, 7, 0, 1, 0, 1, [](double x, double) { return x; });
  struct {
    double lo, hi, area;
  } cases[] = {{0.25, 0.5, 0.25}, {0.33, 0.37, 0.04}, {-1, 0.05, 0.05},
               {0.95, 2, 0.05},   {-1, 2, 1},         {2, 3, 0}};
  for (const auto &c : cases) {
    std::vector<poly> ps = bands(g, c.lo, c.hi);
    EXPECT_NEAR(total_area(ps), c.area, 1e-9) << c.lo << ".." << c.hi;
    for (const poly &p : ps)
      for (const pt &v : p) {
        EXPECT_GE(v.x, c.lo - 1e-12);
        EXPECT_LE(v.x, c.hi + 1e-12);
      }
  }
}

TEST(ContourBands, ConsecutiveBandsTileTheGrid) {
  // Every point of the grid in exactly one band piece, and the areas
  // summing to the whole, on a surface with saddles and on one without;
  // a NaN sample takes its four cells out of every band.
  struct {
    const char *name;
    field g;
    double nan_cells;  // area of the cells a NaN sample removes
  } cases[] = {
      {"dice", dice(13, 9), 0},
      {"dice with a hole", dice(13, 9), 4 * 0.5 * 0.5},
      {"paraboloid", sample(31, 21, -2, 2, -1, 1, [](double x, double y) { return x * x + y * y; }),
       0},
  };
  cases[1].g.z[4 * 13 + 6] = NAN;
  for (auto &c : cases) {
    const field &g = c.g;
    std::vector<double> levels;
    ASSERT_EQ(ct_auto_levels(g.z.data(), g.z.size(), 6, &levels), CT_OK);
    // Levels through the samples too: a band edge on a sample.
    if (std::string(c.name) != "paraboloid") levels = {-2, -1, 0, 0.5, 1, 2, 3};
    std::vector<std::vector<poly>> all;
    double sum = 0;
    for (size_t k = 0; k + 1 < levels.size(); k++) {
      all.push_back(bands(g, levels[k], levels[k + 1]));
      sum += total_area(all.back());
    }
    double whole = (g.x1 - g.x0) * (g.y1 - g.y0);
    EXPECT_NEAR(sum, whole - c.nan_cells, 1e-9) << c.name;
    unsigned s = 99;
    auto rnd = [&] {
      s = s * 1103515245u + 12345u;
      return ((s >> 8) & 0xffff) / 65536.0;
    };
    for (int n = 0; n < 400; n++) {
      double x = g.x0 + (g.x1 - g.x0) * rnd(), y = g.y0 + (g.y1 - g.y0) * rnd();
      int hits = 0;
      for (const auto &b : all)
        for (const poly &p : b) hits += contains(p, x, y);
      int i = std::min(int((x - g.x0) / (g.x1 - g.x0) * (g.nx - 1)), g.nx - 2);
      int j = std::min(int((y - g.y0) / (g.y1 - g.y0) * (g.ny - 1)), g.ny - 2);
      bool hole = c.nan_cells > 0 && (i == 5 || i == 6) && (j == 3 || j == 4);
      EXPECT_EQ(hits, hole ? 0 : 1) << c.name << " at " << x << "," << y;
    }
  }
}

TEST(ContourBands, DiscOfTheParaboloid) {
  // The band z < 1 of x^2 + y^2 is the unit disc, to the grid's accuracy.
  field g = sample(101, 101, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
  EXPECT_NEAR(total_area(bands(g, -INFINITY, 1)), M_PI, 2e-3);
  EXPECT_NEAR(total_area(bands(g, 1, INFINITY)), 16 - M_PI, 2e-3);
}

TEST(ContourLevels, RoundLevelsSpanningTheData) {
  struct {
    std::vector<double> z;
    int count;
  } cases[] = {
      {{0, 1}, 5},
      {{-3.7, 12.2, NAN}, 10},
      {{1e-9, 3e-9}, 4},
      {{1e6, 1e6 + 1}, 10},
      {{-1e300, 1e300}, 7},
      {{3, 3}, 5},
      {{0}, 1},
      {{-2.5, INFINITY}, 3},
      {{0.1, 0.7}, 1},
  };
  for (const auto &c : cases) {
    std::vector<double> levels;
    ASSERT_EQ(ct_auto_levels(c.z.data(), c.z.size(), c.count, &levels), CT_OK);
    double lo = INFINITY, hi = -INFINITY;
    for (double v : c.z)
      if (isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    std::string what = std::to_string(lo) + ".." + std::to_string(hi);
    ASSERT_GE(levels.size(), 2u) << what;
    EXPECT_LE(levels.front(), lo) << what;
    EXPECT_GT(levels.back(), hi) << what;
    EXPECT_LE(levels.size() - 1, size_t(c.count + 2)) << what;
    if (hi > lo) {
      EXPECT_GE(levels.size() - 1, size_t(std::max(1, c.count / 2))) << what;
    }
    EXPECT_EQ(ct_check_levels(levels.data(), levels.size()), CT_OK) << what;
    // Even steps of 1, 2 or 5 x 10^k, and every level a short decimal.
    double step = levels[1] - levels[0];
    double m = step / pow(10, floor(log10(step) + 1e-9));
    EXPECT_TRUE(fabs(m - 1) < 1e-6 || fabs(m - 2) < 1e-6 || fabs(m - 5) < 1e-6) << what;
    for (size_t k = 1; k < levels.size(); k++)
      EXPECT_NEAR(levels[k] - levels[k - 1], step, step * 1e-6) << what;
    for (double v : levels) {
      char buf[64];
      snprintf(buf, sizeof buf, "%.10g", v);
      EXPECT_EQ(strtod(buf, nullptr), v) << what << ": " << buf << " is not " << v;
    }
  }
}

TEST(ContourInput, RefusedWithAStatus) {
  std::vector<double> z(12, 1.0);
  const double *d = z.data();
  struct {
    const char *what;
    ct_grid g;
    ct_status want;
  } grids[] = {
      {"good", {d, 4, 3, 0, 1, 0, 1}, CT_OK},
      {"flipped", {d, 4, 3, 1, 0, 1, 0}, CT_OK},
      {"nx 1", {d, 1, 12, 0, 1, 0, 1}, CT_BAD_GRID},
      {"ny 1", {d, 12, 1, 0, 1, 0, 1}, CT_BAD_GRID},
      {"ny 0", {d, 4, 0, 0, 1, 0, 1}, CT_BAD_GRID},
      {"nx negative", {d, -4, -3, 0, 1, 0, 1}, CT_BAD_GRID},
      {"no samples", {nullptr, 4, 3, 0, 1, 0, 1}, CT_BAD_GRID},
      {"x0 = x1", {d, 4, 3, 1, 1, 0, 1}, CT_BAD_GRID},
      {"y1 NaN", {d, 4, 3, 0, 1, 0, NAN}, CT_BAD_GRID},
      {"x0 infinite", {d, 4, 3, -INFINITY, 1, 0, 1}, CT_BAD_GRID},
  };
  for (const auto &c : grids) {
    std::vector<double> x = {7}, y = {7};
    EXPECT_EQ(ct_lines(c.g, 0.5, &x, &y), c.want) << c.what;
    EXPECT_TRUE(x.empty() && y.empty()) << c.what;
    x = y = {7};
    EXPECT_EQ(ct_bands(c.g, 0.5, 2, &x, &y), c.want) << c.what;
    if (c.want != CT_OK) {
      EXPECT_TRUE(x.empty() && y.empty()) << c.what;
    }
  }
  ct_grid g = grids[0].g;
  std::vector<double> x, y;
  for (double level : {NAN, INFINITY, -INFINITY})
    EXPECT_EQ(ct_lines(g, level, &x, &y), CT_BAD_LEVEL);
  struct {
    double lo, hi;
  } bad_bands[] = {{1, 1}, {2, 1}, {NAN, 1}, {0, NAN}, {INFINITY, INFINITY}};
  for (const auto &b : bad_bands)
    EXPECT_EQ(ct_bands(g, b.lo, b.hi, &x, &y), CT_BAD_LEVEL) << b.lo << ".." << b.hi;

  struct {
    std::vector<double> levels;
    ct_status want;
  } lists[] = {
      {{0.5}, CT_OK},
      {{-1, 0, 2.5}, CT_OK},
      {{}, CT_BAD_COUNT},
      {{1, 0}, CT_BAD_LEVEL},
      {{0, 1, 1}, CT_BAD_LEVEL},
      {{0, NAN}, CT_BAD_LEVEL},
      {{INFINITY}, CT_BAD_LEVEL},
  };
  for (const auto &l : lists)
    EXPECT_EQ(ct_check_levels(l.levels.data(), l.levels.size()), l.want) << l.levels.size();

  std::vector<double> levels = {7};
  EXPECT_EQ(ct_auto_levels(d, z.size(), 0, &levels), CT_BAD_COUNT);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(ct_auto_levels(d, z.size(), -3, &levels), CT_BAD_COUNT);
  const double none[] = {NAN, INFINITY, -INFINITY};
  EXPECT_EQ(ct_auto_levels(none, 3, 5, &levels), CT_NO_DATA);
  EXPECT_EQ(ct_auto_levels(nullptr, 0, 5, &levels), CT_NO_DATA);
  for (ct_status s : {CT_BAD_GRID, CT_BAD_LEVEL, CT_BAD_COUNT, CT_NO_DATA})
    EXPECT_STRNE(ct_status_text(s), ct_status_text(CT_OK));
}
