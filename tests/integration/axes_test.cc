// The axes of the client library against the real server, headless: a
// marker lands on the pixel the mapping names (linear, log, reversed, and
// after a resize), nothing is inked outside the box, tick labels read back
// from a saved PDF as the tick values, a scripted click answers in data
// units, and bad arguments are refused with the argument named and nothing
// drawn.
//
// The display is 1000 x 800 and window 1 is 1000 x 600 at (0, 0), so plot
// x maps to pixel 1000 x and plot y to row 600 - 1000 y.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "axes_internal.h"
#include "common/harness.h"

namespace {

const int kW = 1000, kH = 600;

bool red(uint32_t c) { return (c >> 16) > 200 && ((c >> 8) & 0xff) < 90 && (c & 0xff) < 90; }

// Centre of the red pixels, in pixel units (a pixel's centre is at +0.5).
bool red_centre(const Image &img, double *cx, double *cy) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (red(img.at(x, y))) sx += x + 0.5, sy += y + 0.5, n++;
  if (!n) return false;
  *cx = sx / n;
  *cy = sy / n;
  return true;
}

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
    const float rgb[6] = {0, 1, 0, 0, 0, 0};  // black, red (planar)
    ASSERT_EQ(pv5c_st(h, 1, 1, 0, 2, rgb, &r), PV5C_OK);
  }
  void TearDown() override { pv5c_axes_free(ax); }
  void NewAxes(double x0, double x1, bool xlog, double y0, double y1, bool ylog) {
    pv5c_axes_free(ax);
    ax = nullptr;
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    ASSERT_EQ(pv5c_axes_new(h, 1, &ax), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_log(ax, xlog, ylog), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_xlim(ax, x0, x1), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(pv5c_axes_ylim(ax, y0, y1), PV5C_OK) << pv5c_error(h);
  }
  Image Flushed() {
    Image img;
    EXPECT_EQ(pv5c_fl(h, &r), PV5C_OK);
    EXPECT_TRUE(load_png(s.snapshot(1), &img));
    return img;
  }
  // Whether this build's server has the text and save records.
  bool Figures() {
    int rc = pv5c_sv(h, 1, 1, (s.dir.path + "/probe.png").c_str(), &r);
    return rc != PV5C_ESTATE;
  }
};

struct MapCase {
  const char *name;
  double x0, x1;
  bool xlog;
  double y0, y1;
  bool ylog;
  double px, py;  // the data point
};

const MapCase kMapCases[] = {
    {"linear", 0, 10, false, -1, 1, false, 3.3, 0.25},
    {"log", 1, 1e4, true, 1e-3, 1e3, true, 42, 0.07},
    {"reversed", 10, -10, false, 5, 1, false, -2.5, 4.2},
};

TEST_F(Axes, MarkerLandsWhereToPlotSaysLinearLogAndAfterResize) {
  Start(false);
  for (const MapCase &c : kMapCases) {
    SCOPED_TRACE(c.name);
    NewAxes(c.x0, c.x1, c.xlog, c.y0, c.y1, c.ylog);
    ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(r, 0);
    double x = c.px, y = c.py;
    ASSERT_EQ(pv5c_axes_marks(ax, 1, &x, &y, PV5C_MARK_SQUARE | PV5C_MARK_FILLED, 14, 1, 1, &r),
              PV5C_OK)
        << pv5c_error(h);
    ASSERT_EQ(r, 0);
    double px, py, cx, cy;
    ASSERT_EQ(pv5c_axes_to_plot(ax, x, y, &px, &py), PV5C_OK);
    ASSERT_TRUE(red_centre(Flushed(), &cx, &cy));
    EXPECT_NEAR(cx, px * kW, 0.5);
    EXPECT_NEAR(cy, kH - py * kW, 0.5);
    // And back.
    double bx, by;
    ASSERT_EQ(pv5c_axes_from_plot(ax, px, py, &bx, &by), PV5C_OK);
    EXPECT_NEAR(bx, x, fabs(x) * 1e-9);
    EXPECT_NEAR(by, y, fabs(y) * 1e-9);
  }
}

