// The simplifier alone, on device points: what it keeps is a subsequence
// with the ends, every column's extremes and every point that a straight
// stretch would miss by more than the tolerance; dense series shrink to a
// few points a column.  The pictures are compared in lines_test.cc.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "lines/simplify.h"

namespace {

struct P {
  double x, y;
};

// The indices of the points kept.
std::vector<size_t> thin(const std::vector<P> &in, double tol = kSimplifyTolerance) {
  simplifier s;
  simplify_start(s, tol);
  std::vector<size_t> kept;
  double out[2 * kSimplifyOut];
  size_t next = 0;  // output is a subsequence: match each point from here on
  auto take = [&](int n) {
    for (int j = 0; j < n; j++) {
      while (next < in.size() && !(in[next].x == out[2 * j] && in[next].y == out[2 * j + 1]))
        next++;
      EXPECT_LT(next, in.size()) << "a point kept that was not given, or out of order";
      if (next < in.size()) kept.push_back(next++);
    }
  };
  for (const P &p : in) take(simplify_point(s, p.x, p.y, out));
  take(simplify_finish(s, out));
  return kept;
}

double seg_dist(P p, P a, P b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The first two and last two points are kept (the end segments, to which a
// wide line's ends are cut square); every point of a short run of points
// inside one pixel column, and the first, last, lowest and highest of a
// dense run, either are kept or lie within the tolerance (and the overshoot
// a stretch's end may have) of the kept line that passes them.  The other
// points of a dense run are inside the box those four span.
void expect_faithful(const std::vector<P> &in, const std::vector<size_t> &kept, double tol) {
  ASSERT_FALSE(kept.empty());
  ASSERT_GE(kept.size(), 4u);
  EXPECT_EQ(kept[0], 0u);
  EXPECT_EQ(kept[1], 1u);
  EXPECT_EQ(kept[kept.size() - 2], in.size() - 2);
  EXPECT_EQ(kept.back(), in.size() - 1);
  std::vector<bool> marks(in.size());  // first, last, lowest or highest of its run
  for (size_t i = 0; i < in.size();) {
    size_t j = i, lo = i, hi = i;
    while (j < in.size() && floor(in[j].x) == floor(in[i].x)) {
      if (in[j].y < in[lo].y) lo = j;
      if (in[j].y > in[hi].y) hi = j;
      j++;
    }
    marks[i] = marks[j - 1] = marks[lo] = marks[hi] = true;
    if (j - i <= size_t(kSimplifyDense))  // a short run passes whole
      for (size_t k = i; k < j; k++) marks[k] = true;
    i = j;
  }
  size_t missed = 0;
  double worst = 0;
  for (size_t k = 0; k + 1 < kept.size(); k++) {
    P a = in[kept[k]], b = in[kept[k + 1]];
    for (size_t i = kept[k] + 1; i < kept[k + 1]; i++) {
      if (!marks[i]) continue;
      double d = seg_dist(in[i], a, b);
      if (d > worst) worst = d;
      if (d > tol * 1.5 + 1e-9) missed++;
    }
  }
  EXPECT_EQ(missed, 0u) << "points that show dropped; farthest " << worst << " pixels off";
}

TEST(Simplify, KeepsWhatShows) {
  const double kPi = 3.14159265358979;
  struct Case {
    const char *name;
    std::vector<P> pts;
  };
  std::vector<Case> cases;
  {
    Case c{"sine, 100 points a pixel", {}};
    for (int i = 0; i < 100000; i++)
      c.pts.push_back({i * 0.01, 250 + 200 * sin(i * 2 * kPi / 40000)});
    cases.push_back(c);
  }
  {
    Case c{"sine, a point every 3 pixels", {}};
    for (int i = 0; i < 300; i++) c.pts.push_back({i * 3.0, 250 + 200 * sin(i * 0.05)});
    cases.push_back(c);
  }
  {
    Case c{"random walk in x and y", {}};
    unsigned seed = 1;
    double x = 500, y = 250;
    for (int i = 0; i < 50000; i++) {
      seed = seed * 1103515245u + 12345u;
      x += ((seed >> 8 & 0xffff) / 65535.0 - 0.5) * 3;
      seed = seed * 1103515245u + 12345u;
      y += ((seed >> 8 & 0xffff) / 65535.0 - 0.5) * 3;
      c.pts.push_back({x, y});
    }
    cases.push_back(c);
  }
  {
    Case c{"flat with one-point spikes, up and down", {}};
    for (int i = 0; i < 20000; i++) {
      double y = 100;
      if (i % 997 == 0) y = 10;
      if (i % 1499 == 0) y = 190;
      c.pts.push_back({i * 0.05, y});
    }
    cases.push_back(c);
  }
  {
    Case c{"back and forth along one line", {}};
    for (int i = 0; i < 400; i++) c.pts.push_back({10 + (i % 2 ? 30.0 : 0.0) + i * 0.01, 10});
    cases.push_back(c);
  }
  {
    Case c{"steep zigzag, far ends on both sides", {}};
    for (int i = 0; i < 2000; i++)
      c.pts.push_back({100 + i * 0.4, i % 2 ? -1e9 : (i % 3 ? 1e12 : 200.0)});
    cases.push_back(c);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expect_faithful(c.pts, thin(c.pts), kSimplifyTolerance);
  }
}

// A spike a hundredth of a pixel wide and a pixel high is kept wherever it
// falls in a dense flat series; a step of less than the tolerance is not a
// reason to keep points.
TEST(Simplify, SpikesStayAndFlatRunsGo) {
  for (double at : {0.0, 0.37, 0.5, 0.99}) {
    SCOPED_TRACE(at);
    std::vector<P> in;
    size_t spike = 0;
    for (int i = 0; i < 10000; i++) {
      double x = 20 + i * 0.01;
      bool here = fabs(x - (50 + at)) < 0.005;
      if (here) spike = in.size();
      in.push_back({x, here ? 99.0 : 100.0 + (i % 2) * 0.05});
    }
    std::vector<size_t> kept = thin(in);
    EXPECT_NE(std::find(kept.begin(), kept.end(), spike), kept.end());
    EXPECT_LE(kept.size(), 100u * 8 + 4);
  }
  std::vector<P> line;
  for (int i = 0; i < 1000; i++) line.push_back({i * 0.7, 5 + i * 0.3 + (i % 2) * 0.05});
  EXPECT_EQ(thin(line).size(), 4u) << "a straight line within the tolerance is its end segments";
}

// Ten million points of a sine over a 1000-pixel window come down to a few
// a column, and the simplifier's state starts afresh after a finish.
TEST(Simplify, TenMillionPointsAFewAColumn) {
  simplifier s;
  simplify_start(s, kSimplifyTolerance);
  double out[2 * kSimplifyOut];
  size_t n = 0;
  for (int pass = 0; pass < 2; pass++) {
    n = 0;
    const int kN = 10000000;
    for (int i = 0; i < kN; i++) {
      double t = double(i) / kN;
      n += size_t(simplify_point(s, 1000 * t, 250 + 200 * sin(t * 6 * 3.14159265358979), out));
    }
    n += size_t(simplify_finish(s, out));
    EXPECT_LE(n, 4000u);
    EXPECT_GE(n, 50u);
  }
}

}  // namespace
