// Lines as pv5 draws them against cairo stroking the same polylines with the
// same transform, joins, caps and dashes, in this process.  pv5 rasterizes
// lines itself, so pixels differ; what must hold is the look: total ink
// within 10% of cairo's, the 4 x 4-pixel block sums within 15% of cairo's ink
// in all, and no block inked by one where the other has nothing near.
//
// Far points and NaN breaks are compared with cairo drawing what they must
// look like: the visible part of each far segment (worked out here in long
// double from the line's nearest point to the window), and the pieces
// between breaks as separate polylines.
#include <math.h>

#include <limits>

#include "logic_fixture.h"

using namespace pv5test;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<int> ink;  // 0..255 per pixel, 255 - mean of the channels
};

Picture picture_of(cairo_surface_t *s) {
  cairo_surface_flush(s);
  Picture p;
  p.w = cairo_image_surface_get_width(s);
  p.h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char *d = cairo_image_surface_get_data(s);
  p.ink.resize(size_t(p.w) * size_t(p.h));
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      uint32_t v;
      memcpy(&v, d + size_t(y) * size_t(stride) + 4 * size_t(x), 4);
      int sum = int(v & 0xff) + int(v >> 8 & 0xff) + int(v >> 16 & 0xff);
      p.ink[size_t(y) * size_t(p.w) + size_t(x)] = 255 - sum / 3;
    }
  return p;
}

// A polyline for cairo, in device pixels, with the group's style.
struct RefLine {
  int width, style;
  std::vector<double> x, y;
};

