// The view arithmetic of axes, without a window: device pixels to data and
// back, zoom to a box, the wheel's zoom around the pointer, pan, the bounds
// a move may not pass, and the readout's digits.  Each move is checked on
// linear, log and reversed axes against the property the user sees (the box
// fills the frame, the point under the pointer stays, the content follows).
#include <math.h>

#include <string>

#include <gtest/gtest.h>

#include "axes/view.h"

namespace {

// A 400 x 300 frame at (100, 50).
constexpr double kL = 100, kT = 50, kR = 500, kB = 350;

struct Geom {
  const char *name;
  view_geom g;
};

const Geom kGeoms[] = {
    {"linear", {{kL, kT, kR, kB}, {0, 10, -1, 2}, false, false}},
    {"x reversed", {{kL, kT, kR, kB}, {10, 0, -1, 2}, false, false}},
    {"y reversed", {{kL, kT, kR, kB}, {0, 10, 2, -1}, false, false}},
    {"log x", {{kL, kT, kR, kB}, {1, 1e4, -1, 2}, true, false}},
    {"log y", {{kL, kT, kR, kB}, {0, 10, 1e-3, 1e3}, false, true}},
    {"log both reversed", {{kL, kT, kR, kB}, {1e4, 1, 1e3, 1e-3}, true, true}},
    {"far from zero", {{kL, kT, kR, kB}, {1e6, 1e6 + 1, -5e8, -4e8}, false, false}},
};

// Relative closeness, in the units that matter for each scale.
void ExpectSame(double a, double b, bool log, const char *what) {
  if (log) {
    EXPECT_NEAR(log10(a), log10(b), 1e-9) << what;
  } else {
    EXPECT_NEAR(a, b, 1e-9 * fmax(1, fmax(fabs(a), fabs(b)))) << what;
  }
}

view_geom With(const view_geom &g, const double lim[4]) {
  view_geom n = g;
  for (int i = 0; i < 4; i++) n.lim[i] = lim[i];
  return n;
}

TEST(View, FrameEdgesAreTheLimitsAndPointsRoundTrip) {
  for (const Geom &c : kGeoms) {
    SCOPED_TRACE(c.name);
    const view_geom &g = c.g;
    double x, y;
    ASSERT_TRUE(view_to_data(g, kL, kB, &x, &y));
    ExpectSame(x, g.lim[0], g.xlog, "x0 at the left");
    ExpectSame(y, g.lim[2], g.ylog, "y0 at the bottom");
    ASSERT_TRUE(view_to_data(g, kR, kT, &x, &y));
    ExpectSame(x, g.lim[1], g.xlog, "x1 at the right");
    ExpectSame(y, g.lim[3], g.ylog, "y1 at the top");
    for (double px : {120.5, 300.0, 499.0, 40.0}) {
      for (double py : {60.0, 200.5, 349.0, 400.0}) {
        double bx, by;
        ASSERT_TRUE(view_to_data(g, px, py, &x, &y));
        ASSERT_TRUE(view_to_device(g, x, y, &bx, &by));
        EXPECT_NEAR(bx, px, 1e-6);
        EXPECT_NEAR(by, py, 1e-6);
      }
    }
  }
  // Halfway across a log axis is the geometric mean.
  double x, y;
  ASSERT_TRUE(view_to_data(kGeoms[3].g, 300, 200, &x, &y));
  EXPECT_NEAR(x, 100, 1e-9);
  // A log axis has no place for a value that is not positive.
  double px, py;
  EXPECT_FALSE(view_to_device(kGeoms[3].g, 0, 1, &px, &py));
  EXPECT_FALSE(view_to_device(kGeoms[4].g, 1, -1, &px, &py));
}

TEST(View, ZoomBoxGivesTheDataOfItsEdges) {
  struct Case {
    int geom;
    double lim[4];
  } cases[] = {
      // Box (200, 100) - (300, 250): x a quarter to a half of the way,
      // y a third to five sixths of the way up.
      {0, {2.5, 5, 0, 1.5}},   {1, {7.5, 5, 0, 1.5}},   // reversed stays reversed
      {2, {2.5, 5, 1, -0.5}},  {3, {10, 100, 0, 1.5}},  // a decade a hundred pixels
      {4, {2.5, 5, 0.1, 100}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(kGeoms[k.geom].name);
    const view_geom &g = kGeoms[k.geom].g;
    double out[4];
    // Either diagonal, either order of the corners.
    const double boxes[3][4] = {{200, 100, 300, 250}, {300, 100, 200, 250}, {300, 250, 200, 100}};
    for (const double *box : boxes) {
      ASSERT_EQ(view_zoom_box(g, box[0], box[1], box[2], box[3], out), kViewOk);
      for (int i = 0; i < 4; i++) ExpectSame(out[i], k.lim[i], i < 2 ? g.xlog : g.ylog, "limit");
    }
  }
  // Every geometry: the data at the box's corners is at the frame's corners
  // afterwards.
  for (const Geom &c : kGeoms) {
    SCOPED_TRACE(c.name);
    double out[4], x0, y0, x1, y1, px, py;
    ASSERT_EQ(view_zoom_box(c.g, 150, 80, 420, 330, out), kViewOk);
    ASSERT_TRUE(view_to_data(c.g, 150, 330, &x0, &y0));
    ASSERT_TRUE(view_to_data(c.g, 420, 80, &x1, &y1));
    view_geom z = With(c.g, out);
    ASSERT_TRUE(view_to_device(z, x0, y0, &px, &py));
    EXPECT_NEAR(px, kL, 1e-6);
    EXPECT_NEAR(py, kB, 1e-6);
    ASSERT_TRUE(view_to_device(z, x1, y1, &px, &py));
    EXPECT_NEAR(px, kR, 1e-6);
    EXPECT_NEAR(py, kT, 1e-6);
  }
}

TEST(View, SmallBoxesAreClicksAndBoxesAreClippedToTheFrame) {
  const view_geom &g = kGeoms[0].g;
  double out[4] = {-7, -7, -7, -7};
  struct Case {
    double box[4];
    int status;
  } cases[] = {
      {{200, 100, 200, 100}, kViewClick},  // a click
      {{200, 100, 204, 250}, kViewClick},  // too narrow
      {{200, 100, 300, 104}, kViewClick},  // too low
      {{10, 10, 90, 40}, kViewClick},      // outside the frame: nothing left
      {{10, 100, 102, 250}, kViewClick},   // two pixels of it inside
      {{200, 100, 205, 105}, kViewOk},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.box[2]);
    EXPECT_EQ(view_zoom_box(g, k.box[0], k.box[1], k.box[2], k.box[3], out), k.status);
  }
  // A box from outside the frame to inside zooms to the part inside.
  ASSERT_EQ(view_zoom_box(g, 0, 0, 300, 250, out), kViewOk);
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 5, 1e-12);
  EXPECT_NEAR(out[2], 0, 1e-12);
  EXPECT_NEAR(out[3], 2, 1e-12);
}

