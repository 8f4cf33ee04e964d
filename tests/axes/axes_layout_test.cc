// Ticks, labels and the frame's layout, with text measured by a fake that
// answers like a proportional font (digits narrower than letters), so the
// layout can be checked without a server: nice tick values covering the
// range, labels that read back exactly, no two texts overlapping each other
// or the box, everything inside the window.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "layout.h"
#include "pv5axes.h"

namespace {

int fake_measure(void *ctx, float height, const char *text, float *w, float *h, float *d) {
  ++*static_cast<int *>(ctx);
  double width = 0;
  for (const char *p = text; *p; p++)
    width += (isdigit((unsigned char)*p) || *p == '.') ? 0.55 : 0.65;
  *w = float(width * height);
  *h = 1.17f * height;
  *d = 0.23f * height;
  return PV5C_OK;
}

// Whether v is an integer multiple of m x 10^k for one of m = 1, 2, 5 and
// the step the ticks share.
bool on_step(double v, double step) {
  // Divides by the step and accepts a quotient within 1e-6 of a whole number: 0.6 / 0.2 gives
  // 3.0000000000000004, which passes despite the rounding.
  double q = v / step;
  return fabs(q - nearbyint(q)) < 1e-6;
}

// lo and hi may be reversed or equal; equal limits appear only with autoscale set, so
// axes_nice_limits widens them before any ticks are asked for.
struct TickCase {
  const char *name;
  double lo, hi;
  bool log;
  bool autoscale;  // the limits come from data lo..hi
};

// Reversed, single-value, extreme log, two-decade-short log and narrow far-from-zero ranges, each
// run on both axes by the layout test below.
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
    // Each label must parse back to exactly its value; -0.0 is written "0", which parses to +0.0,
    // hence the special case.
    EXPECT_EQ(strtod(ax_tick_label(c.v).c_str(), nullptr), c.v == 0 ? 0.0 : c.v);
  }
}