// What cairo draws for a set of reference polylines in window k.
Picture cairo_picture(int k, const std::vector<RefLine> &lines) {
  cairo_surface_t *target = cairo_get_target(window_context(k));
  int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *c = cairo_create(s);
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  cairo_matrix_t m;
  cairo_get_matrix(window_context(k), &m);
  double scale = sqrt(fabs(m.xx * m.yy - m.xy * m.yx));
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_source_rgb(c, 0, 0, 0);
  for (const RefLine &l : lines) {
    if (l.x.size() < 2) continue;
    cairo_set_line_width(c, l.width == 0 ? 1.0 : l.width * scale);
    const lstyle &ls = linestyles[l.style <= 0 ? 0 : (l.style < 6 ? l.style : 6) - 1];
    double dash[6];
    for (int i = 0; i < ls.nseg; i++) dash[i] = ls.segs[i] * scale;
    cairo_set_dash(c, dash, ls.nseg, 0);
    cairo_new_path(c);
    cairo_move_to(c, l.x[0], l.y[0]);
    for (size_t i = 1; i < l.x.size(); i++) cairo_line_to(c, l.x[i], l.y[i]);
    cairo_stroke(c);
  }
  Picture p = picture_of(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  return p;
}

// The device point of a plot point in window k, in long double.
void device(int k, float px, float py, long double *dx, long double *dy) {
  cairo_matrix_t m;
  cairo_get_matrix(window_context(k), &m);
  long double ux = (long double)px * plot_sx(), uy = (long double)py * plot_sy();
  *dx = m.xx * ux + m.xy * uy + m.x0;
  *dy = m.yx * ux + m.yy * uy + m.y0;
}

// The reference for pv5's groups: device coordinates; a polyline broken at
// every non-finite point (the segments touching it gone); a segment with a
// far end cut to its part within kReach of the window's centre, measured
// from the line's point nearest the centre.
const long double kReach = 3000, kFar = 1e6;

std::vector<RefLine> reference(int k, const std::vector<Group> &gs) {
  cairo_surface_t *target = cairo_get_target(window_context(k));
  long double cx = cairo_image_surface_get_width(target) / 2.0L;
  long double cy = cairo_image_surface_get_height(target) / 2.0L;
  std::vector<RefLine> out;
  for (const Group &g : gs) {
    RefLine cur{g.width, g.style, {}, {}};
    auto flush = [&] {
      if (cur.x.size() >= 2) out.push_back(cur);
      cur.x.clear();
      cur.y.clear();
    };
    bool have = false;
    long double ax = 0, ay = 0;
    for (size_t i = 0; i < g.x.size(); i++) {
      if (!std::isfinite(g.x[i]) || !std::isfinite(g.y[i])) {
        flush();
        have = false;
        continue;
      }
      long double bx, by;
      device(k, g.x[i], g.y[i], &bx, &by);
      if (!have) {
        have = true;
        ax = bx, ay = by;
        cur.x.push_back(double(ax));
        cur.y.push_back(double(ay));
        continue;
      }
      bool far = fabsl(ax - cx) > kFar || fabsl(ay - cy) > kFar || fabsl(bx - cx) > kFar ||
                 fabsl(by - cy) > kFar;
      if (far) {
        // Unit direction and normal; the centre's foot on the line.
        long double dx = bx - ax, dy = by - ay, len = sqrtl(dx * dx + dy * dy);
        long double ux = dx / len, uy = dy / len;
        long double dist = (cx - ax) * -uy + (cy - ay) * ux;
        long double fx = cx + dist * uy, fy = cy - dist * ux;
        long double sa = (ax - fx) * ux + (ay - fy) * uy, sb = (bx - fx) * ux + (by - fy) * uy;
        if (fabsl(dist) < kReach) {
          long double half = sqrtl(kReach * kReach - dist * dist);
          long double lo = sa > -half ? sa : -half, hi = sb < half ? sb : half;
          if (lo < hi) {
            if (lo != sa) flush();
            if (cur.x.empty()) {
              cur.x.push_back(double(fx + lo * ux));
              cur.y.push_back(double(fy + lo * uy));
            }
            cur.x.push_back(double(hi == sb ? bx : fx + hi * ux));
            cur.y.push_back(double(hi == sb ? by : fy + hi * uy));
            if (hi != sb) flush();
          } else {
            flush();
          }
        } else {
          flush();
        }
        if (cur.x.empty()) {  // the next segment starts afresh at b
          cur.x.push_back(double(bx));
          cur.y.push_back(double(by));
        }
      } else {
        cur.x.push_back(double(bx));
        cur.y.push_back(double(by));
      }
      ax = bx, ay = by;
    }
    flush();
  }
  return out;
}

struct Verdict {
  double ink_pv5 = 0, ink_cairo = 0, sad = 0;
  int stray = 0, gaps = 0;
};

// Block sums of 4 x 4 pixels, and whether a block's 3 x 3 neighbourhood has ink.
Verdict judge(const Picture &a, const Picture &ref) {
  Verdict v;
  int bw = (a.w + 3) / 4, bh = (a.h + 3) / 4;
  std::vector<double> ba(size_t(bw * bh)), bc(size_t(bw * bh));
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      size_t i = size_t(y) * size_t(a.w) + size_t(x), b = size_t(y / 4 * bw + x / 4);
      ba[b] += a.ink[i];
      bc[b] += ref.ink[i];
      v.ink_pv5 += a.ink[i];
      v.ink_cairo += ref.ink[i];
    }
  auto near = [&](const std::vector<double> &s, int bx, int by) {
    double t = 0;
    for (int y = by - 1; y <= by + 1; y++)
      for (int x = bx - 1; x <= bx + 1; x++)
        if (x >= 0 && y >= 0 && x < bw && y < bh) t += s[size_t(y * bw + x)];
    return t;
  };
  const double kInked = 64, kNothing = 8;  // a quarter pixel's ink; a trace
  for (int by = 0; by < bh; by++)
    for (int bx = 0; bx < bw; bx++) {
      size_t b = size_t(by * bw + bx);
      v.sad += fabs(ba[b] - bc[b]);
      if (ba[b] >= kInked && near(bc, bx, by) < kNothing) v.stray++;
      if (bc[b] >= kInked && near(ba, bx, by) < kNothing) v.gaps++;
    }
  return v;
}