TEST(View, WheelKeepsThePointUnderThePointer) {
  for (const Geom &c : kGeoms) {
    for (int clicks : {1, 3, -1, -2}) {
      for (double px : {100.0, 317.5, 499.0}) {
        SCOPED_TRACE(std::string(c.name) + " clicks " + std::to_string(clicks) + " at " +
                     std::to_string(px));
        double py = 123.25, out[4], x, y, nx, ny;
        ASSERT_EQ(view_wheel(c.g, px, py, clicks, out), kViewOk);
        ASSERT_TRUE(view_to_data(c.g, px, py, &x, &y));
        ASSERT_TRUE(view_to_data(With(c.g, out), px, py, &nx, &ny));
        ExpectSame(nx, x, c.g.xlog, "x under the pointer");
        ExpectSame(ny, y, c.g.ylog, "y under the pointer");
        // Up zooms in: the span (in log10 on a log axis) shrinks by the step.
        auto span = [](double a, double b, bool log) {
          return log ? fabs(log10(b) - log10(a)) : fabs(b - a);
        };
        double want = pow(kViewWheelStep, -clicks);
        EXPECT_NEAR(span(out[0], out[1], c.g.xlog) / span(c.g.lim[0], c.g.lim[1], c.g.xlog), want,
                    1e-6);
        EXPECT_NEAR(span(out[2], out[3], c.g.ylog) / span(c.g.lim[2], c.g.lim[3], c.g.ylog), want,
                    1e-6);
        EXPECT_EQ(out[0] < out[1], c.g.lim[0] < c.g.lim[1]);  // direction kept
      }
    }
  }
}

TEST(View, PanMovesTheContentWithThePointer) {
  for (const Geom &c : kGeoms) {
    for (double d : {40.0, -25.5}) {
      SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(d));
      double dx = d, dy = -0.75 * d, out[4], x, y, nx, ny;
      ASSERT_EQ(view_pan(c.g, dx, dy, out), kViewOk);
      ASSERT_TRUE(view_to_data(c.g, 250, 200, &x, &y));
      ASSERT_TRUE(view_to_data(With(c.g, out), 250 + dx, 200 + dy, &nx, &ny));
      ExpectSame(nx, x, c.g.xlog, "x follows");
      ExpectSame(ny, y, c.g.ylog, "y follows");
    }
  }
  // Right by a tenth of the frame shows a tenth more on the left.
  double out[4];
  ASSERT_EQ(view_pan(kGeoms[0].g, 40, 0, out), kViewOk);
  EXPECT_NEAR(out[0], -1, 1e-12);
  EXPECT_NEAR(out[1], 9, 1e-12);
  EXPECT_NEAR(out[2], -1, 1e-12);
  EXPECT_NEAR(out[3], 2, 1e-12);
}

