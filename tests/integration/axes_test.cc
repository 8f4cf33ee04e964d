// The axes handle of the client library (pv5c_axes_*) against the real
// server, headless: the handle's calls are the server's axes records, so
// limits come from every series and fixed ones stay, setting one axis
// keeps the other, a marker's pixel answers the cursor in data units,
// tick labels read back from a saved PDF lie in the limits, and bad
// arguments are refused (PV5C_EARG with the server's reason naming the
// field) with nothing drawn.
//
// The display is 1000 x 800 and window 1 is 1000 x 600 at (0, 0).
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_internal.h"
#include "common/harness.h"
#include "pv5axes.h"

namespace {

const int kW = 1000;
const float kRed[3] = {1, 0, 0}, kBlue[3] = {0, 0, 1};

bool red(uint32_t c) { return (c >> 16) > 200 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90; }

struct Axes : ::testing::Test {
  Server s;
  pv5c *h = nullptr;
  pv5c_axes *ax = nullptr;
  int32_t r = 99;
  void Start(bool scripted) {
    ASSERT_EQ(scripted ? s.start_scripted(kW, 800) : s.start_headless(kW, 800), PV5C_OK)
        << pv5c_error(s.h);
    h = s.h;
    ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 1, 0.6f, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(pv5c_axes_new(h, 1, &ax), PV5C_OK) << pv5c_error(h);
  }
  void TearDown() override { pv5c_axes_free(ax); }
  std::vector<double> View() {
    std::vector<double> lim(4, NAN);
    EXPECT_EQ(pv5c_axes_view(ax, lim.data(), &r), PV5C_OK) << pv5c_error(h);
    EXPECT_EQ(r, 0) << pv5c_reason(h);
    return lim;
  }
  Image Flushed() {
    Image img;
    EXPECT_EQ(pv5c_fl(h, &r), PV5C_OK);
    EXPECT_TRUE(load_png(s.snapshot(1), &img));
    return img;
  }
};

// Automatic limits cover a later series that reaches further than the
// first; a fixed axis stays as given; fixing y after x keeps x.
TEST_F(Axes, LimitsFromEverySeriesAndFixedOnesStay) {
  Start(false);
  EXPECT_EQ(pv5c_axes_number(ax), 0);
  EXPECT_EQ(pv5c_axes_window(ax), 1);
  const double x1[3] = {0, 1, 2}, y1[3] = {-0.8, 0.2, 0.95};
  const double x2[3] = {0, 1, 3}, y2[3] = {0.1, 0.966, 0.3};
  ASSERT_EQ(pv5c_axes_plot(ax, 3, x1, y1, 1, 1, kRed, nullptr, &r), PV5C_OK) << pv5c_error(h);
  int32_t ser = -1;
  ASSERT_EQ(pv5c_axes_plot(ax, 3, x2, y2, 1, 1, kBlue, &ser, &r), PV5C_OK) << pv5c_error(h);
  EXPECT_EQ(ser, 1);
  std::vector<double> v = View();
  EXPECT_LE(v[0], 0);
  EXPECT_GE(v[1], 3);
  EXPECT_LE(v[2], -0.8);
  EXPECT_GE(v[3], 0.966);

  ASSERT_EQ(pv5c_axes_xlim(ax, -1, 1), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(pv5c_axes_ylim(ax, 5, -5), PV5C_OK) << pv5c_error(h);
  const double x3[2] = {-40, 40}, y3[2] = {-90, 90};
  ASSERT_EQ(pv5c_axes_marks(ax, 2, x3, y3, PV5C_AX_SQUARE, 6, kRed, nullptr, &r), PV5C_OK);
  EXPECT_EQ(View(), (std::vector<double>{-1, 1, 5, -5}));

  // Replacing a series' data moves automatic limits with it.
  ASSERT_EQ(pv5c_axes_ylim(ax, NAN, NAN), PV5C_OK) << pv5c_error(h);
  const double y4[3] = {100, 200, 300};
  ASSERT_EQ(pv5c_axes_set_data(ax, 1, 3, x2, y4, &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  v = View();
  EXPECT_EQ(v[0], -1);
  EXPECT_GE(v[3], 300);
}

// A click on a red marker answers its data point within a pixel's worth
// of data units (linear, log and reversed axes); a click outside the
// frame answers NaN.
TEST_F(Axes, CursorAnswersInDataUnits) {
  Start(true);
  const struct {
    const char *name;
    double lim[4];
    int xlog, ylog;
    double x, y;
  } cases[] = {
      {"linear", {0, 10, -1, 1}, 0, 0, 3.3, 0.25},
      {"log", {1, 1e4, 1e-3, 1e3}, 1, 1, 42, 0.07},
      {"reversed", {10, -10, 5, 1}, 0, 0, -2.5, 4.2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    pv5c_axes_free(ax);
    ax = nullptr;
    ASSERT_EQ(pv5c_axes_new_box(h, 1, 0, 0, 1, 1, &ax), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_xlim(ax, c.lim[0], c.lim[1]), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_ylim(ax, c.lim[2], c.lim[3]), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_log(ax, c.xlog, c.ylog), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_marks(ax, 1, &c.x, &c.y, PV5C_AX_SQUARE, 10, kRed, nullptr, &r), PV5C_OK);
    Image img = Flushed();
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.h; y++)
      for (int x = 0; x < img.w; x++)
        if (red(img.at(x, y))) sx += x, sy += y, n++;
    ASSERT_GT(n, 20);
    std::vector<double> v = View();
    for (int click = 0; click < 2; click++) {
      double x = 0, y = 0;
      int32_t ch = 0, reply = 99;
      int rc = 99;
      std::thread t([&] { rc = pv5c_axes_cursor(ax, 0, 20000, &x, &y, &ch, &reply); });
      while (!__atomic_load_n(&h->pending, __ATOMIC_ACQUIRE)) usleep(1000);
      std::string at =
          click ? "1 1" : std::to_string(lround(sx / n)) + " " + std::to_string(lround(sy / n));
      ASSERT_TRUE(s.act("click " + at + "\n"));
      t.join();
      ASSERT_EQ(rc, PV5C_OK) << pv5c_error(h);
      ASSERT_EQ(reply, 0);
      EXPECT_EQ(ch, 'A');
      if (click) {
        EXPECT_TRUE(isnan(x) && isnan(y)) << x << " " << y;
        continue;
      }
      // A pixel of the frame (at least 700 x 400 of them) in data units.
      auto near = [](double got, double want, double lo, double hi, int log, double px) {
        if (log) return fabs(log10(got / want)) <= fabs(log10(hi / lo)) / px;
        return fabs(got - want) <= fabs(hi - lo) / px;
      };
      EXPECT_TRUE(near(x, c.x, v[0], v[1], c.xlog, 700)) << x;
      EXPECT_TRUE(near(y, c.y, v[2], v[3], c.ylog, 400)) << y;
    }
  }
}

// pv5c_axes_set_data_fl, an animation's frame in one record: it flushes
// the axes' window (also while another window is current, which stays
// so) once, after the last piece of a series longer than the buffer, so
// the snapshot holds all of the new data; a frame that fits is one round
// trip ("ad" the last record sent); a refused frame flushes nothing.
TEST_F(Axes, SetDataWithFlushShowsTheWholeFrameOnce) {
  pv5c_options o = headless_options();
  o.snapshot_dir = s.dir.path.c_str();
  o.display_w = kW, o.display_h = 800;
  o.size = 4096;  // 254 points a record: 1,000 go in four pieces
  ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(s.h);
  h = s.h;
  ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 1, 0.6f, &r), PV5C_OK);
  ASSERT_EQ(pv5c_axes_new(h, 1, &ax), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(pv5c_axes_xlim(ax, 0, 1), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(pv5c_axes_ylim(ax, -1, 1), PV5C_OK) << pv5c_error(h);
  std::vector<double> x(1000), low(1000, -0.5), high(1000, 0.5);
  for (size_t i = 0; i < x.size(); i++) x[i] = i / 999.0;
  int32_t ser = -1;
  ASSERT_EQ(pv5c_axes_plot(ax, 1000, x.data(), low.data(), 3, 1, kRed, &ser, &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  ASSERT_EQ(pv5c_cr(h, 2, 0.7f, 0, 0.2f, 0.9f, &r), PV5C_OK);  // window 2 current
  // Red pixels in the upper half of window 1's snapshot: in its left and
  // its right fifth.
  auto red_high = [&](int counts[2]) {
    Image img;
    ASSERT_TRUE(load_png(s.snapshot(1), &img));
    counts[0] = counts[1] = 0;
    for (int y = 0; y < img.h / 2; y++)
      for (int i = 0; i < img.w; i++)
        if (red(img.at(i, y))) counts[0] += i<img.w / 5, counts[1] += i> img.w * 4 / 5;
  };
  const struct {
    const char *name;
    size_t n;    // points sent
    bool known;  // the series exists
  } cases[] = {
      {"four pieces", 1000, true},
      {"one piece", 200, true},
      {"unknown series", 200, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(pv5c_axes_set_data_fl(ax, ser, 1000, x.data(), low.data(), &r), PV5C_OK);
    ASSERT_EQ(r, 0) << pv5c_reason(h);
    red_high(ends);
    ASSERT_EQ(ends[0] + ends[1], 0);
    int flushes = s.log_count("flush 1");
    ASSERT_EQ(pv5c_axes_set_data_fl(ax, c.known ? ser : 7, c.n, x.data(), high.data(), &r), PV5C_OK)
        << pv5c_error(h);
    EXPECT_EQ(r, c.known ? 0 : -1) << pv5c_reason(h);
    EXPECT_EQ(s.log_count("flush 1"), flushes + c.known) << s.events_log();
    if (!c.known) continue;
    if (c.n * 16 + 24 <= size_t(o.size)) {
      EXPECT_EQ(std::string(h->last.op, 2), "ad");
    }
    red_high(ends);
    EXPECT_GT(ends[0], 20);
    // The last piece was drawn before the flush: the data reach the right.
    if (c.n == 1000) {
      EXPECT_GT(ends[1], 20);
    }
  }
  int flushes2 = s.log_count("flush 2");
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  EXPECT_EQ(s.log_count("flush 2"), flushes2 + 1) << "window 2 is no longer current";
}

// Refused calls answer PV5C_EARG with the server's reason, which names the
// field, and draw nothing.
TEST_F(Axes, BadInputNamedAndNothingDrawn) {
  Start(false);
  const double xs[3] = {1, 2, 3}, ys[3] = {1, 4, 9};
  ASSERT_EQ(pv5c_axes_plot(ax, 3, xs, ys, 1, 1, kRed, nullptr, &r), PV5C_OK);
  auto digest = [&] {
    uint64_t d = 0;
    for (uint32_t p : Flushed().px) d = d * 31 + p;
    return d;
  };
  uint64_t before = digest();
  static const double nx[3] = {1, 2, 3};
  struct Case {
    const char *name, *says;
    std::function<int(pv5c_axes *, int32_t *)> call;
    bool replied;  // refused by the server's reply rather than the status
  };
  const Case cases[] = {
      {"x limit infinite", "lim",
       [](pv5c_axes *a, int32_t *) { return pv5c_axes_xlim(a, INFINITY, 1); }, false},
      {"y limits equal", "lim", [](pv5c_axes *a, int32_t *) { return pv5c_axes_ylim(a, 2, 2); },
       false},
      {"log with a limit at or below 0", "log axis",
       [](pv5c_axes *a, int32_t *) {
         if (pv5c_axes_ylim(a, -1, 1) != PV5C_OK) return PV5C_OK;
         return pv5c_axes_log(a, 0, 1);
       },
       false},
      {"style 0", "style",
       [](pv5c_axes *a, int32_t *q) {
         return pv5c_axes_plot(a, 3, nx, nx, 1, 0, kRed, nullptr, q);
       },
       false},
      {"no y", "x, y",
       [](pv5c_axes *a, int32_t *q) {
         return pv5c_axes_plot(a, 3, nx, nullptr, 1, 1, kRed, nullptr, q);
       },
       false},
      {"unknown marker", "style",
       [](pv5c_axes *a, int32_t *q) {
         return pv5c_axes_marks(a, 3, nx, nx, 15, 5, kRed, nullptr, q);
       },
       true},
      {"colour past 1", "rgb",
       [](pv5c_axes *a, int32_t *q) {
         const float c[3] = {2, 0, 0};
         return pv5c_axes_fill(a, 3, nx, nx, c, nullptr, q);
       },
       true},
      {"unknown series", "series",
       [](pv5c_axes *a, int32_t *q) { return pv5c_axes_set_data(a, 7, 3, nx, nx, q); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int32_t q = 0;
    int rc = c.call(ax, &q);
    std::string why;
    if (c.replied) {
      EXPECT_EQ(rc, PV5C_OK);
      EXPECT_EQ(q, -1);
      why = pv5c_reason(h);
    } else {
      EXPECT_EQ(rc, PV5C_EARG);
      why = pv5c_error(h);
    }
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  // The y limits one case fixed are the only change: automatic again, the
  // picture is the one from before.
  ASSERT_EQ(pv5c_axes_ylim(ax, NAN, NAN), PV5C_OK) << pv5c_error(h);
  EXPECT_EQ(digest(), before);
}

// The exponent written in superscripts (digits and minus) from at to the
// end of w.
bool superscript_exponent(const std::string &w, size_t at, int *k) {
  static const char *const digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                       "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  const std::string minus = "\u207b";
  int sign = 1, v = 0, n = 0;
  if (w.compare(at, minus.size(), minus) == 0) sign = -1, at += minus.size();
  while (at < w.size()) {
    int d = 0;
    while (d < 10 && w.compare(at, strlen(digits[d]), digits[d]) != 0) d++;
    if (d == 10) return false;
    v = v * 10 + d, n++, at += strlen(digits[d]);
  }
  *k = sign * v;
  return n > 0;
}

// A tick label's value: plain ("-2.5", with U+2212 for the minus), a
// decade ("10⁶"), or a mantissa times one ("2×10³"); or, for a word that
// is only "×10ᵏ", the axis's shared multiplier (*mult).
bool label_value(std::string w, double *v, bool *mult) {
  const std::string times =
      "\u00d7"
      "10";
  *mult = false;
  int k;
  if (w.rfind("\u2212", 0) == 0) w = "-" + w.substr(strlen("\u2212"));
  size_t at = w.find(times);
  if (at == 0) {
    if (!superscript_exponent(w, times.size(), &k)) return false;
    *mult = true, *v = pow(10.0, k);
    return true;
  }
  if (at != std::string::npos) {
    char *end;
    double m = strtod(w.substr(0, at).c_str(), &end);
    if (*end || !superscript_exponent(w, at + times.size(), &k)) return false;
    *v = m * pow(10.0, k);
    return true;
  }
  if (w.size() > 2 && w.compare(0, 2, "10") == 0 && superscript_exponent(w, 2, &k)) {
    *v = pow(10.0, k);
    return true;
  }
  char *end;
  *v = strtod(w.c_str(), &end);
  return !w.empty() && *end == 0;
}

// Tick labels read back from a saved PDF (poppler's pdftotext) are numbers
// inside the limits shown, reversed and log axes too.
TEST_F(Axes, TickLabelsReadBackFromASavedPdf) {
  Start(false);
  const struct {
    const char *name;
    double lo, hi;
    int log;
  } cases[] = {
      {"0..1", 0, 1, 0},         {"-3.7..12.2", -3.7, 12.2, 0}, {"1e-9..3e-9", 1e-9, 3e-9, 0},
      {"1..1e6 log", 1, 1e6, 1}, {"reversed", 12, -3, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    pv5c_axes_free(ax);
    ax = nullptr;
    ASSERT_EQ(pv5c_axes_new(h, 1, &ax), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_xlim(ax, 2000, 3000), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_ylim(ax, c.lo, c.hi), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_log(ax, 0, c.log), PV5C_OK) << pv5c_error(h);
    std::string pdf = s.dir.path + "/ticks.pdf";
    ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(r, 0) << pv5c_reason(h);
    RunResult t = run_program({"/usr/bin/pdftotext", pdf, "-"});
    ASSERT_EQ(t.exit_code, 0) << t.err;
    int nx = 0;
    std::vector<double> yv;
    double mult = 1;  // the y axis's shared multiplier, "×10⁻⁹" at its end
    std::istringstream words(t.out);
    double ylo = fmin(c.lo, c.hi), yhi = fmax(c.lo, c.hi), eps = (yhi - ylo) * 1e-9;
    for (std::string w; words >> w;) {
      double v;
      bool is_mult;
      ASSERT_TRUE(label_value(w, &v, &is_mult)) << "not a number: " << w;
      if (is_mult)
        mult = v;
      else if (v >= 2000 && v <= 3000)
        nx++;
      else
        yv.push_back(v);
    }
    for (double v : yv) {
      double y = v * mult;
      EXPECT_TRUE(y >= ylo - eps && y <= yhi + eps) << y;
    }
    EXPECT_GE(nx, 3);
    EXPECT_GE(yv.size(), 2u);
  }
}

}  // namespace