class Lines : public Logic {
 protected:
  void SetUp() override {
    Logic::SetUp();
    // Window 1: 1000 x 500, a pixel a unit.  Window 2: 500 x 250, half a
    // pixel a unit.
    ASSERT_EQ(run(cr(1, 0.0f, 0.0f, 1.0f, 0.5f)), 0);
    ASSERT_EQ(run(cr(2, 0.3f, 0.0f, 0.5f, 0.55f)), 0);
  }

  // Draws the groups into window k with pv5, then with cairo, and judges.
  void compare(int k, const std::vector<Group> &gs) {
    ASSERT_EQ(run(Rec("er", int16_t(k))), 0);
    window_make_current(k);
    ASSERT_EQ(run(dr(gs)), 0);
    Picture mine = picture_of(cairo_get_target(window_context(k)));
    Picture ref = cairo_picture(k, reference(k, gs));
    Verdict v = judge(mine, ref);
    ASSERT_GT(v.ink_cairo, 0);
    EXPECT_NEAR(v.ink_pv5 / v.ink_cairo, 1.0, 0.10) << "total ink, pv5 against cairo";
    EXPECT_LE(v.sad, 0.15 * v.ink_cairo) << "block differences " << v.sad / v.ink_cairo;
    EXPECT_EQ(v.stray, 0) << "blocks inked by pv5 with nothing near in cairo's";
    EXPECT_EQ(v.gaps, 0) << "blocks inked by cairo with nothing near in pv5's";
  }
};

// Random walks in plot units over x 0..1, y 0..ymax.
std::vector<Group> walks(int count, int npts, float step, float ymax, int16_t width, int16_t style,
                         unsigned seed) {
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xffff) / 65535.0f;
  };
  std::vector<Group> gs;
  for (int g = 0; g < count; g++) {
    Group gr{width, style, 0, {}, {}};
    float x = rnd(), y = rnd() * ymax;
    for (int i = 0; i < npts; i++) {
      x = fminf(fmaxf(x + (rnd() - 0.5f) * step, 0.0f), 1.0f);
      y = fminf(fmaxf(y + (rnd() - 0.5f) * step, 0.0f), ymax);
      gr.x.push_back(x);
      gr.y.push_back(y);
    }
    gs.push_back(gr);
  }
  return gs;
}