TEST_F(Axes, MarkerFollowsTheWindowThroughAResize) {
  Start(true);
  if (!Figures()) GTEST_SKIP() << "no display lists in this build's server";
  const MapCase &c = kMapCases[1];
  NewAxes(c.x0, c.x1, c.xlog, c.y0, c.y1, c.ylog);
  ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK);
  double x = c.px, y = c.py, px, py, cx, cy;
  ASSERT_EQ(pv5c_axes_marks(ax, 1, &x, &y, PV5C_MARK_SQUARE | PV5C_MARK_FILLED, 14, 1, 1, &r),
            PV5C_OK);
  ASSERT_EQ(pv5c_axes_to_plot(ax, x, y, &px, &py), PV5C_OK);
  Flushed();
  ASSERT_TRUE(s.act("resize 1 500 300\n"));
  ASSERT_TRUE(s.wait_log("bounds 1 0 0 300 500", 1)) << s.events_log();
  Image img = Flushed();
  ASSERT_EQ(img.w, 500);
  ASSERT_TRUE(red_centre(img, &cx, &cy));
  EXPECT_NEAR(cx, px * 500, 0.5);
  EXPECT_NEAR(cy, 300 - py * 500, 0.5);
}

// Curves, fills and markers far outside the limits ink nothing outside the
// box (the frame is not drawn, so every pixel outside must stay white).
TEST_F(Axes, NothingOutsideTheBox) {
  Start(false);
  NewAxes(0, 1, false, 0, 1, false);
  ASSERT_EQ(pv5c_axes_viewport(ax, 0.2f, 0.2f, 0.8f, 0.8f), PV5C_OK);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> far(-1e6, 1e6), near(-0.5, 1.5);
  std::vector<double> x(5000), y(5000);
  for (size_t i = 0; i < x.size(); i++) {
    bool f = i % 3 == 0;
    x[i] = f ? far(rng) : near(rng);
    y[i] = f ? far(rng) : near(rng);
  }
  ASSERT_EQ(pv5c_axes_plot(ax, x.size(), x.data(), y.data(), 1, 1, 1, &r), PV5C_OK)
      << pv5c_error(h);
  double fx[4] = {-5, 0.5, 7, 0.5}, fy[4] = {0.5, -9, 0.5, 1e5};
  ASSERT_EQ(pv5c_axes_fill(ax, 4, fx, fy, 1, &r), PV5C_OK) << pv5c_error(h);
  for (int m :
       {PV5C_MARK_CIRCLE, PV5C_MARK_SQUARE | PV5C_MARK_FILLED, PV5C_MARK_PLUS, PV5C_MARK_CROSS}) {
    ASSERT_EQ(pv5c_axes_marks(ax, 200, x.data(), y.data(), m, 20, 1, 1, &r), PV5C_OK)
        << pv5c_error(h);
  }
  EXPECT_EQ(r, 0);
  Image img = Flushed();
  // The box: x 200..800, rows 600 - 480 .. 600 - 120; one pixel of
  // antialiasing allowed.
  int inked_inside = 0;
  for (int row = 0; row < img.h; row++)
    for (int col = 0; col < img.w; col++) {
      bool in = col >= 199 && col <= 800 && row >= 119 && row <= 480;
      if (in) {
        inked_inside += img.at(col, row) != 0xffffff;
        continue;
      }
      ASSERT_EQ(img.at(col, row), 0xffffffu) << col << "," << row;
    }
  EXPECT_GT(inked_inside, 10000);
}

// NaN samples take the lowest colour, with limits given and from the data
// alike; the server would colour a NaN at the top of the table.
TEST_F(Axes, NanSamplesTakeTheLowestColour) {
  Start(false);
  const float rgb[6] = {1, 0, 0, 0, 0, 1};  // red low, blue high
  // Columns 0 and 1 NaN, 2 and 3 at 1; one sample at 0 for the automatic range.
  std::vector<float> z(16, 1.0f);
  for (int row = 0; row < 4; row++) z[size_t(4 * row)] = z[size_t(4 * row + 1)] = NAN;
  z[3] = 0;
  const double ext[4] = {0, 3, 0, 3};
  for (double lim : {0.0, double(NAN)}) {
    SCOPED_TRACE(lim);
    NewAxes(0, 3, false, 0, 3, false);
    ASSERT_EQ(pv5c_axes_viewport(ax, 0.1f, 0.1f, 0.9f, 0.9f), PV5C_OK);
    ASSERT_EQ(pv5c_axes_image(ax, 4, 4, z.data(), ext, 2, rgb, lim, isnan(lim) ? NAN : 1.0, 0, &r),
              PV5C_OK)
        << pv5c_error(h);
    ASSERT_EQ(r, 0);
    Image img = Flushed();
    auto pixel = [&](double x, double y) {
      double px = 0, py = 0;
      EXPECT_EQ(pv5c_axes_to_plot(ax, x, y, &px, &py), PV5C_OK);
      return img.at(int(px * kW), int(kH - py * kW));
    };
    EXPECT_EQ(pixel(0.5, 2), 0xff0000u);
    EXPECT_EQ(pixel(2.6, 2.4), 0x0000ffu);
  }
}

