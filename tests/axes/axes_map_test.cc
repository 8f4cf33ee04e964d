// The mapping from data units to plot coordinates and the clipping done on
// the way: forward and back on linear, logarithmic and reversed axes,
// curves cut where they leave the box and broken at points that cannot be
// shown, polygons cut to the box.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <string>
#include <vector>

#include "layout.h"
#include "pv5axes.h"

namespace {

const double kBox[4] = {0.1, 0.1, 0.9, 0.6};

void maps(axes_axis x, axes_axis y, axes_map1 m[2]) {
  axes_axis ax[2] = {x, y};
  axes_maps(ax, kBox, m);
}

TEST(AxesMap, ForwardAndBackOnEveryKindOfAxis) {
  const struct {
    axes_axis a;
    double v, at;  // data value and where it lands across the box (0..1)
  } cases[] = {
      {{0, 10, false}, 2.5, 0.25},    {{10, 0, false}, 2.5, 0.75},
      {{1, 1e6, true}, 1000, 0.5},    {{1e6, 1, true}, 10, 5.0 / 6},
      {{-3.7, 12.2, false}, -3.7, 0}, {{1e-9, 3e-9, false}, 2e-9, 0.5},
  };
  for (const auto &c : cases) {
    axes_map1 m[2];
    maps(c.a, c.a, m);
    for (int i = 0; i < 2; i++) {
      double p = axes_fwd(m[i], c.v);
      EXPECT_NEAR(p, kBox[i] + c.at * (kBox[i + 2] - kBox[i]), 1e-12) << c.v;
      EXPECT_NEAR(axes_inv(m[i], p), c.v, fabs(c.v) * 1e-12);
    }
  }
}

// Every point of the output lies in the box (within float rounding), or is
// the NaN that breaks the line.
void expect_inside(const std::vector<float> &x, const std::vector<float> &y) {
  for (size_t i = 0; i < x.size(); i++) {
    if (isnan(x[i])) {
      EXPECT_TRUE(isnan(y[i]));
      EXPECT_GT(i, 0u);               // never first,
      EXPECT_FALSE(isnan(x[i - 1]));  // never two in a row
      continue;
    }
    EXPECT_GE(x[i], kBox[0] - 1e-6);
    EXPECT_LE(x[i], kBox[2] + 1e-6);
    EXPECT_GE(y[i], kBox[1] - 1e-6);
    EXPECT_LE(y[i], kBox[3] + 1e-6);
  }
}

TEST(AxesClip, InsideLineUntouchedOutsidePartsCutAndBroken) {
  axes_map1 m[2];
  maps({0, 1, false}, {0, 1, false}, m);
  std::vector<float> ox, oy;
  bool pen = false;
  // In, out far right, back in: two runs, the crossing points on x = 0.9.
  double x[4] = {0.5, 0.6, 1e9, 0.5}, y[4] = {0.5, 0.5, 0.5, 0.4};
  axes_clip_line(m, kBox, x, y, 4, &ox, &oy, &pen);
  expect_inside(ox, oy);
  ASSERT_EQ(ox.size(), 6u);
  EXPECT_FLOAT_EQ(ox[0], 0.1f + 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(ox[2], 0.9f);  // leaves
  EXPECT_TRUE(isnan(ox[3]));
  EXPECT_FLOAT_EQ(ox[4], 0.9f);  // comes back
  // A segment passing through the box with both ends outside.
  ox.clear(), oy.clear(), pen = false;
  double cx[2] = {-5, 5}, cy[2] = {0.5, 0.5};
  axes_clip_line(m, kBox, cx, cy, 2, &ox, &oy, &pen);
  ASSERT_EQ(ox.size(), 2u);
  EXPECT_FLOAT_EQ(ox[0], 0.1f);
  EXPECT_FLOAT_EQ(ox[1], 0.9f);
}

TEST(AxesClip, NonFiniteAndNonPositiveOnLogBreakTheLine) {
  axes_map1 m[2];
  maps({0, 10, false}, {0.1, 100, true}, m);
  std::vector<float> ox, oy;
  bool pen = false;
  double x[7] = {1, 2, 3, 4, 5, 6, 7}, y[7] = {1, 2, -1, 3, NAN, 4, 5};
  axes_clip_line(m, kBox, x, y, 7, &ox, &oy, &pen);
  expect_inside(ox, oy);
  // -1 and NaN are gaps: the runs are {1, 2}, {4} (a lone point, which
  // draws nothing) and {6, 7}.
  int nans = 0;
  for (float v : ox) nans += isnan(v);
  EXPECT_EQ(ox.size() - size_t(nans), 5u);
  EXPECT_EQ(nans, 2);
}

TEST(AxesClip, RandomWalkFarOutsideStaysInTheBox) {
  axes_map1 m[2];
  maps({0, 1, false}, {0, 1, false}, m);
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0, 0.3);
  std::vector<double> x(20000), y(20000);
  double px = 0.5, py = 0.5;
  for (size_t i = 0; i < x.size(); i++) {
    px += step(rng), py += step(rng);
    x[i] = px, y[i] = py;
  }
  x[100] = INFINITY;
  std::vector<float> ox, oy;
  bool pen = false;
  axes_clip_line(m, kBox, x.data(), y.data(), x.size(), &ox, &oy, &pen);
  EXPECT_GT(ox.size(), 10u);
  expect_inside(ox, oy);
}

TEST(AxesClip, PolygonCutToTheBox) {
  // A square from (0, 0) to (0.5, 0.5) keeps (0.1, 0.1)..(0.5, 0.5).
  std::vector<double> x = {0, 0.5, 0.5, 0}, y = {0, 0, 0.5, 0.5};
  axes_clip_poly(kBox, &x, &y);
  double area = 0;
  for (size_t i = 0; i < x.size(); i++) {
    size_t j = (i + 1) % x.size();
    area += x[i] * y[j] - x[j] * y[i];
    EXPECT_GE(x[i], kBox[0] - 1e-12);
    EXPECT_GE(y[i], kBox[1] - 1e-12);
  }
  EXPECT_NEAR(fabs(area) / 2, 0.16, 1e-12);
  // Wholly outside: nothing.
  std::vector<double> ox = {2, 3, 3}, oy = {2, 2, 3};
  axes_clip_poly(kBox, &ox, &oy);
  EXPECT_TRUE(ox.empty());
}

}  // namespace

namespace {

// The named maps come from the table pixmill colours by: grey runs from
// black through mid grey (128 of 255) to white; unknown names and counts
// outside 1..256 are refused.
TEST(AxesColourMaps, NamedMapsFromTheSharedTable) {
  float rgb[9];
  ASSERT_EQ(pv5c_cmap("grey", 3, rgb), PV5C_OK);
  const float want[9] = {0, 0, 0, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1, 1, 1};
  for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(rgb[i], want[i]) << i;
  bool viridis = false;
  for (int k = 0; pv5c_cmap_name(k); k++) viridis |= std::string(pv5c_cmap_name(k)) == "viridis";
  EXPECT_TRUE(viridis);
  EXPECT_EQ(pv5c_cmap("jet", 3, rgb), PV5C_EARG);
  EXPECT_EQ(pv5c_cmap("grey_r", 3, rgb), PV5C_OK);
  EXPECT_FLOAT_EQ(rgb[0], 1);
  EXPECT_EQ(pv5c_cmap("grey", 0, rgb), PV5C_EARG);
  EXPECT_EQ(pv5c_cmap("grey", 257, rgb), PV5C_EARG);
}

}  // namespace