TEST_F(Lines, RandomWalksLookLikeCairos) {
  const struct {
    const char *name;
    int k;
    int16_t width, style;
    float step;
  } cases[] = {
      {"width 1", 1, 1, 1, 0.02f},
      {"width 0", 1, 0, 1, 0.02f},
      {"width 1 dashed", 1, 1, 2, 0.02f},
      {"width 0, style 5", 1, 0, 5, 0.01f},
      {"width 3", 1, 3, 1, 0.02f},
      {"width 3 dashed", 1, 3, 3, 0.02f},
      {"width 6, style 6", 1, 6, 6, 0.05f},
      {"short steps, dashed across vertices", 1, 1, 3, 0.003f},
      {"width 2 at half size: a hairline", 2, 2, 1, 0.02f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    compare(c.k, walks(20, 300, c.step, 0.5f, c.width, c.style, 7));
  }
}

// A dense series: thousands of points a pixel, so every segment gives each
// pixel far less than one 1/256 step of ink.  The ink must still add up.
TEST_F(Lines, DenseHairlinesKeepTheirInk) {
  for (int16_t width : {0, 1}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<Group> gs;
    for (int g = 0; g < 4; g++) {
      Group gr{width, 1, 0, {}, {}};
      for (int i = 0; i < 16000; i++) {
        float t = float(i) / 16000;
        gr.x.push_back(0.1f + 0.04f * t);  // 40 pixels
        gr.y.push_back(0.1f + 0.1f * float(g) + 0.01f * sinf(60 * t));
      }
      gs.push_back(gr);
    }
    compare(1, gs);
  }
}

// Lines wider than 32 pixels go to the scanline stroker, which draws a
// large set in two bands on two threads: the same record gives the same
// pixels every time.
TEST_F(Lines, WideLinesAreDeterministic) {
  window_make_current(1);
  // Two pictures drawn in turn; every run of each is compared with its
  // first, so work left over from the other one would show.
  uint64_t first[2] = {0, 0};
  for (int i = 0; i < 6; i++) {
    ASSERT_EQ(run(Rec("er", 1)), 0);
    ASSERT_EQ(run(dr(walks(10, 500, 0.05f, 0.5f, 40, int16_t(1 + i % 2), 5))), 0);
    ASSERT_EQ(run(dr(walks(10, 500, 0.05f, 0.5f, 3, int16_t(2 - i % 2), 6))), 0);
    if (i < 2)
      first[i] = picture_digest();
    else
      EXPECT_EQ(picture_digest(), first[i % 2]) << "run " << i;
  }
}

TEST_F(Lines, HalfSizeWindowWidthsOneToTen) {
  for (int16_t width = 1; width <= 10; width++) {
    SCOPED_TRACE("width " + std::to_string(width));
    compare(2, walks(10, 200, 0.03f, 0.5f, width, 1, 11u + unsigned(width)));
    compare(2, walks(10, 200, 0.03f, 0.5f, width, 4, 31u + unsigned(width)));
  }
}

// Both sides of the width where capsules give way to the scanline stroker,
// solid and dashed.  Wide dashes show their joins: a dash ending within a
// hundredth of a pixel of a vertex must end on the same side as cairo's.
TEST_F(Lines, WidthsAroundTheStrokerSwitch) {
  for (int16_t width : {20, 32, 33, 48}) {
    SCOPED_TRACE("width " + std::to_string(width));
    compare(1, walks(4, 60, 0.08f, 0.5f, width, 1, 41u + unsigned(width)));
    compare(1, walks(4, 60, 0.08f, 0.5f, width, 3, 51u + unsigned(width)));
  }
}

// A wide dash ending or starting right at a sharp vertex: within a few
// 1/256 pixel of it, the join is there or not as in cairo's picture.
TEST_F(Lines, DashAtAVertexKeepsCairosJoin) {
  for (double at : {4.0, 8.0}) {  // style 4: on 0..4, off 4..8, on again
    for (double k : {-2.0, -1.0, -0.6, -0.3, 0.0, 0.3, 1.0}) {
      SCOPED_TRACE("vertex " + std::to_string(k) + "/256 px from " + std::to_string(at));
      float tip = float(0.3 + (at + k / 256) / 1000);  // window 1: a pixel a unit
      compare(1, {{20, 4, 0, {0.3f, tip, 0.27f}, {0.25f, 0.25f, 0.262f}}});
    }
  }
}

// Spokes from the centre at every slope, so each octant's stepping is seen.
TEST_F(Lines, AllSlopes) {
  for (int16_t width : {0, 1, 3}) {
    for (int16_t style : {1, 2}) {
      SCOPED_TRACE("width " + std::to_string(width) + " style " + std::to_string(style));
      std::vector<Group> gs;
      for (int a = 0; a < 96; a++) {
        double t = a * 2 * M_PI / 96;
        gs.push_back({width,
                      style,
                      0,
                      {0.5f, float(0.5 + 0.24 * cos(t))},
                      {0.25f, float(0.25 + 0.24 * sin(t))}});
      }
      compare(1, gs);
    }
  }
}

TEST_F(Lines, FarPointsDrawTheirVisiblePart) {
  const float big = 1e30f, neg = -1e20f, wide = 3e4f;
  for (int16_t width : {0, 1, 4}) {
    SCOPED_TRACE("width " + std::to_string(width));
    compare(1, {
                   {width, 1, 0, {0.3f, big, 0.6f}, {0.2f, big / 2, 0.3f}},
                   {width, 1, 0, {0.1f, 0.4f, neg}, {0.1f, 0.1f, neg}},
                   {width, 1, 0, {0.5f, -wide, 0.8f}, {0.45f, 0.45f - wide * 0.5f, 0.05f}},
                   {width, 1, 0, {big, neg}, {0.37f, 0.37f}},    // both ends far, level
                   {width, 1, 0, {0.77f, 0.77f}, {-wide, big}},  // both ends far, upright
                   {width, 1, 0, {0.2f, 0.25f, wide, 0.3f}, {0.4f, 0.45f, 0.4f, 0.48f}},
               });
  }
}

TEST_F(Lines, NanAndInfinityBreakTheLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int16_t style : {1, 2, 3}) {
    SCOPED_TRACE("style " + std::to_string(style));
    compare(1, {
                   {1,
                    style,
                    0,
                    {0.1f, 0.3f, nan, 0.5f, 0.7f, 0.9f},
                    {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.1f}},
                   {3, style, 0, {0.1f, 0.3f, 0.4f, 0.5f, 0.7f}, {0.3f, 0.35f, inf, 0.3f, 0.35f}},
                   {0, style, 0, {-inf, 0.2f, 0.6f, 0.8f}, {0.45f, 0.45f, 0.4f, nan}},
                   {2, style, 0, {nan, nan}, {0.1f, 0.2f}},
               });
  }
}