// Zooming in stops before the limits collapse, zooming out and panning
// before they leave the range; the view stays as it was.
TEST(View, MovesPastTheBoundsAreRefused) {
  for (const Geom &c : kGeoms) {
    SCOPED_TRACE(c.name);
    view_geom g = c.g;
    double out[4] = {-7, -7, -7, -7};
    int steps = 0;
    while (view_wheel(g, 317, 123, 10, out) == kViewOk && steps < 1000) {
      g = With(g, out);
      steps++;
    }
    EXPECT_LT(steps, 1000) << "zoomed in without end";
    EXPECT_TRUE(view_limits_ok(g.lim, g.xlog, g.ylog));
    double before[4] = {out[0], out[1], out[2], out[3]};
    EXPECT_EQ(view_wheel(g, 317, 123, 10, out), kViewRefused);
    for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], before[i]) << "changed by a refused move";

    g = c.g;
    steps = 0;
    while (view_wheel(g, 317, 123, -50, out) == kViewOk && steps < 1000) {
      g = With(g, out);
      steps++;
    }
    EXPECT_LT(steps, 1000) << "zoomed out without end";
    EXPECT_TRUE(view_limits_ok(g.lim, g.xlog, g.ylog));
  }
  // Panning a log axis down to nothing, or a linear one past the range.
  double out[4];
  view_geom g = kGeoms[3].g;
  EXPECT_EQ(view_pan(g, 400 * 400, 0, out), kViewRefused);
  g.xlog = false;
  g.lim[0] = 0;
  g.lim[1] = 1e299;
  EXPECT_EQ(view_pan(g, -4000, 0, out), kViewRefused);
  EXPECT_EQ(view_wheel(g, 300, 200, -20, out), kViewRefused);
}

TEST(View, GeometriesThatCannotBeMappedAreRefused) {
  const double nan = NAN;
  struct Case {
    const char *name;
    view_geom g;
  } cases[] = {
      {"NaN limit", {{kL, kT, kR, kB}, {0, nan, 0, 1}, false, false}},
      {"infinite limit", {{kL, kT, kR, kB}, {0, 1, 0, INFINITY}, false, false}},
      {"equal limits", {{kL, kT, kR, kB}, {3, 3, 0, 1}, false, false}},
      {"log x through zero", {{kL, kT, kR, kB}, {0, 10, 0, 1}, true, false}},
      {"log y negative", {{kL, kT, kR, kB}, {0, 10, -1, 1}, false, true}},
      {"empty frame", {{kL, kT, kL, kB}, {0, 10, 0, 1}, false, false}},
      {"upside-down frame", {{kL, kB, kR, kT}, {0, 10, 0, 1}, false, false}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    double x, y, out[4];
    char buf[64];
    EXPECT_FALSE(view_valid(k.g));
    EXPECT_FALSE(view_to_data(k.g, 200, 200, &x, &y));
    EXPECT_EQ(view_zoom_box(k.g, 150, 100, 300, 300, out), kViewRefused);
    EXPECT_EQ(view_wheel(k.g, 200, 200, 1, out), kViewRefused);
    EXPECT_EQ(view_pan(k.g, 5, 5, out), kViewRefused);
    EXPECT_FALSE(view_readout(k.g, 200, 200, buf, sizeof buf));
    EXPECT_STREQ(buf, "");
  }
}

TEST(View, ReadoutHasTheDigitsAPixelTellsApart) {
  struct Case {
    double v, step;
    const char *text;
  } cases[] = {
      // Steps away from powers of ten, whose logarithms may round either way.
      {123.456, 0.015, "123.46"},       {0.5, 0.0015, "0.5"}, {-2.5, 0.15, "-2.5"},
      {123456789, 1500, "1.23457e+08"}, {3.14159, 15, "3"},   {0, 0.1, "0"},
      {1.2346e-7, 2e-10, "1.235e-07"},
  };
  for (const Case &k : cases) {
    char buf[40];
    view_format(k.v, k.step, buf, sizeof buf);
    EXPECT_STREQ(buf, k.text) << k.v << " by " << k.step;
  }
  // 10 units across 400 pixels, 3 across 300: steps of 0.025 and 0.01.
  char buf[64];
  ASSERT_TRUE(view_readout(kGeoms[0].g, 310, 140, buf, sizeof buf));
  EXPECT_STREQ(buf, "x=5.25 y=1.1");
  ASSERT_TRUE(view_readout(kGeoms[3].g, 300, 140, buf, sizeof buf));
  EXPECT_STREQ(buf, "x=100 y=1.1");
}

}  // namespace