// A click at the pixel of a data point answers that point, within one
// pixel's worth of data units.
TEST_F(Axes, CursorAnswersInDataUnits) {
  Start(true);
  for (const MapCase &c : kMapCases) {
    SCOPED_TRACE(c.name);
    NewAxes(c.x0, c.x1, c.xlog, c.y0, c.y1, c.ylog);
    double px, py;
    ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK);
    ASSERT_EQ(pv5c_axes_to_plot(ax, c.px, c.py, &px, &py), PV5C_OK);
    double x = NAN, y = NAN;
    int32_t ch = 0, reply = 99;
    int rc = 99;
    std::thread t([&] { rc = pv5c_axes_cursor(ax, 0, 0, 0, 20000, &x, &y, &ch, &reply); });
    while (!__atomic_load_n(&h->pending, __ATOMIC_ACQUIRE)) usleep(1000);
    ASSERT_TRUE(s.act("click " + std::to_string(lround(px * kW)) + " " +
                      std::to_string(lround(kH - py * kW)) + "\n"));
    t.join();
    ASSERT_EQ(rc, PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(reply, 0);
    EXPECT_EQ(ch, 'A');
    // One pixel's worth of data units at the point.
    double ox, oy, ex, ey;
    ASSERT_EQ(pv5c_axes_from_plot(ax, px + 1.0 / kW, py + 1.0 / kW, &ox, &oy), PV5C_OK);
    ex = fabs(ox - c.px), ey = fabs(oy - c.py);
    EXPECT_NEAR(x, c.px, ex);
    EXPECT_NEAR(y, c.py, ey);
  }
}

struct BadCase {
  const char *name;
  const char *names;  // the argument the reason must name
  std::function<int(pv5c_axes *)> call;
};

TEST_F(Axes, BadInputNamedAndNothingDrawn) {
  Start(false);
  NewAxes(0, 1, false, 0, 1, false);
  ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK);
  auto digest = [&] {
    uint64_t d = 0;
    for (uint32_t p : Flushed().px) d = d * 31 + p;
    return d;
  };
  uint64_t before = digest();
  static const double xs[3] = {1, 2, 3}, neg[3] = {-1, 0, -3};
  static const float z4[4] = {1, 2, 3, 4}, rgb[6] = {0, 0, 0, 1, 1, 1};
  static const double ext[4] = {0, 1, 0, 1}, flat[4] = {0, 0, 0, 1};
  const BadCase cases[] = {
      {"x limits NaN", "xlim", [](pv5c_axes *a) { return pv5c_axes_xlim(a, NAN, 1); }},
      {"y limits equal", "ylim", [](pv5c_axes *a) { return pv5c_axes_ylim(a, 2, 2); }},
      {"log limit at 0", "xlim", [](pv5c_axes *a) { return pv5c_axes_log(a, 1, 0); }},
      {"empty arrays", "x, y",
       [](pv5c_axes *a) { return pv5c_axes_plot(a, 0, xs, xs, 1, 1, 0, nullptr); }},
      {"no y", "y",
       [](pv5c_axes *a) { return pv5c_axes_plot(a, 3, xs, nullptr, 1, 1, 0, nullptr); }},
      {"colour beyond 16 bits", "color",
       [](pv5c_axes *a) { return pv5c_axes_plot(a, 3, xs, xs, 1, 1, 1 << 20, nullptr); }},
      {"unknown marker", "marker",
       [](pv5c_axes *a) { return pv5c_axes_marks(a, 3, xs, xs, 9, 5, 1, 0, nullptr); }},
      {"marker size 0", "size",
       [](pv5c_axes *a) { return pv5c_axes_marks(a, 3, xs, xs, 1, 0, 1, 0, nullptr); }},
      {"image 1 x 4", "z",
       [](pv5c_axes *a) {
         return pv5c_axes_image(a, 1, 4, z4, ext, 2, rgb, NAN, NAN, 1, nullptr);
       }},
      {"flat extent", "extent",
       [](pv5c_axes *a) {
         return pv5c_axes_image(a, 2, 2, z4, flat, 2, rgb, NAN, NAN, 1, nullptr);
       }},
      {"vmin above vmax", "vmin, vmax",
       [](pv5c_axes *a) { return pv5c_axes_image(a, 2, 2, z4, ext, 2, rgb, 3, 1, 1, nullptr); }},
      {"one colour", "cmap",
       [](pv5c_axes *a) {
         return pv5c_axes_image(a, 2, 2, z4, ext, 1, rgb, NAN, NAN, 1, nullptr);
       }},
      {"viewport beyond the window", "box",
       [](pv5c_axes *a) { return pv5c_axes_viewport(a, 0, 0, 2, 1); }},
  };
  for (const BadCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(ax), PV5C_EARG);
    std::string why = pv5c_error(h);
    EXPECT_EQ(why.rfind(std::string(c.names) + ":", 0), 0u) << why;
  }
  EXPECT_EQ(digest(), before);
  // Log axes with data none of which they can show.
  NewAxes(1, 10, true, 1, 10, true);
  ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK);
  before = digest();
  EXPECT_EQ(pv5c_axes_plot(ax, 3, xs, neg, 1, 1, 0, nullptr), PV5C_EARG);
  EXPECT_EQ(std::string(pv5c_error(h)).rfind("y:", 0), 0u) << pv5c_error(h);
  pv5c_axes *fresh = nullptr;
  ASSERT_EQ(pv5c_axes_new(h, 1, &fresh), PV5C_OK);
  ASSERT_EQ(pv5c_axes_log(fresh, 0, 1), PV5C_OK);
  EXPECT_EQ(pv5c_axes_autoscale(fresh, 3, xs, neg), PV5C_EARG);
  EXPECT_EQ(std::string(pv5c_error(h)).rfind("y:", 0), 0u) << pv5c_error(h);
  EXPECT_EQ(pv5c_axes_frame(fresh, &r), PV5C_EARG);  // x limits still unset
  EXPECT_EQ(std::string(pv5c_error(h)).rfind("xlim:", 0), 0u) << pv5c_error(h);
  pv5c_axes_free(fresh);
  EXPECT_EQ(digest(), before);
}

