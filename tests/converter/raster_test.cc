// The conversion's arithmetic against a plain scalar reading of it, on the
// values where a vector path could part from it: NaNs, zeros of both signs,
// negative samples, levels beyond 32 bits, and every tail length.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "converter.h"
#include "textnum.h"

namespace {

std::vector<float> samples(int n) {
  const float special[] = {NAN, -0.0f, 0.0f, -3.5f, 7.25f, 1e-30f, 3e38f, -1e20f, 1.0f};
  std::vector<float> x(n);
  for (int i = 0; i < n; i++)
    x[i] = i % 3 == 0 ? special[(i / 3) % 9] : float((i * 37) % 101) - 30.0f;
  return x;
}

unsigned char level(float x, float p, float a, float d, bool rev) {
  float v = ((p == 1.0f ? x : powf(x, p)) - a) / d;
  if (v > 1.0f) v = v - 1.0f;
  if (!(v > 0.0f)) v = 0.0f;
  float f = v * 255.0f;
  int32_t l = f < 2147483648.0f ? int32_t(f) : INT_MIN;
  return static_cast<unsigned char>((uint32_t(l) & 255u) ^ (rev ? 255u : 0u));
}

TEST(Raster, SwapAndRangeInOnePassMatchTheScalarSteps) {
  for (int n = 0; n <= 41; n++) {
    std::vector<float> x = samples(n), be = x;
    swap_bytes32(be.data(), n);  // file order
    rstats s;
    rscan(be.data(), n, endian_type() == 1, true, false, s);
    float l = 1.0e30f, h = 0.0f;
    for (float v : x) {
      if (v > h) h = v;
      if (v < l) l = v;
    }
    EXPECT_TRUE(be == x || (n > 0 && memcmp(be.data(), x.data(), size_t(n) * 4) == 0)) << n;
    EXPECT_EQ(s.hi, h) << n;
    EXPECT_EQ(s.lo, l) << n;
  }
}

TEST(Raster, PixelsMatchTheScalarArithmetic) {
  // lo and hi chosen so that levels overflow 32 bits for the largest samples.
  struct {
    float p, lo, hi;
  } cases[] = {{1, -3.5f, 7.25f},
               {1, -1e20f, 3e38f},
               {2, -3.5f, 100},
               {0.5f, 0.0f, 70},
               {-1, 1e-30f, 7.25f}};
  for (auto &c : cases) {
    float a = powf(c.lo, c.p), d = powf(c.hi, c.p) - a;
    for (bool rev : {false, true}) {
      for (int w : {1, 2, 3, 4, 5, 7, 8, 13}) {
        int l = 3, n = w * l;
        std::vector<float> x = samples(n), store = x;
        int64_t bad;
        rxwin(store.data(), n, rmap{c.p, c.lo, c.hi, rev, false, false}, bad);
        const unsigned char *got = reinterpret_cast<const unsigned char *>(store.data());
        for (int i = 0; i < n; i++) {
          unsigned char b = level(x[i], c.p, a, d, rev);
          unsigned char want[4] = {0, b, b, b};
          ASSERT_EQ(memcmp(got + 4 * i, want, 4), 0) << "x " << c.p << " " << w << " " << i;
        }
        store = x;
        int gw = w, gl = l;
        rgrey(store.data(), gw, gl, rmap{c.p, c.lo, c.hi, rev, false, false}, bad);
        got = reinterpret_cast<const unsigned char *>(store.data());
        unsigned char pad = rev ? 255 : 0;
        ASSERT_EQ(gw, w + (w & 1));
        ASSERT_EQ(gl, 4);
        for (int r = 0; r < gl; r++)
          for (int col = 0; col < gw; col++) {
            unsigned char want = r < l && col < w ? level(x[r * w + col], c.p, a, d, rev) : pad;
            ASSERT_EQ(got[r * gw + col], want) << "g " << c.p << " " << w << " " << r << "," << col;
          }
      }
    }
  }
}

// Power 0.5 takes the square root where it equals powf's answer and powf
// elsewhere.  With hi the sample itself, powf maps it to 255 exactly, and
// any other x^0.5 would give 254 or 0: so each sample below is a check of
// the float, not only of its byte.  The samples: a stride through every
// positive float, and in four blocks of floats all those where the
// rounded double square root is not powf's answer (about one in 1,600).
TEST(Raster, PowerHalfIsPowfsAnswerAtEveryFloat) {
  std::vector<float> xs;
  for (uint32_t u = 1; u < 0x7f800000u; u += 4099) {
    float x;
    memcpy(&x, &u, 4);
    xs.push_back(x);
  }
  size_t apart = 0;
  for (uint32_t start : {0x00000001u, 0x00800000u, 0x3f800000u, 0x7e800000u})
    for (uint32_t u = start; u < start + (1u << 20); u++) {
      float x;
      memcpy(&x, &u, 4);
      if (powf(x, 0.5f) != float(sqrt(double(x)))) xs.push_back(x), apart++;
    }
  ASSERT_GT(apart, 1000u);
  for (float x : xs) {
    float a = powf(0.0f, 0.5f), d = powf(x, 0.5f) - a;
    if (!(d > 0) || !isfinite(d)) continue;
    std::vector<float> store(5, x);  // four lanes and a tail
    int64_t bad;
    rxwin(store.data(), 5, rmap{0.5f, 0.0f, x, false, false, false}, bad);
    const unsigned char *got = reinterpret_cast<const unsigned char *>(store.data());
    unsigned char b = level(x, 0.5f, a, d, false);
    for (int i = 0; i < 5; i++) ASSERT_EQ(got[4 * i + 1], b) << std::hexfloat << x << " lane " << i;
  }
}

}  // namespace