// Widths far beyond the window, solid and dashed: drawn like cairo (whose
// own time grows with them; ours must not).
TEST_F(Lines, HugeWidths) {
  for (int16_t style : {1, 2}) {
    SCOPED_TRACE("style " + std::to_string(style));
    compare(2, {{3000, style, 0, {0.1f, 0.12f, 0.15f}, {0.1f, 0.13f, 0.11f}}});
    compare(1,
            {{30000, style, 0, {0.1f, 0.1003f, 0.1009f, 0.101f}, {0.2f, 0.2002f, 0.2f, 0.2007f}}});
  }
}

// A line and a fill of one colour are the same pixels, for colours between
// the byte steps and beyond 0..1 too.
TEST_F(Lines, LinesAndFillsShareTheColour) {
  const std::vector<float> rgb = {0.5f, 0.3f, 1.7f, 0.1234f, 0.999f, 0.0f, 0.77f, -0.2f, 0.002f};
  ASSERT_EQ(run(st(1, 10, 0, rgb)), 0);
  window_make_current(1);
  for (int16_t colour = 0; colour < 3; colour++) {
    SCOPED_TRACE(colour);
    ASSERT_EQ(run(dr({{6, 1, colour, {0.1f, 0.2f}, {0.1f, 0.1f}}})), 0);
    ASSERT_EQ(run(fi({{0, 0, colour, {0.3f, 0.4f, 0.4f, 0.3f}, {0.05f, 0.05f, 0.15f, 0.15f}}})), 0);
    EXPECT_EQ(pixel(1, 150, 100), pixel(1, 350, 100));
  }
}

// A record that would hatch the window with millions of dash stripes is
// answered (the ctest timeout stands guard), and what it leaves is what
// those stripes make of the window: ink all over it.
TEST_F(Lines, HugeDashedRecordsEndAndCoverTheWindow) {
  Group g{30000, 2, 0, {}, {}};
  unsigned seed = 3;
  for (int i = 0; i < 2000; i++) {
    seed = seed * 1103515245u + 12345u;
    g.x.push_back(float((seed >> 8) & 0xffff) / 65535.0f * 1.4f - 0.2f);
    seed = seed * 1103515245u + 12345u;
    g.y.push_back(float((seed >> 8) & 0xffff) / 65535.0f * 0.9f - 0.2f);
  }
  window_make_current(1);
  ASSERT_EQ(run(dr({g})), 0);
  Picture p = picture_of(cairo_get_target(window_context(1)));
  size_t black = 0;
  for (int v : p.ink) black += v == 255;
  EXPECT_GT(double(black), 0.99 * double(p.ink.size()));
}

// ---------------------------------------------------------------- thinning
// pv5 draws a solid line from its thinned points (lines/simplify.cc); drawn
// from every point instead (path_simplify(false)) the picture must look the
// same: total ink within 2%, no 4 x 4 block off by more than a tenth of its
// ink, and no block inked by one picture with nothing near in the other.  A
// block's ink is counted as at least what a one-pixel line crossing it has,
// four pixels' worth: a block holding less holds the edge of a line that
// straddles two blocks, and there a shift of a sixteenth of a pixel moves a
// fifth of the little ink it has.

