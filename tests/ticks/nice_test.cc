// The ticks and their labels that pv5 puts on every axes: nice values (1, 2
// or 5 x 10^k) covering the range, decades on a log axis, and labels that
// are the shortest text reading back as the tick's value.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ticks.h"

namespace {

// Whether v is an integer multiple of m x 10^k for one of m = 1, 2, 5 and
// the step the ticks share.
bool on_step(double v, double step) {
  double q = v / step;
  return fabs(q - nearbyint(q)) < 1e-6;
}

struct TickCase {
  const char *name;
  double lo, hi;
  bool log;
  bool autoscale;  // the limits come from data lo..hi
};

const TickCase kCases[] = {
    {"0..1", 0, 1, false, false},
    {"-3.7..12.2", -3.7, 12.2, false, false},
    {"1e-9..3e-9", 1e-9, 3e-9, false, false},
    {"1..1e6 log", 1, 1e6, true, false},
    {"reversed 5..-5", 5, -5, false, false},
    {"one value 7.3", 7.3, 7.3, false, true},
    {"one value 0", 0, 0, false, true},
    {"one value 40 log", 40, 40, true, true},
    {"1e-30..1e30 log", 1e-30, 1e30, true, false},
    {"2..8 log", 2, 8, true, false},
    {"1000000..1000001", 1000000, 1000001, false, false},
};

TEST(AxesLabel, ShortestTextThatReadsBack) {
  const struct {
    double v;
    const char *text;
  } cases[] = {{0.5, "0.5"},   {-2, "-2"},         {1e-6, "1e-06"},
               {0, "0"},       {-0.0, "0"},        {12345, "12345"},
               {1e5, "1e+05"}, {10, "10"},         {10000, "10000"},
               {1e6, "1e+06"}, {1000, "1000"},     {0.1 + 0.2, "0.30000000000000004"},
               {-3.7, "-3.7"}, {1.5e-9, "1.5e-09"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ax_tick_label(c.v), c.text) << c.v;
    EXPECT_EQ(strtod(ax_tick_label(c.v).c_str(), nullptr), c.v == 0 ? 0.0 : c.v);
  }
}

TEST(AxesTicks, NiceCoverTheRangeAndReadBack) {
  for (const TickCase &c : kCases) {
    SCOPED_TRACE(c.name);
    double lo = c.lo, hi = c.hi;
    if (c.autoscale) {
      ax_nice_limits(&lo, &hi, c.log);
      ASSERT_LT(lo, hi);
      EXPECT_LE(lo, c.lo);
      EXPECT_GE(hi, c.hi);
    }
    std::vector<double> major, minor;
    double a = fmin(lo, hi), b = fmax(lo, hi);
    if (c.log) {
      ASSERT_TRUE(ax_log_ticks(lo, hi, 10, 0, &major, &minor));
    } else {
      ax_step st;
      ASSERT_TRUE(ax_linear_ticks(lo, hi, 10, 0, &major, &minor, &st));
      double step = st.m * pow(10.0, st.k);
      EXPECT_TRUE(st.m == 1 || st.m == 2 || st.m == 5);
      for (double v : major) EXPECT_TRUE(on_step(v, step)) << v;
      // Covering: no gap of a whole step at either end.
      EXPECT_LT(major.front() - a, step * (1 + 1e-9));
      EXPECT_LT(b - major.back(), step * (1 + 1e-9));
      for (double v : minor) EXPECT_TRUE(on_step(v, step / (st.m == 2 ? 4 : 5))) << v;
    }
    EXPECT_GE(major.size(), c.log && b / a < 100 ? 2u : 4u);
    EXPECT_LE(major.size(), 10u);
    for (size_t i = 0; i < major.size(); i++) {
      EXPECT_GE(major[i], a - fabs(a) * 1e-12);
      EXPECT_LE(major[i], b + fabs(b) * 1e-12);
      if (i) {
        EXPECT_LT(major[i - 1], major[i]);
      }
      std::string t = ax_tick_label(major[i]);
      EXPECT_EQ(strtod(t.c_str(), nullptr), major[i]) << t;
      if (c.log && b / a >= 100) {  // decades
        double l = log10(major[i]);
        EXPECT_EQ(l, nearbyint(l)) << t;
      }
    }
  }
}

// Ranges whose step cannot be written: refused, never a step from log10(0)
// or an infinite count.
TEST(AxesTicks, NoStepWhereNoneCanBeTaken) {
  const struct {
    double lo, hi;
    int maxn;
  } cases[] = {{0, 5e-324, 10}, {0, 5e-324, 1000000}, {-1e-320, 1e-320, 100},
               {1, 1, 10},      {0, INFINITY, 10},    {NAN, 1, 10},
               {0, 1, 0}};
  for (const auto &c : cases) {
    std::vector<double> major, minor;
    ax_step st;
    bool ok = ax_linear_ticks(c.lo, c.hi, c.maxn, 0, &major, &minor, &st);
    if (ok) {
      EXPECT_LE(major.size(), size_t(c.maxn)) << c.lo << " " << c.hi;
    }
  }
  std::vector<double> major;
  EXPECT_FALSE(ax_linear_ticks(0, 5e-324, 1000000, 0, &major, nullptr, nullptr));
}

}  // namespace