// The commonest level, found from a sample and counted over the pixels only
// (rows stride bytes apart, step bytes between pixels; the bytes between them
// hold other levels here): counted when nine in ten of the sample share it,
// not at all when the pixels spread.
TEST(Raster, CommonLevelIsCountedOnlyWhenTheSampleIsNearlyFlat) {
  struct {
    int w, l, step, spread;  // every spread-th pixel is at level 9 (0: none)
    int level;
    int64_t count;
  } cases[] = {
      {1, 1, 1, 0, 200, 1},      {7, 3, 1, 0, 200, 21},        {7, 3, 4, 11, 200, 19},
      {7, 3, 4, 7, 200, 0},      {300, 50, 1, 20, 200, 14250}, {300, 50, 4, 5, 200, 0},
      {300, 50, 1, 1, 9, 15000}, {101, 99, 4, 20, 200, 9499},  {101, 99, 1, 3, 200, 0},
  };
  for (auto &c : cases) {
    const int64_t stride = int64_t(c.w) * c.step + 3;
    std::vector<unsigned char> pix(size_t(stride * c.l), 77);
    int64_t i = 0;
    for (int r = 0; r < c.l; r++)
      for (int k = 0; k < c.w; k++, i++)
        pix[size_t(r * stride + k * c.step)] = c.spread && i % c.spread == 0 ? 9 : 200;
    int level = -1;
    int64_t count = -1;
    rcommon(pix.data(), c.w, c.l, stride, c.step, level, count);
    EXPECT_EQ(level, c.level) << c.w << "x" << c.l << " " << c.spread;
    EXPECT_EQ(count, c.count) << c.w << "x" << c.l << " " << c.spread;
  }
}

// The value nearly all samples share: found from a sample of the samples
// (in either byte order, -0 as 0, NaNs and infinities left out) and counted
// over all of them when 98 in 100 of the numbers sampled have it; not at all
// when the samples vary, as samples read in the wrong byte order do.
TEST(Raster, CommonValueIsCountedOnlyWhenTheSampleIsNearlyOneValue) {
  const float nan = NAN, inf = INFINITY;
  struct {
    const char *name;
    int n;
    float base;  // the field's value
    int every;   // every every-th sample is odd (0: none)
    float odd;   // and has this value; varies: base + i
    bool varies;
    float value;
    int64_t count;
  } cases[] = {
      {"constant", 1, 5, 0, 0, false, 5, 1},
      {"constant, large", 1000000, -3, 0, 0, false, -3, 1000000},
      {"spikes, one in a thousand", 1000000, 0, 1000, 7, false, 0, 999000},
      {"negative zeros are zeros", 10000, 0, 2, -0.0f, false, 0, 10000},
      {"NaN in half: the numbers are one value", 10000, 2, 2, nan, false, 2, 5000},
      {"infinities left out", 10000, 2, 3, inf, false, 2, 6666},
      {"spikes, one in twenty: not counted", 1000000, 0, 20, 7, false, 0, 0},
      {"every sample its own", 1000000, 0, 1, 0, true, -1, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x(size_t(c.n), c.base);
    for (int i = 0; i < c.n; i++) {
      if (c.varies) x[size_t(i)] = c.base + float(i);
      if (!c.varies && c.every && i % c.every == 0) x[size_t(i)] = c.odd;
    }
    for (bool swap : {false, true}) {
      std::vector<float> in = x;
      if (swap) swap_bytes32(in.data(), c.n);
      float value = -1;
      int64_t count = -1;
      rmode(in.data(), c.n, swap, value, count);
      EXPECT_EQ(count, c.count) << (swap ? "swapped" : "host order");
      if (c.count) {
        EXPECT_EQ(value, c.value);
      }
    }
  }
}