// Labels read back from a saved PDF (poppler's pdftotext) are the tick
// values, and no two labels' measured extents overlap.
TEST_F(Axes, TickLabelsReadBackFromASavedPdf) {
  Start(false);
  if (!Figures()) GTEST_SKIP() << "no save records in this build's server";
  struct Case {
    const char *name;
    double lo, hi;
    bool log, autoscale;
  } cases[] = {
      {"0..1", 0, 1, false, false},
      {"-3.7..12.2", -3.7, 12.2, false, false},
      {"1e-9..3e-9", 1e-9, 3e-9, false, false},
      {"1..1e6 log", 1, 1e6, true, false},
      {"reversed", 12, -3, false, false},
      {"one value", 7.3, 7.3, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    pv5c_axes_free(ax);
    ax = nullptr;
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    ASSERT_EQ(pv5c_axes_new(h, 1, &ax), PV5C_OK);
    ASSERT_EQ(pv5c_axes_log(ax, 0, c.log), PV5C_OK);
    ASSERT_EQ(pv5c_axes_xlim(ax, -100, 100), PV5C_OK);
    if (c.autoscale) {
      double ys[3] = {c.lo, c.lo, c.lo};
      ASSERT_EQ(pv5c_axes_autoscale(ax, 3, nullptr, ys), PV5C_OK);
    } else {
      ASSERT_EQ(pv5c_axes_ylim(ax, c.lo, c.hi), PV5C_OK);
    }
    ASSERT_EQ(pv5c_axes_frame(ax, &r), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(r, 0);
    std::string pdf = s.dir.path + "/ticks.pdf";
    ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(r, 0);
    RunResult t = run_program({"/usr/bin/pdftotext", pdf, "-"});
    ASSERT_EQ(t.exit_code, 0) << t.err;
    std::vector<double> got, want;
    std::istringstream words(t.out);
    for (std::string w; words >> w;) {
      char *end;
      double v = strtod(w.c_str(), &end);
      ASSERT_EQ(*end, 0) << "not a number: " << w;
      got.push_back(v);
    }
    for (int a = 0; a < 2; a++)
      for (const axes_tick &k : ax->lay.ticks[a])
        if (k.major) want.push_back(k.v);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    const std::vector<axes_text> &tx = ax->lay.texts;
    for (size_t i = 0; i < tx.size(); i++)
      for (size_t j = 0; j < i; j++) {
        const double *a = tx[i].box, *b = tx[j].box;
        EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
            << tx[i].text << " / " << tx[j].text;
      }
  }
}

}  // namespace
