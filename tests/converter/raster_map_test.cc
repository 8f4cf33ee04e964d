// The mapping with the samples in the other byte order and clamped to a
// given range, and the counts of odd samples, against a scalar reading, for
// every tail length the four-sample paths leave.
#include <float.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "converter.h"
#include "textnum.h"

namespace {

// With the edges of the classes: the smallest normal numbers, the largest
// subnormal and the largest finite number.
const float kOdd[] = {
    NAN,     INFINITY, -INFINITY,           1e-40f, -1e-42f, 0.0f, -0.0f, 12.5f, -7.0f, 3e38f,
    FLT_MIN, -FLT_MIN, FLT_MIN * 0.999999f, FLT_MAX};
// Fourteen entries, which samples cycles through at the odd indices.
const int kOddCount = sizeof kOdd / sizeof kOdd[0];

// Odd indices take kOdd in turn and even ones a quarter-step value in [-10, 15]: i = 2 gives (74 %
// 101) * 0.25 - 10 = 8.5, and i = 1 gives NaN.
std::vector<float> samples(int n) {
  std::vector<float> x(n);
  for (int i = 0; i < n; i++)
    x[i] = i % 2 ? kOdd[(i / 2) % kOddCount] : float((i * 37) % 101) * 0.25f - 10.0f;
  return x;
}

// Zeros and normal numbers, FLT_MIN included, are not odd; FLT_MIN * 0.999999f is.
bool odd(float x) { return isnan(x) || isinf(x) || fpclassify(x) == FP_SUBNORMAL; }

// Scalar reading of one sample: clamp when asked, scale by the powered range, take one off values
// above 1, send NaN and non-positive values to 0, and keep the low byte of the truncated level.
// With p 1, lo -3 and hi 20, x = 8.5 gives v = 11.5 / 23 = 0.5 and level 127.
unsigned char level(float x, const rmap &m) {
  if (m.clamp) x = x < m.lo ? m.lo : x > m.hi ? m.hi : x;
  float a = powf(m.lo, m.p), d = powf(m.hi, m.p) - a;
  float v = ((m.p == 1.0f ? x : powf(x, m.p)) - a) / d;
  if (v > 1.0f) v = v - 1.0f;
  if (!(v > 0.0f)) v = 0.0f;
  float f = v * 255.0f;
  // Levels at or past 2^31, infinity included, become INT_MIN, whose low byte is 0.
  int32_t l = f < 2147483648.0f ? int32_t(f) : INT_MIN;
  return static_cast<unsigned char>((uint32_t(l) & 255u) ^ (m.reverse ? 255u : 0u));
}

TEST(RasterMap, SwappedClampedSamplesAndOddCountsMatchTheScalarSteps) {
  const bool other = true;
  const rmap maps[] = {{1, -3, 20, false, other, true},
                       {2, -3, 20, true, other, true},
                       {0.5f, 0, 8, false, false, true},
                       {-1, 0.5f, 4, true, other, true},
                       {1, -10, 15.25f, false, other, false}};
  for (const rmap &m : maps) {
    // n = 3w runs from 3 to 51, so n % 4 takes each of 0 to 3.
    for (int w = 1; w <= 17; w++) {
      const int l = 3, n = w * l;
      std::vector<float> x = samples(n), store = x;
      // The routines read store, in file order when the map swaps, while x stays in host order for
      // the expected values.
      if (m.swap) swap_bytes32(store.data(), n);
      if (m.swap && endian_type() == 0) continue;  // the file order is the host's
      int64_t want_bad = 0;
      for (float s : x) want_bad += odd(s);
      std::vector<float> xs = store;
      // Preset to -1 so a call that leaves the count unwritten fails the check.
      int64_t bad = -1;
      rxwin(xs.data(), n, m, bad);
      EXPECT_EQ(bad, m.clamp ? want_bad : 0) << w;
      const unsigned char *got = reinterpret_cast<const unsigned char *>(xs.data());
      for (int i = 0; i < n; i++) {
        unsigned char b = level(x[i], m);
        unsigned char want[4] = {0, b, b, b};
        ASSERT_EQ(memcmp(got + 4 * i, want, 4), 0)
            << "x p " << m.p << " w " << w << " sample " << x[i];
      }
      // A fresh copy, since rxwin overwrote xs with pixels.
      std::vector<float> gs = store;
      // Passed as variables because rgrey may change them; rows are read gw bytes apart, and only
      // the first w columns of l rows are checked.
      int gw = w, gl = l;
      bad = -1;
      rgrey(gs.data(), gw, gl, m, bad);
      EXPECT_EQ(bad, m.clamp ? want_bad : 0) << w;
      got = reinterpret_cast<const unsigned char *>(gs.data());
      for (int r = 0; r < l; r++)
        for (int c = 0; c < w; c++)
          ASSERT_EQ(got[r * gw + c], level(x[r * w + c], m))
              << "g p " << m.p << " w " << w << " " << r << "," << c;
    }
  }
}

TEST(RasterMap, ScanCountsEachClassAndLeavesTheSamples) {
  for (int n = 0; n <= 71; n++) {
    std::vector<float> x = samples(n), file = x;
    swap_bytes32(file.data(), n);
    const std::vector<float> kept = file;
    for (bool swap : {false, true}) {
      const std::vector<float> &in = swap ? file : x;
      if (swap && endian_type() == 0) continue;
      std::vector<float> copy = in;
      rstats s, plain;
      // Counting without converting: the samples must come back byte for byte, and odd must equal
      // the three class counts together.
      rscan(copy.data(), n, swap, false, true, s);
      EXPECT_TRUE(n == 0 || memcmp(copy.data(), in.data(), size_t(n) * 4) == 0);
      // In place, the samples are left in host order.
      rscan(copy.data(), n, swap, true, false, plain);
      EXPECT_TRUE(n == 0 || memcmp(copy.data(), x.data(), size_t(n) * 4) == 0);
      EXPECT_EQ(plain.lo, s.lo);
      EXPECT_EQ(plain.hi, s.hi);
      EXPECT_EQ(plain.odd, s.odd);
      EXPECT_EQ(s.odd, s.nan + s.inf + s.sub);
      EXPECT_EQ(plain.nan + plain.inf + plain.sub, 0);
      int64_t nan = 0, inf = 0, sub = 0;
      // NaNs never pass the comparisons but infinities do; since hi starts at 0, n = 1 (x = {-10})
      // gives lo -10 and hi 0, and n = 0 expects 1e30 and 0.
      float lo = 1.0e30f, hi = 0.0f;
      for (float v : x) {
        nan += isnan(v);
        inf += isinf(v);
        sub += fpclassify(v) == FP_SUBNORMAL;
        if (v > hi) hi = v;
        if (v < lo) lo = v;
      }
      EXPECT_EQ(s.nan, nan) << n;
      EXPECT_EQ(s.inf, inf) << n;
      EXPECT_EQ(s.sub, sub) << n;
      EXPECT_EQ(s.lo, lo) << n;
      EXPECT_EQ(s.hi, hi) << n;
    }
    // file is still as first swapped, since every call worked on a copy.
    EXPECT_TRUE(n == 0 || memcmp(file.data(), kept.data(), size_t(n) * 4) == 0);
  }
}

}  // namespace
