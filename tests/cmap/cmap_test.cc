// The colour maps against their anchors, written out here once more as the
// Python package lists them, and read between anchors in double precision;
// the maps with published values against entries copied from the
// published lists.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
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

// Entries 0, 64, 128, 192 and 255 of the 256-colour published lists.
const struct {
  const char *name;
  struct {
    int i;
    double rgb[3];
  } at[5];
} kpublished[] = {
    {"viridis",
     {{0, {0.267004, 0.004874, 0.329415}},
      {64, {0.229739, 0.322361, 0.545706}},
      {128, {0.127568, 0.566949, 0.550556}},
      {192, {0.369214, 0.788888, 0.382914}},
      {255, {0.993248, 0.906157, 0.143936}}}},
    {"plasma",
     {{0, {0.050383, 0.029803, 0.527975}},
      {64, {0.494877, 0.01199, 0.657865}},
      {128, {0.798216, 0.280197, 0.469538}},
      {192, {0.973416, 0.585761, 0.25154}},
      {255, {0.940015, 0.975158, 0.131326}}}},
    {"inferno",
     {{0, {0.001462, 0.000466, 0.013866}},
      {64, {0.3415, 0.062325, 0.429425}},
      {128, {0.735683, 0.215906, 0.330245}},
      {192, {0.978422, 0.557937, 0.034931}},
      {255, {0.988362, 0.998364, 0.644924}}}},
    {"magma",
     {{0, {0.001462, 0.000466, 0.013866}},
      {64, {0.316654, 0.07169, 0.48538}},
      {128, {0.716387, 0.214982, 0.47529}},
      {192, {0.9867, 0.535582, 0.38221}},
      {255, {0.987053, 0.991438, 0.749504}}}},
    {"cividis",
     {{0, {0, 0.135112, 0.304751}},
      {64, {0.263738, 0.307831, 0.422789}},
      {128, {0.488697, 0.485318, 0.471008}},
      {192, {0.736488, 0.680629, 0.424028}},
      {255, {0.995737, 0.909344, 0.217772}}}},
    {"turbo",
     {{0, {0.18995, 0.07176, 0.23217}},
      {64, {0.15844, 0.73551, 0.92305}},
      {128, {0.64362, 0.98999, 0.23356}},
      {192, {0.9836, 0.49291, 0.12849}},
      {255, {0.4796, 0.01583, 0.01055}}}},
};

// 256 entries of a published map are the list itself, each component within
// 1/255 (a byte's rounding), and between the entries checked the map moves
// smoothly (no entry jumps by more than a perceptual map's step allows).
TEST(Cmap, PublishedMapsHoldTheirPublishedValues) {
  for (auto &m : kpublished) {
    unsigned char v[3 * 256];
    ASSERT_TRUE(cmapfill(m.name, 256, v)) << m.name;
    for (auto &e : m.at)
      for (int c = 0; c < 3; c++)
        EXPECT_LE(fabs(v[3 * e.i + c] / 255.0 - e.rgb[c]), 1 / 255.0)
            << m.name << " entry " << e.i << " component " << c;
    for (int i = 1; i < 256; i++)
      for (int c = 0; c < 3; c++)
        ASSERT_LE(abs(int(v[3 * i + c]) - int(v[3 * i - 3 + c])), 12) << m.name << " " << i;
  }
}

// The diverging maps run from their published red (or blue) end through a
// light middle; twilight comes back to where it starts.
TEST(Cmap, DivergingAndCyclicMaps) {
  const struct {
    const char *name;
    int first[3], last[3];
  } ends[] = {
      {"coolwarm", {59, 76, 192}, {180, 4, 38}},
      {"RdBu", {103, 0, 31}, {5, 48, 97}},
  };
  unsigned char v[3 * 256];
  for (auto &e : ends) {
    ASSERT_TRUE(cmapfill(e.name, 256, v)) << e.name;
    EXPECT_EQ(std::vector<int>(v, v + 3), std::vector<int>(e.first, e.first + 3)) << e.name;
    EXPECT_EQ(std::vector<int>(v + 765, v + 768), std::vector<int>(e.last, e.last + 3)) << e.name;
    for (int c = 0; c < 3; c++) EXPECT_GE(v[3 * 128 + c], 200) << e.name << " middle";
  }
  ASSERT_TRUE(cmapfill("twilight", 256, v));
  for (int c = 0; c < 3; c++) EXPECT_LE(abs(int(v[c]) - int(v[765 + c])), 3) << c;
  EXPECT_LT(v[3 * 128] + v[3 * 128 + 1] + v[3 * 128 + 2], 200);  // dark in the middle
}

// Any name with "_r" is its map backwards, at every size.
TEST(Cmap, ReversedNamesRunBackwards) {
  for (int k = 0; cmapname(k); k++) {
    std::string r = std::string(cmapname(k)) + "_r";
    for (int n : {1, 2, 7, 256}) {
      std::vector<unsigned char> f(3 * size_t(n)), b(3 * size_t(n));
      ASSERT_TRUE(cmapfill(cmapname(k), n, f.data()));
      ASSERT_TRUE(cmapfill(r.c_str(), n, b.data())) << r;
      for (int i = 0; i < n; i++)
        for (int c = 0; c < 3; c++) ASSERT_EQ(b[3 * i + c], f[3 * (n - 1 - i) + c]) << r << n << i;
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
  for (const char *name :
       {"Grey", "", "virid", "viridis ", "jet", "_r", "viridis_r_r", "rdbu", "viridis_R", "grey_"})
    EXPECT_FALSE(cmapfill(name, 2, v)) << name;
  EXPECT_FALSE(cmapfill(nullptr, 2, v));
  EXPECT_FALSE(cmapfill("grey", 0, v));
  EXPECT_FALSE(cmapfill("grey", -1, v));
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Cmap, NamesListEveryMapOnce) {
  std::vector<std::string> names;
  for (int k = 0; cmapname(k); k++) names.push_back(cmapname(k));
  EXPECT_EQ(names, (std::vector<std::string>{"grey", "gray", "viridis", "heat", "rainbow", "plasma",
                                             "inferno", "magma", "cividis", "coolwarm", "RdBu",
                                             "twilight", "turbo"}));
  EXPECT_EQ(cmapname(-1), nullptr);
  unsigned char v[3];
  for (auto &n : names) EXPECT_TRUE(cmapfill(n.c_str(), 1, v)) << n;
}

}  // namespace