// pv5's picture of the groups in window k, drawn straight through pathop
// (a group may have more points than a record carries).
Picture pv5_picture(int k, const std::vector<Group> &gs, bool thin) {
  EXPECT_EQ(run(Rec("er", int16_t(k))), 0);
  draw_target t;
  EXPECT_TRUE(window_target(k, &t));
  path_simplify(thin);
  for (const Group &g : gs) {
    line_pen pen{&linestyles[g.style - 1], g.width, 0, 0, 0};
    pathop(t, pen, false, int32_t(g.x.size()), g.x.data(), g.y.data());
  }
  path_simplify(true);
  return picture_of(cairo_get_target(window_context(k)));
}

// ref: the groups drawn in full for the comparison, when not gs itself.
void expect_same_look(int k, const std::vector<Group> &gs,
                      const std::vector<Group> *ref = nullptr) {
  Picture full = pv5_picture(k, ref ? *ref : gs, false), thin = pv5_picture(k, gs, true);
  Verdict v = judge(thin, full);
  ASSERT_GT(v.ink_cairo, 0);
  EXPECT_NEAR(v.ink_pv5 / v.ink_cairo, 1.0, 0.02) << "total ink, thinned against every point";
  EXPECT_EQ(v.stray, 0) << "blocks inked by the thinned line with nothing near in the full one";
  EXPECT_EQ(v.gaps, 0) << "blocks inked by the full line with nothing near in the thinned one";
  int bw = (full.w + 3) / 4, bh = (full.h + 3) / 4;
  std::vector<double> bt(size_t(bw * bh)), bf(size_t(bw * bh));
  for (int y = 0; y < full.h; y++)
    for (int x = 0; x < full.w; x++) {
      size_t i = size_t(y) * size_t(full.w) + size_t(x), b = size_t(y / 4 * bw + x / 4);
      bt[b] += thin.ink[i];
      bf[b] += full.ink[i];
    }
  int off = 0;
  double worst = 0;
  for (size_t b = 0; b < bt.size(); b++) {
    double rel = fabs(bt[b] - bf[b]) / fmax(bf[b], 4 * 255.0);
    if (rel > worst) worst = rel;
    if (rel > 0.10) off++;
  }
  EXPECT_EQ(off, 0) << "blocks off by more than 10%; worst " << worst;
}

// Time series: x evenly spaced over the window's width, y from f(i).
template <class F>
Group series(int n, int16_t width, F f, float x0 = 0.01f, float x1 = 0.99f) {
  Group g{width, 1, 0, {}, {}};
  g.x.resize(size_t(n));
  g.y.resize(size_t(n));
  for (int i = 0; i < n; i++) {
    g.x[size_t(i)] = x0 + (x1 - x0) * float(i) / float(n - 1);
    g.y[size_t(i)] = f(i);
  }
  return g;
}

// Against cairo, for series so dense that pv5's picture of every point is
// not the reference: the points on their 1/256-pixel grid make a staircase
// whose hairline carries more ink than the curve, and a dense walk inks
// each pixel column many times over.  The thinned picture must look like
// cairo's as every pv5 line does (compare), and come no further from
// cairo's ink than the picture of every point.
void expect_near_cairo(int k, const std::vector<Group> &gs) {
  Picture full = pv5_picture(k, gs, false), thin = pv5_picture(k, gs, true);
  Picture ref = cairo_picture(k, reference(k, gs));
  Verdict vf = judge(full, ref), vt = judge(thin, ref);
  ASSERT_GT(vt.ink_cairo, 0);
  EXPECT_NEAR(vt.ink_pv5 / vt.ink_cairo, 1.0, 0.10) << "total ink, thinned against cairo";
  EXPECT_LE(fabs(vt.ink_pv5 / vt.ink_cairo - 1), fabs(vf.ink_pv5 / vf.ink_cairo - 1) + 0.02)
      << "thinned " << vt.ink_pv5 / vt.ink_cairo << ", every point " << vf.ink_pv5 / vf.ink_cairo
      << " of cairo's ink";
  EXPECT_LE(vt.sad, 0.15 * vt.ink_cairo) << "block differences " << vt.sad / vt.ink_cairo;
  EXPECT_EQ(vt.stray, 0) << "blocks inked when thinned with nothing near in cairo's";
  EXPECT_EQ(vt.gaps, 0) << "blocks inked by cairo with nothing near when thinned";
}

