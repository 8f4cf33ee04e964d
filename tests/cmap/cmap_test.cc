// The colour maps against their anchors, written out here once more as the
// Python package lists them, and read between anchors in double precision.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmap.h"

namespace {

typedef std::vector<std::vector<double>> anchors;

const struct {
  const char *name;
  anchors at;
} kmaps[] = {
    {"grey", {{0, 0, 0}, {1, 1, 1}}},
    {"gray", {{0, 0, 0}, {1, 1, 1}}},
    {"heat", {{0, 0, 0}, {0.8, 0, 0}, {1, 0.6, 0}, {1, 1, 0.2}, {1, 1, 1}}},
    {"rainbow", {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
    {"viridis",
     {{0.267, 0.005, 0.329},
      {0.231, 0.322, 0.545},
      {0.129, 0.569, 0.549},
      {0.369, 0.788, 0.384},
      {0.993, 0.906, 0.144}}},
};

// numpy.interp of evenly spaced anchors at i / (n - 1), times 255, rounded.
std::vector<unsigned char> expected(const anchors &at, int n) {
  std::vector<unsigned char> rgb;
  int segs = int(at.size()) - 1;
  for (int i = 0; i < n; i++) {
    double s = n > 1 ? double(i) / (n - 1) : 0.0;
    int j = std::min(int(s * segs), segs - 1);
    double f = (s - double(j) / segs) * segs;
    for (int c = 0; c < 3; c++)
      rgb.push_back((unsigned char)floor((at[j][c] + (at[j + 1][c] - at[j][c]) * f) * 255 + 0.5));
  }
  return rgb;
}

TEST(Cmap, EveryMapAtEverySizeFollowsItsAnchors) {
  for (auto &m : kmaps) {
    for (int n : {1, 2, 3, 5, 16, 64, 255, 256}) {
      std::vector<unsigned char> got(3 * size_t(n), 7);
      ASSERT_TRUE(cmapfill(m.name, n, got.data())) << m.name;
      std::vector<unsigned char> want = expected(m.at, n);
      for (size_t k = 0; k < got.size(); k++)
        ASSERT_EQ(int(got[k]), int(want[k]))
            << m.name << " n " << n << " entry " << k / 3 << " component " << k % 3;
    }
  }
}

TEST(Cmap, EndsAreTheFirstAndLastAnchor) {
  unsigned char v[3 * 256];
  ASSERT_TRUE(cmapfill("viridis", 256, v));
  EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{68, 1, 84}));
  EXPECT_EQ(std::vector<int>(v + 765, v + 768), (std::vector<int>{253, 231, 37}));
  ASSERT_TRUE(cmapfill("grey", 256, v));
  for (int i = 0; i < 256; i++)
    ASSERT_TRUE(v[3 * i] == i && v[3 * i + 1] == i && v[3 * i + 2] == i) << i;
}

TEST(Cmap, UnknownNamesAndSizesLeaveThePaletteAlone) {
  unsigned char v[6] = {1, 2, 3, 4, 5, 6};
  for (const char *name : {"Grey", "", "virid", "viridis ", "jet"})
    EXPECT_FALSE(cmapfill(name, 2, v)) << name;
  EXPECT_FALSE(cmapfill(nullptr, 2, v));
  EXPECT_FALSE(cmapfill("grey", 0, v));
  EXPECT_FALSE(cmapfill("grey", -1, v));
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Cmap, NamesListEveryMapOnce) {
  std::vector<std::string> names;
  for (int k = 0; cmapname(k); k++) names.push_back(cmapname(k));
  EXPECT_EQ(names, (std::vector<std::string>{"grey", "gray", "viridis", "heat", "rainbow"}));
  EXPECT_EQ(cmapname(-1), nullptr);
  unsigned char v[3];
  for (auto &n : names) EXPECT_TRUE(cmapfill(n.c_str(), 1, v)) << n;
}

}  // namespace