TEST(AxesTicks, NiceCoverTheRangeAndReadBack) {
  for (const TickCase &c : kCases) {
    SCOPED_TRACE(c.name);
    double lo = c.lo, hi = c.hi;
    if (c.autoscale) {
      // Widening must give lo < hi and still contain the data value on both sides.
      axes_nice_limits(&lo, &hi, c.log);
      ASSERT_LT(lo, hi);
      EXPECT_LE(lo, c.lo);
      EXPECT_GE(hi, c.hi);
    }
    std::vector<double> major, minor;
    // a and b are the range in ascending order, so a reversed axis like 5..-5 is checked as -5..5.
    double a = fmin(lo, hi), b = fmax(lo, hi);
    if (c.log) {
      ASSERT_TRUE(ax_log_ticks(lo, hi, 10, 0, &major, &minor));
    } else {
      ax_step st;
      ASSERT_TRUE(ax_linear_ticks(lo, hi, 10, 0, &major, &minor, &st));
      // The step is m × 10^k; m = 2 and k = -1 give 0.2.
      double step = st.m * pow(10.0, st.k);
      EXPECT_TRUE(st.m == 1 || st.m == 2 || st.m == 5);
      for (double v : major) EXPECT_TRUE(on_step(v, step)) << v;
      // Covering: no gap of a whole step at either end.
      EXPECT_LT(major.front() - a, step * (1 + 1e-9));
      // The first and last majors may each sit less than one step inside the range, with 1e-9 of
      // slack for rounding.
      EXPECT_LT(b - major.back(), step * (1 + 1e-9));
      // Minors fall on quarters of a 2-step and on fifths of a 1- or 5-step: a step of 0.2 puts
      // minors on multiples of 0.05.
      for (double v : minor) EXPECT_TRUE(on_step(v, step / (st.m == 2 ? 4 : 5))) << v;
    }
    // At least 4 majors, but only 2 on a log axis spanning under two decades (b / a < 100, as in
    // 2..8).
    EXPECT_GE(major.size(), c.log && b / a < 100 ? 2u : 4u);
    EXPECT_LE(major.size(), 10u);
    for (size_t i = 0; i < major.size(); i++) {
      // The 1e-12 tolerance is relative, so it scales with ranges such as 1e-30..1e30.
      EXPECT_GE(major[i], a - fabs(a) * 1e-12);
      EXPECT_LE(major[i], b + fabs(b) * 1e-12);
      if (i) {
        EXPECT_LT(major[i - 1], major[i]);
      }
      std::string t = ax_tick_label(major[i]);
      EXPECT_EQ(strtod(t.c_str(), nullptr), major[i]) << t;
      // Over two decades or more, log majors must be exact powers of ten.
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
    // Either answer is allowed, but a success may not return more majors than maxn.
    bool ok = ax_linear_ticks(c.lo, c.hi, c.maxn, 0, &major, &minor, &st);
    if (ok) {
      EXPECT_LE(major.size(), size_t(c.maxn)) << c.lo << " " << c.hi;
    }
  }
  std::vector<double> major;
  // With null minor and step outputs the call must still refuse a range this narrow at a million
  // ticks.
  EXPECT_FALSE(ax_linear_ticks(0, 5e-324, 1000000, 0, &major, nullptr, nullptr));
}

bool overlap(const double a[4], const double b[4]) {
  // Boxes are {x0, y0, x1, y1}; the comparisons are strict, so boxes that only touch do not
  // overlap.
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

struct Layout : ::testing::Test {
  int calls = 0;
  // Every measurement goes through fake_measure with calls as its context.
  axes_measure m = {fake_measure, &calls};
  axes_setup setup(double x0, double x1, bool xlog, double y0, double y1, bool ylog, double ratio) {
    axes_setup s;
    s.ax[0] = {x0, x1, xlog};
    s.ax[1] = {y0, y1, ylog};
    s.ratio = ratio;
    // An all-zero viewport leaves the box to the layout; check() then requires a non-empty one.
    for (double &v : s.vp) v = 0;
    s.th = 0.022f;
    s.colorbar = false;
    s.label[0] = "time (s)";
    s.label[1] = "amplitude";
    s.label[2] = "A title";
    return s;
  }
  void check(const axes_setup &s, const axes_layout &L) {
    const double *vp = L.vp;
    // The layout must leave a box of positive width and height.
    ASSERT_LT(vp[0], vp[2]);
    ASSERT_LT(vp[1], vp[3]);
    for (size_t i = 0; i < L.texts.size(); i++) {
      const axes_text &t = L.texts[i];
      SCOPED_TRACE(t.text);
      EXPECT_FALSE(overlap(t.box, vp)) << "on the box";
      // Inside the window.
      EXPECT_GE(t.box[0], 0);
      EXPECT_GE(t.box[1], 0);
      EXPECT_LE(t.box[2], 1);
      // The window is 1 wide and s.ratio high, so text must stay within y = s.ratio.
      EXPECT_LE(t.box[3], s.ratio);
      for (size_t j = 0; j < i; j++)
        EXPECT_FALSE(overlap(t.box, L.texts[j].box)) << "and " << L.texts[j].text;
    }
    for (int a = 0; a < 2; a++) {
      int majors = 0;
      for (const axes_tick &k : L.ticks[a]) {
        // vp[a] and vp[a + 2] are the box's edges on axis a; each tick lies between them.
        EXPECT_GE(k.pos, fmin(vp[a], vp[a + 2]) - 1e-12);
        EXPECT_LE(k.pos, fmax(vp[a], vp[a + 2]) + 1e-12);
        majors += k.major;
        if (k.major) {
          EXPECT_EQ(strtod(k.text.c_str(), nullptr), k.v);
        }
      }
      // Every axis must carry at least two labelled majors, even for a single-value or very narrow
      // range.
      EXPECT_GE(majors, 2) << "axis " << a;
    }
  }
};

TEST_F(Layout, LabelsNeverOverlapAtAnySize) {
  for (const TickCase &c : kCases) {
    // Wide, short and tall windows, with two text heights, stress the fit of labels.
    for (double ratio : {0.75, 0.4, 1.3}) {
      for (float th : {0.022f, 0.035f}) {
        SCOPED_TRACE(std::string(c.name) + " ratio " + std::to_string(ratio) + " th " +
                     std::to_string(th));
        double lo = c.lo, hi = c.hi;
        if (c.autoscale) axes_nice_limits(&lo, &hi, c.log);
        // The case on x and on y, the other axis 0..1.
        for (int which = 0; which < 2; which++) {
          // which = 0 puts the case on x with y fixed at 0..1, and which = 1 the other way round.
          axes_setup s = which ? setup(0, 1, false, lo, hi, c.log, ratio)
                               : setup(lo, hi, c.log, 0, 1, false, ratio);
          s.th = th;
          axes_layout L;
          ASSERT_EQ(axes_lay_out(s, m, &L), PV5C_OK);
          check(s, L);
        }
      }
    }
  }
}

TEST_F(Layout, GivenViewportIsKeptAndColourBarLeavesRoom) {
  axes_setup s = setup(0, 10, false, 0, 1, false, 0.75);
  // The given viewport's y values are fractions of the window height: 0.25 becomes 0.25 × 0.75 =
  // 0.1875 in layout units, while x values stay as given.
  s.vp[0] = 0.2, s.vp[1] = 0.25, s.vp[2] = 0.9, s.vp[3] = 0.8;
  axes_layout L;
  ASSERT_EQ(axes_lay_out(s, m, &L), PV5C_OK);
  EXPECT_DOUBLE_EQ(L.vp[0], 0.2);
  EXPECT_DOUBLE_EQ(L.vp[1], 0.25 * 0.75);
  EXPECT_DOUBLE_EQ(L.vp[2], 0.9);
  EXPECT_DOUBLE_EQ(L.vp[3], 0.8 * 0.75);

  axes_setup d = setup(0, 10, false, 0, 1, false, 0.75);
  axes_layout plain, bar;
  ASSERT_EQ(axes_lay_out(d, m, &plain), PV5C_OK);
  d.colorbar = true;
  ASSERT_EQ(axes_lay_out(d, m, &bar), PV5C_OK);
  // Room for the colour bar comes off the right of the plot box.
  EXPECT_LT(bar.vp[2], plain.vp[2]);
  double box[4];
  axes_colorbar_box(bar, d.th, box);
  // The bar's box lies wholly to the right of the narrowed plot box.
  EXPECT_GT(box[0], bar.vp[2]);
  axes_layout ticks;
  // The bar's own ticks for -3..250 are laid out beside it and must not run past the window's
  // right edge.
  ASSERT_EQ(axes_lay_out_bar(box, -3, 250, d.th, m, &ticks), PV5C_OK);
  ASSERT_GE(ticks.texts.size(), 2u);
  for (const axes_text &t : ticks.texts) EXPECT_LE(t.box[2], 1.0) << t.text;
}

// Each text says what it is, whatever it says: labels that read like a
// tick's label or like each other are still found as themselves (the
// labels drawn after the frame are picked by role).
TEST_F(Layout, EveryTextCarriesItsRole) {
  const struct {
    const char *name;
    const char *label[3];
  } cases[] = {
      {"distinct", {"time (s)", "amplitude", "A title"}},
      {"like a tick label", {"0.5", "1", "0"}},
      {"all alike", {"v", "v", "v"}},
      {"title only", {"", "", "v"}},
  };
  for (const auto &c : cases) {
    axes_setup s = setup(0, 1, false, 0, 1, false, 0.75);
    for (int i = 0; i < 3; i++) s.label[i] = c.label[i];
    axes_layout L;
    ASSERT_EQ(axes_lay_out(s, m, &L), PV5C_OK) << c.name;
    size_t majors = 0, ticklabels = 0;
    int seen[3] = {0, 0, 0};
    for (int a = 0; a < 2; a++)
      for (const axes_tick &k : L.ticks[a]) majors += k.major;
    for (const axes_text &t : L.texts) {
      if (t.role == AXES_TICK_LABEL) {
        ticklabels++;
        continue;
      }
      // Every other role is an index 0..2 into the label array: x label, y label, title.
      ASSERT_TRUE(t.role >= AXES_XLABEL && t.role <= AXES_TITLE) << c.name;
      seen[t.role]++;
      EXPECT_EQ(t.text, c.label[t.role]) << c.name;
    }
    // Exactly one tick label is drawn per major tick, whatever the other labels say.
    EXPECT_EQ(ticklabels, majors) << c.name;
    // An empty label produces no text; each non-empty one appears exactly once.
    for (int i = 0; i < 3; i++) EXPECT_EQ(seen[i], *c.label[i] ? 1 : 0) << c.name << " " << i;
  }
}

// A failing measure fails the layout.
int failing_measure(void *, float, const char *, float *, float *, float *) { return PV5C_EDIED; }

TEST_F(Layout, MeasureFailureIsPassedOn) {
  axes_measure bad = {failing_measure, nullptr};
  axes_layout L;
  // The measure's error code comes back unchanged from axes_lay_out.
  EXPECT_EQ(axes_lay_out(setup(0, 1, false, 0, 1, false, 0.75), bad, &L), PV5C_EDIED);
}

}  // namespace