// Point i of n of a sine over the series' span, as a function of its x.
float sine(int i, int n, float periods) {
  return 0.25f + 0.2f * float(sin(double(i) / double(n - 1) * 6.283185307179586 * periods));
}

TEST_F(Lines, ThinnedLinesLookTheSame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int16_t width : {0, 1, 3, 40}) {
    SCOPED_TRACE("width " + std::to_string(width));
    {
      SCOPED_TRACE("random walks in x and y");
      expect_same_look(1, walks(20, 300, 0.02f, 0.5f, width, 1, 7));
      expect_same_look(1, walks(4, 20000, 0.003f, 0.5f, width, 1, 9));
    }
    // Beyond 32 pixels a dense line's butt ends are square to its end
    // segments, which in a dense series are shorter than the 1/256-pixel
    // grid resolves: their direction is the grid's noise, in every picture
    // of it.  The thinned line keeps them; the references here cannot.
    if (width > 32) continue;
    {
      SCOPED_TRACE("sine, 20 points a pixel, NaN breaks; window 2 is half a pixel a unit");
      for (int k : {1, 2}) {
        const int n = 20000;
        expect_same_look(
            k, {series(n, width, [&](int i) { return i % 1009 < 3 ? nan : sine(i, n, 5); })});
      }
    }
    {
      // The reference has a point a pixel: a sine of pieces that long is
      // within 0.01 pixels of the curve, and no piece is so short that its
      // ends' 1/256-pixel grid shows.
      SCOPED_TRACE("sine, ten million points, against the same sine of 1000");
      const int n = 10000000, m = 1000;
      std::vector<Group> ref = {series(m, width, [&](int i) { return sine(i, m, 3); })};
      expect_same_look(1, {series(n, width, [&](int i) { return sine(i, n, 3); })}, &ref);
    }
    {
      SCOPED_TRACE("random-walk time series, 200 points a pixel column; sine, 1000");
      unsigned seed = 5;
      double y = 0.25;
      const int n = 200000;
      double step = 0.2 / sqrt(double(n));
      expect_near_cairo(1, {series(n, width, [&](int) {
                          seed = seed * 1103515245u + 12345u;
                          y += ((seed >> 8 & 0xffff) / 65535.0 - 0.5) * step;
                          return float(y);
                        })});
      expect_near_cairo(1, {series(1000000, width, [&](int i) { return sine(i, 1000000, 3); })});
    }
  }
}

// A flat dense series with spikes one point wide: each spike's tip is
// drawn, thinned as it is drawn in full.
TEST_F(Lines, ThinnedSpikesAreDrawn) {
  const int n = 1000000;
  auto flat = [&](int i) {
    if (i % 99991 == 0) return 0.45f;  // up 200 pixels
    if (i % 77773 == 0) return 0.05f;  // down 200 pixels
    return 0.25f;
  };
  for (int16_t width : {0, 1, 3}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<Group> gs = {series(n, width, flat)};
    expect_same_look(1, gs);
    Picture p = pv5_picture(1, gs, true);
    for (int i = 0; i < n; i += 99991) {
      if (i == 0) continue;
      int x = int((0.01 + 0.98 * i / (n - 1)) * 1000), y = 500 - 450;
      int most = 0;
      for (int dx = -2; dx <= 2; dx++)
        for (int dy = -1; dy <= 2; dy++)
          most = std::max(most, p.ink[size_t((y + dy) * p.w + x + dx)]);
      EXPECT_GT(most, 100) << "the spike at point " << i << " lost its tip";
    }
  }
}

}  // namespace
