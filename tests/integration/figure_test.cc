// Windows that are figures, end to end on a headless pv5: the picture drawn
// anew after a resize, saved as PNG, PDF and SVG (the vector files read back
// by poppler and librsvg, not by us), text and its measure, the memory
// budget, and malformed "sv", "tx" and "tm" records.
//
// The display is 1000 pixels wide unless a test says otherwise, so one plot
// unit is 1000 user units and a window w pixels wide shows w / 1000 of them
// a pixel.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/harness.h"
#include "common/records.h"
#include "cursor_fixture.h"
#include "pv5axes.h"

namespace {

using cursortest::HeadlessServer;

// A figure with one of everything a window remembers: a colour table, lines
// thin, dashed, a few pixels and very wide, a fill and a bow tie, a raster,
// text turned and centred, a point that breaks a line, a far point; in
// window k, the current one.
void draw_figure(pv5c *h, int k) {
  int32_t r = -9;
  const float rgb[] = {0, 1, 0, 0.2f, 0, 0, 1, 0.6f, 0, 0, 1, 0.3f};  // reds, greens, blues
  ASSERT_EQ(pv5c_st(h, 1, 1, 0, 4, rgb, &r), PV5C_OK);
  float x0[] = {0.02f, 0.3f, 0.5f, 0.97f}, y0[] = {0.05f, 0.6f, 0.1f, 0.5f};
  float x1[] = {0.05f, 0.95f}, y1[] = {0.62f, 0.66f};
  float x2[] = {0.1f, 0.4f, NAN, 0.6f, 0.9f}, y2[] = {0.3f, 0.45f, 0, 0.45f, 0.3f};
  float x3[] = {0.2f, 0.8f}, y3[] = {0.7f, 0.2f};
  float x4[] = {0.5f, 1e30f}, y4[] = {0.5f, 0.2f};
  pv5c_line lines[] = {
      {4, 0, 1, 0, x0, y0},   // hairline
      {2, 3, 2, 1, x1, y1},   // dashed, 3 units
      {5, 6, 3, 2, x2, y2},   // dash-dot, broken at NaN
      {2, 40, 1, 3, x3, y3},  // wide: the scanline stroker
      {2, 1, 1, 1, x4, y4},   // to a far point
  };
  ASSERT_EQ(pv5c_dr(h, 5, lines, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  float fx[] = {0.6f, 0.8f, 0.7f}, fy[] = {0.5f, 0.5f, 0.68f};
  float bx[] = {0.05f, 0.2f, 0.2f, 0.05f}, by[] = {0.1f, 0.25f, 0.1f, 0.25f};
  pv5c_poly polys[] = {{2, 3, fx, fy}, {3, 4, bx, by}};
  ASSERT_EQ(pv5c_fi(h, 2, polys, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  std::vector<float> z(12 * 8);
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 12; i++) z[size_t(j * 12 + i)] = float(i * j);
  const float pix[4] = {0.62f, 0.05f, 0.92f, 0.2f}, dat[4] = {0.62f, 0.05f, 0.92f, 0.2f};
  const float ctab[] = {0, 0, 0, 0.5f, 77, 1, 1, 0.2f};
  ASSERT_EQ(pv5c_grid(h, k, 0, 12, 8, pix, dat, 2, ctab, z.data(), &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_tx(h, 0.5f, 0.55f, 0, 0.05f, 0.5f, 1, "Figure 1: x\xc2\xb2 + y", &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_tx(h, 0.08f, 0.35f, 30, 0.03f, 0, 0, "turned", &r), PV5C_OK);
  ASSERT_EQ(r, 0);
}

class Figure : public HeadlessServer {
 protected:
  // Window k with its content w x h pixels at (0, 50) on the display.
  void WindowOfSize(int k, int w, int hgt) {
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(h, k, 0.05f, 0, float(w) / 1000, 0.05f + float(hgt) / 1000, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
    float ratio = 0;
    ASSERT_EQ(pv5c_gr(h, k, &ratio, &r), PV5C_OK);
    ASSERT_FLOAT_EQ(ratio, float(hgt) / float(w))
        << "window " << k << " is not " << w << " x " << hgt;
  }
  void Flush() {
    int32_t r = -9;
    ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
  }
  int32_t Save(int k, const std::string &path, int scale = 1) {
    int32_t r = -9;
    EXPECT_EQ(pv5c_sv(h, k, scale, path.c_str(), &r), PV5C_OK) << pv5c_error(h);
    return r;
  }
};

// Ink of a pixel: how far it is from white, 0..765.
int ink(uint32_t p) { return 765 - int((p >> 16) & 255) - int((p >> 8) & 255) - int(p & 255); }

// A window drawn at one size and resized gives exactly the pixels of the
// same commands drawn into a window of the new size; bigger, smaller, and
// again, each from the size before.
TEST_F(Figure, RedrawAfterResizeIsAFreshDrawing) {
  Start(1000, 800);
  WindowOfSize(0, 400, 300);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 0));
  Flush();
  const struct { int w, h; } sizes[] = {{600, 450}, {250, 180}, {400, 600}, {400, 300}};
  for (const auto &sz : sizes) {
    SCOPED_TRACE(std::to_string(sz.w) + " x " + std::to_string(sz.h));
    // The window was this size once already (the last size is the first):
    // wait for one more such line than there was.
    std::string bounds = "bounds 0 50 0 " + std::to_string(50 + sz.h) + " " + std::to_string(sz.w);
    int before = LogCount(bounds);
    Act("resize 0 " + std::to_string(sz.w) + " " + std::to_string(sz.h) + "\n");
    ASSERT_TRUE(WaitLog(bounds, before + 1)) << Log();
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(h, 0, 0, 0, 0, 0, &r), PV5C_OK);  // shown: only current again
    Flush();
    Image resized;
    ASSERT_TRUE(load_png(s.snapshot(0), &resized));

    WindowOfSize(2, sz.w, sz.h);
    ASSERT_NO_FATAL_FAILURE(draw_figure(h, 2));
    Flush();
    Image fresh;
    ASSERT_TRUE(load_png(s.snapshot(2), &fresh));
    ASSERT_EQ(resized.w, sz.w);
    ASSERT_EQ(resized.h, sz.h);
    ASSERT_EQ(fresh.w, sz.w);
    ASSERT_EQ(fresh.h, sz.h);
    size_t differ = 0, inked = 0;
    for (size_t i = 0; i < fresh.px.size(); i++) {
      differ += resized.px[i] != fresh.px[i];
      inked += fresh.px[i] != 0xffffffu;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(inked, size_t(sz.w * sz.h / 50));  // the figure is there
    ASSERT_EQ(pv5c_de(h, 2, &r), PV5C_OK);
    ASSERT_EQ(pv5c_cr(h, 0, 0, 0, 0, 0, &r), PV5C_OK);
  }
}

// An erase starts the picture again: after it, a resize shows only what
// was drawn since.
TEST_F(Figure, EraseForgetsWhatWasDrawnBefore) {
  Start(1000, 800);
  WindowOfSize(0, 400, 300);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 0));
  int32_t r = -9;
  ASSERT_EQ(pv5c_er(h, 0, &r), PV5C_OK);
  Act("resize 0 500 350\n");
  ASSERT_TRUE(WaitLog("bounds 0 50 0 400 500", 1)) << Log();
  Flush();
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(0), &img));
  ASSERT_EQ(img.w, 500);
  for (uint32_t p : img.px) ASSERT_EQ(p, 0xffffffu);
}

// A raster keeps what it draws with.  Window 0 gets raster A whole, then
// raster B's header and half its samples; the window is resized and saved
// while B is still in progress, and B completes at the new size.  A later
// header loads a third colour table and is never completed.  Resized again,
// the window shows exactly what a fresh window of that size shows for A and
// B; the save taken in between shows exactly A in a fresh window of that
// size.  A replay that coloured with the last loaded table, or that drew
// with a raster's size or table from before the resize, would differ.
TEST_F(Figure, RasterAcrossResizeAndTableLoadsRedrawsAsFresh) {
  Start(1000, 800);
  const int kW = 12, kH = 8;
  std::vector<float> za(kW * kH), zb(kW * kH);
  for (int j = 0; j < kH; j++)
    for (int i = 0; i < kW; i++) {
      za[size_t(j * kW + i)] = float(i * j);
      zb[size_t(j * kW + i)] = float((kW - i) * (j + 1));
    }
  const float pa[4] = {0.05f, 0.05f, 0.35f, 0.25f}, pb[4] = {0.2f, 0.1f, 0.38f, 0.28f};
  const float ta[] = {0, 0, 0, 0.5f, 77, 1, 1, 0.2f};
  const float tb[] = {0, 0.9f, 0.1f, 0, 50, 0, 0.3f, 1, 100, 0.5f, 0.5f, 0.5f};
  const float tc[] = {0, 0, 1, 0, 1, 1, 0, 1};
  int32_t r = -9;
  auto raster_a = [&](int k) {
    ASSERT_EQ(pv5c_grid(h, k, 0, kW, kH, pa, pa, 2, ta, za.data(), &r), PV5C_OK);
    ASSERT_EQ(r, 0);
  };
  auto raster_b_head = [&](int k) {
    ASSERT_EQ(pv5c_rh(h, k, 0, kW, kH, pb, pb, 3, tb, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
  };
  auto raster_b_rest = [&](int k, int from) {
    ASSERT_EQ(pv5c_rd(h, k, kW * kH - from, zb.data() + from, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
  };
  auto snapshot_of = [&](int k, Image *img) {
    Flush();
    ASSERT_TRUE(load_png(s.snapshot(k), img));
  };

  WindowOfSize(0, 400, 300);
  ASSERT_NO_FATAL_FAILURE(raster_a(0));
  ASSERT_NO_FATAL_FAILURE(raster_b_head(0));
  const int half = kW * kH / 2;
  ASSERT_EQ(pv5c_rd(h, 0, half, zb.data(), &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  Act("resize 0 600 450\n");
  ASSERT_TRUE(WaitLog("bounds 0 50 0 500 600", 1)) << Log();
  std::string mid = dir + "/mid.png";
  ASSERT_EQ(Save(0, mid), 0) << s.stderr_text();
  ASSERT_NO_FATAL_FAILURE(raster_b_rest(0, half));
  ASSERT_EQ(pv5c_rh(h, 0, 0, kW, kH, pa, pa, 2, tc, &r), PV5C_OK);  // never completed
  ASSERT_EQ(r, 0);
  Act("resize 0 500 350\n");
  ASSERT_TRUE(WaitLog("bounds 0 50 0 400 500", 1)) << Log();
  ASSERT_EQ(pv5c_cr(h, 0, 0, 0, 0, 0, &r), PV5C_OK);  // shown: only current again
  Image resized;
  ASSERT_NO_FATAL_FAILURE(snapshot_of(0, &resized));

  WindowOfSize(2, 500, 350);
  ASSERT_NO_FATAL_FAILURE(raster_a(2));
  ASSERT_NO_FATAL_FAILURE(raster_b_head(2));
  ASSERT_NO_FATAL_FAILURE(raster_b_rest(2, 0));
  Image fresh;
  ASSERT_NO_FATAL_FAILURE(snapshot_of(2, &fresh));
  ASSERT_EQ(resized.w, 500);
  ASSERT_EQ(resized.h, 350);
  EXPECT_EQ(resized.px, fresh.px);

  WindowOfSize(3, 600, 450);
  ASSERT_NO_FATAL_FAILURE(raster_a(3));
  std::string alone = dir + "/alone.png";
  ASSERT_EQ(Save(3, alone), 0) << s.stderr_text();
  Image saved, expect;
  ASSERT_TRUE(load_png(mid, &saved));
  ASSERT_TRUE(load_png(alone, &expect));
  ASSERT_EQ(saved.w, 600);
  ASSERT_EQ(saved.h, 450);
  EXPECT_EQ(saved.px, expect.px);
  size_t inked = 0;
  for (uint32_t p : fresh.px) inked += p != 0xffffffu;
  EXPECT_GT(inked, size_t(500 * 350 / 20));  // both rasters are there
}

// --------------------------------------------------------------- saving

// What one picture and another differ by, as the issue measures it: total
// ink, 4 x 4 blocks, and ink where the reference has none within a pixel.
struct Compare {
  double total_ratio;  // ink of b / ink of a
  double blocks;       // sum of |block ink difference| / ink of a
  long stray;          // pixels of b inked (> 60) where a is white within 2 pixels
};

Compare compare(const Image &a, const Image &b) {
  Compare c{0, 0, 0};
  long ta = 0, tb = 0, bd = 0;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) ta += ink(a.at(x, y)), tb += ink(b.at(x, y));
  for (int by = 0; by < a.h; by += 4)
    for (int bx = 0; bx < a.w; bx += 4) {
      long sa = 0, sb = 0;
      for (int y = by; y < by + 4 && y < a.h; y++)
        for (int x = bx; x < bx + 4 && x < a.w; x++) sa += ink(a.at(x, y)), sb += ink(b.at(x, y));
      bd += labs(sa - sb);
    }
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      if (ink(b.at(x, y)) <= 60) continue;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; dy++)
        for (int dx = -2; dx <= 2 && !near; dx++) {
          int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < a.w && v < a.h && ink(a.at(u, v)) > 0;
        }
      c.stray += !near;
    }
  c.total_ratio = ta ? double(tb) / double(ta) : 0;
  c.blocks = ta ? double(bd) / double(ta) : 0;
  return c;
}

// The PDF as poppler draws it and the SVG as librsvg draws it, both at the
// screen's 96 dots per inch, match pv5's own PNG of the window within the
// lines' envelope; the page is the window's pixels x 72 / 96 points
// (pdfinfo); pdftotext finds the text.
TEST_F(Figure, VectorFilesMatchThePixels) {
  Start(1000, 800);
  WindowOfSize(0, 500, 400);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 0));
  std::string png = dir + "/fig.png", pdf = dir + "/fig.pdf", svg = dir + "/fig.svg";
  ASSERT_EQ(Save(0, png), 0) << s.stderr_text();
  ASSERT_EQ(Save(0, pdf), 0) << s.stderr_text();
  ASSERT_EQ(Save(0, svg), 0) << s.stderr_text();
  Image mine;
  ASSERT_TRUE(load_png(png, &mine));
  ASSERT_EQ(mine.w, 500);
  ASSERT_EQ(mine.h, 400);

  RunResult pp =
      run_program({"/usr/bin/pdftoppm", "-r", "96", "-png", "-singlefile", pdf, dir + "/poppler"});
  ASSERT_EQ(pp.exit_code, 0) << pp.err;
  RunResult pi = run_program({"/usr/bin/pdfinfo", pdf});
  ASSERT_EQ(pi.exit_code, 0) << pi.err;
  EXPECT_NE(pi.out.find("Page size:       375 x 300 pts"), std::string::npos) << pi.out;
  RunResult rs = run_program(
      {"/usr/bin/rsvg-convert", "--dpi-x", "96", "--dpi-y", "96", svg, "-o", dir + "/librsvg.png"});
  ASSERT_EQ(rs.exit_code, 0) << rs.err;
  for (const char *name : {"poppler", "librsvg"}) {
    SCOPED_TRACE(name);
    Image theirs;
    ASSERT_TRUE(load_png(dir + "/" + name + ".png", &theirs));
    ASSERT_EQ(theirs.w, mine.w);
    ASSERT_EQ(theirs.h, mine.h);
    Compare c = compare(mine, theirs);
    EXPECT_NEAR(c.total_ratio, 1.0, 0.10);
    EXPECT_LT(c.blocks, 0.15);
    EXPECT_EQ(c.stray, 0);
  }
  // -raw: in content order, so the turned text reads as one word.
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  EXPECT_NE(tt.out.find("Figure 1: x\xc2\xb2 + y"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("turned"), std::string::npos) << tt.out;
}

// A PNG at scale 2 is the picture drawn anew at twice the size: the same
// as a window twice as wide, not the small picture stretched.
TEST_F(Figure, PngAtAScaleIsRedrawn) {
  Start(1000, 800);
  WindowOfSize(0, 300, 200);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 0));
  ASSERT_EQ(Save(0, dir + "/x2.png", 2), 0);
  WindowOfSize(2, 600, 400);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 2));
  ASSERT_EQ(Save(2, dir + "/big.png"), 0);
  Image x2, big;
  ASSERT_TRUE(load_png(dir + "/x2.png", &x2));
  ASSERT_TRUE(load_png(dir + "/big.png", &big));
  ASSERT_EQ(x2.w, 600);
  ASSERT_EQ(x2.h, 400);
  EXPECT_EQ(x2.px, big.px);
}

// A save is whole or absent: no temporary file stays, an old file is
// replaced in one step, and a refused save leaves what was there.
TEST_F(Figure, SavesReplaceWholeFiles) {
  Start(1000, 800);
  WindowOfSize(0, 200, 100);
  std::string png = dir + "/keep.png";
  ASSERT_EQ(Save(0, png), 0);
  ASSERT_NO_FATAL_FAILURE(draw_figure(h, 0));
  ASSERT_EQ(Save(0, png, 3), 0);
  Image img;
  ASSERT_TRUE(load_png(png, &img));
  EXPECT_EQ(img.w, 600);
  EXPECT_EQ(Save(0, png, 9), -1);
  ASSERT_TRUE(load_png(png, &img));
  EXPECT_EQ(img.w, 600);
  RunResult ls = run_program({"/bin/ls", "-a", dir});
  EXPECT_EQ(ls.out.find(".tmp"), std::string::npos) << ls.out;
}

// --------------------------------------------------------------- text

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inked pixels, inclusive, y down
  bool empty() const { return x1 < 0; }
};

Box ink_box(const Image &img) {
  Box b;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (ink(img.at(x, y)) > 30) {
        if (x < b.x0) b.x0 = x;
        if (x > b.x1) b.x1 = x;
        if (y < b.y0) b.y0 = y;
        if (y > b.y1) b.y1 = y;
      }
  return b;
}

// The ink of a string lies within its "tm" extent (within a pixel) and
// fills most of it; it moves with the justification and turns with the
// angle about the anchor; at twice the window width it is twice as large.
TEST_F(Figure, TextInkWithinItsMeasure) {
  Start(1000, 800);
  const char *text = "Plot 42 (kPa)";
  const float hgt = 0.06f;
  int32_t r = -9;
  float tw = 0, th = 0, td = 0;
  ASSERT_EQ(pv5c_tm(h, hgt, text, &tw, &th, &td, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  EXPECT_GT(tw, 4 * hgt);
  EXPECT_GT(th, hgt);
  EXPECT_GT(td, 0.1f * hgt);
  EXPECT_LT(td, 0.5f * hgt);
  // The measure is free of any window: twice the height, twice the size.
  float tw2, th2, td2;
  ASSERT_EQ(pv5c_tm(h, 2 * hgt, text, &tw2, &th2, &td2, &r), PV5C_OK);
  EXPECT_NEAR(tw2, 2 * tw, 1e-4);
  EXPECT_NEAR(th2, 2 * th, 1e-4);
  EXPECT_NEAR(td2, 2 * td, 1e-4);

  const struct {
    int w;  // window width (and height) in pixels
    float angle, just;
  } cases[] = {{500, 0, 0},  {500, 0, 0.5f}, {500, 0, 1},
               {500, 90, 0}, {1000, 0, 0},   {500, 180, 0.5f}};
  for (const auto &c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.w) + " angle " + std::to_string(c.angle) + " just " +
                 std::to_string(c.just));
    WindowOfSize(1, c.w, c.w);
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    const float ax = 0.5f, ay = 0.5f;
    ASSERT_EQ(pv5c_tx(h, ax, ay, c.angle, hgt, c.just, 0, text, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
    Flush();
    Image img;
    ASSERT_TRUE(load_png(s.snapshot(1), &img));
    Box b = ink_box(img);
    ASSERT_FALSE(b.empty());
    // The extent in pixels, y down, before turning: along the text from
    // -just * width, across it from the ascent above the baseline to the
    // descent below.
    double k = c.w, px = ax * k, py = c.w - ay * k;
    double a0 = -c.just * tw * k, a1 = a0 + tw * k;
    double up = (th - td) * k, down = td * k;
    double ex0, ex1, ey0, ey1;
    if (c.angle == 0) {
      ex0 = px + a0, ex1 = px + a1, ey0 = py - up, ey1 = py + down;
    } else if (c.angle == 90) {  // reads upward
      ex0 = px - up, ex1 = px + down, ey0 = py - a1, ey1 = py - a0;
    } else {  // 180: upside down, to the left
      ex0 = px - a1, ex1 = px - a0, ey0 = py - down, ey1 = py + up;
    }
    EXPECT_GE(b.x0, ex0 - 1);
    EXPECT_LE(b.x1 + 1, ex1 + 1);
    EXPECT_GE(b.y0, ey0 - 1);
    EXPECT_LE(b.y1 + 1, ey1 + 1);
    // And fills it along the text (the side bearings are all it leaves).
    double along = c.angle == 90 ? ey1 - ey0 : ex1 - ex0;
    double inked = c.angle == 90 ? b.y1 + 1 - b.y0 : b.x1 + 1 - b.x0;
    EXPECT_GT(inked, 0.9 * along);
    ASSERT_EQ(pv5c_de(h, 1, &r), PV5C_OK);
  }
}

// --------------------------------------------------------------- budget

long rss_kib(int pid) {
  FILE *f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  fclose(f);
  return kib;
}

// Drawing without erase past --keep 8: the resident size stays near the
// limit, the window says once that it forgets, and it still answers, keeps
// its pixels on a resize and saves them.
TEST(FigureBudget, ForgetsOncePastKeep) {
  Server s;
  pv5c_options o = headless_options();
  o.display_w = 1000;
  o.display_h = 800;
  o.snapshot_dir = s.dir.path.c_str();
  const char *extra[] = {"--keep", "8", nullptr};
  o.extra_args = extra;
  o.size = 1 << 20;
  ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(s.h);
  pv5c *h = s.h;
  int32_t r = -9;
  ASSERT_EQ(pv5c_cr(h, 1, 0.05f, 0, 0.4f, 0.35f, &r), PV5C_OK);
  float x0[2] = {0.1f, 0.9f}, y0[2] = {0.1f, 0.2f};
  pv5c_line first = {2, 3, 1, 0, x0, y0};
  ASSERT_EQ(pv5c_dr(h, 1, &first, &r), PV5C_OK);
  long before = rss_kib(pv5c_pid(h));
  ASSERT_GT(before, 0);
  // 32 MiB of points: four times the budget.
  const int n = 100000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; i++)
    x[size_t(i)] = float(i % 1000) / 1000, y[size_t(i)] = 0.05f + float(i % 7) / 100;
  pv5c_line l = {n, 0, 1, 0, x.data(), y.data()};
  for (int k = 0; k < 42; k++) {
    ASSERT_EQ(pv5c_dr(h, 1, &l, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
  }
  long after = rss_kib(pv5c_pid(h));
  EXPECT_LT(after - before, 8 * 1024 + 6 * 1024) << before << " KiB before, " << after << " after";
  const std::string says = "pv5:Window 1 forgets its picture (all pictures past --keep 8 MiB)";
  auto said = [&] {
    return count_lines(s.stderr_text(), says +
                                            ": it keeps its pixels, without redrawing at a new "
                                            "size or saving as vectors, until its next erase");
  };
  EXPECT_EQ(said(), 1) << s.stderr_text();
  // Still answers; saves its pixels.
  float ratio = 0;
  ASSERT_EQ(pv5c_gr(h, 1, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  std::string png = s.dir.file("forgot.png"), pdf = s.dir.file("forgot.pdf");
  ASSERT_EQ(pv5c_sv(h, 1, 1, png.c_str(), &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  Image saved, shown;
  ASSERT_TRUE(load_png(png, &saved));
  ASSERT_TRUE(load_png(s.snapshot(1), &shown));
  EXPECT_EQ(saved.px, shown.px);
  // After an erase it remembers again.
  ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
  ASSERT_EQ(pv5c_dr(h, 1, &first, &r), PV5C_OK);
  EXPECT_EQ(said(), 1);
}

// --------------------------------------------------------------- bad input

// Malformed "sv", "tx" and "tm" records: a clear -1 with a "pv5:" line, or
// a sound drawing; never a crash, and the server answers afterwards.
// A random walk of n points across the window, 0.05 to 0.95 of its width.
void dense_walk(int n, unsigned seed, std::vector<float> *x, std::vector<float> *y) {
  x->resize(size_t(n));
  y->resize(size_t(n));
  double v = 0.2;
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v += ((seed >> 8 & 0xffff) / 65535.0 - 0.5) * 0.0005;
    (*x)[size_t(i)] = 0.05f + 0.9f * float(i) / float(n - 1);
    (*y)[size_t(i)] = float(v);
  }
}

// A headless server on a 1000 x 800 display that thins lines, or draws
// every point (--no-simplify).
void start_thinning(Server &s, bool every) {
  pv5c_options o = headless_options();
  o.display_w = 1000;
  o.display_h = 800;
  static const char *extra[] = {"--no-simplify", nullptr};
  if (every) o.extra_args = extra;
  o.size = 4 << 20;
  ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(s.h);
}

// pv5 thins dense solid lines before drawing them, and --no-simplify draws
// every point: a random walk of 200 points a pixel column inks each column
// many times over when drawn from every point, so the two pictures differ
// in ink, while the thinned one stays inside the other's envelope; a line
// of a few points is the same either way.
TEST(FigureThinning, NoSimplifyDrawsEveryPoint) {
  const int n = 200000;
  std::vector<float> x, y;
  dense_walk(n, 11, &x, &y);
  float fx[3] = {0.1f, 0.5f, 0.9f}, fy[3] = {0.05f, 0.3f, 0.1f};
  auto picture = [&](bool every, Image *dense, Image *few) {
    Server s;
    ASSERT_NO_FATAL_FAILURE(start_thinning(s, every));
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(s.h, 1, 0, 0, 1, 0.4f, &r), PV5C_OK);
    pv5c_line l = {n, 1, 1, 0, x.data(), y.data()};
    ASSERT_EQ(pv5c_dr(s.h, 1, &l, &r), PV5C_OK);
    ASSERT_EQ(r, 0);
    std::string png = s.dir.file("dense.png");
    ASSERT_EQ(pv5c_sv(s.h, 1, 1, png.c_str(), &r), PV5C_OK);
    ASSERT_TRUE(load_png(png, dense));
    ASSERT_EQ(pv5c_er(s.h, 1, &r), PV5C_OK);
    pv5c_line f = {3, 3, 1, 0, fx, fy};
    ASSERT_EQ(pv5c_dr(s.h, 1, &f, &r), PV5C_OK);
    png = s.dir.file("few.png");
    ASSERT_EQ(pv5c_sv(s.h, 1, 1, png.c_str(), &r), PV5C_OK);
    ASSERT_TRUE(load_png(png, few));
  };
  Image thin, full, thin3, full3;
  picture(false, &thin, &thin3);
  picture(true, &full, &full3);
  ASSERT_EQ(thin.px.size(), full.px.size());
  auto ink = [](uint32_t p) {
    return 255 - int((p & 0xff) + (p >> 8 & 0xff) + (p >> 16 & 0xff)) / 3;
  };
  double ti = 0, fi = 0;
  int outside = 0;
  for (int yy = 0; yy < thin.h; yy++)
    for (int xx = 0; xx < thin.w; xx++) {
      ti += ink(thin.at(xx, yy));
      fi += ink(full.at(xx, yy));
      if (ink(thin.at(xx, yy)) < 64) continue;
      int near = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int px = xx + dx, py = yy + dy;
          if (px >= 0 && py >= 0 && px < thin.w && py < thin.h) near += ink(full.at(px, py));
        }
      if (near == 0) outside++;
    }
  EXPECT_LT(ti, 0.95 * fi) << "every point drawn should ink the dense walk's columns more";
  EXPECT_GT(ti, 0.5 * fi);
  EXPECT_EQ(outside, 0) << "thinned pixels with nothing near in the picture of every point";
  EXPECT_EQ(thin3.px, full3.px) << "a line of three points is the same either way";
}

// A PDF or SVG of a dense line is thinned as the pixels are: far smaller
// than the file of every point.  Poppler draws the thinned PDF within the
// envelope of pv5's own PNG of it.  librsvg draws dense hairlines with less
// ink than poppler and pv5 do (about 0.8 of them, from every point as
// well), so its picture is held to no stray ink and the ink within a
// quarter.
TEST(FigureThinning, VectorFilesOfDenseLinesShrinkAndMatch) {
  const int n = 400000;
  std::vector<float> x, y;
  dense_walk(n, 5, &x, &y);
  TempDir dir;
  long sizes[2][2];  // [every point][pdf, svg]
  for (int every = 0; every < 2; every++) {
    SCOPED_TRACE(every ? "every point" : "thinned");
    Server s;
    ASSERT_NO_FATAL_FAILURE(start_thinning(s, every));
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(s.h, 1, 0, 0, 0.5f, 0.2f, &r), PV5C_OK);
    pv5c_line l = {n, 1, 1, 0, x.data(), y.data()};
    ASSERT_EQ(pv5c_dr(s.h, 1, &l, &r), PV5C_OK);
    std::string base = dir.file(every ? "every" : "thin");
    for (const char *ext : {".png", ".pdf", ".svg"}) {
      ASSERT_EQ(pv5c_sv(s.h, 1, 1, (base + ext).c_str(), &r), PV5C_OK);
      ASSERT_EQ(r, 0) << pv5c_reason(s.h);
    }
    for (int k = 0; k < 2; k++) {
      struct stat st;
      ASSERT_EQ(stat((base + (k ? ".svg" : ".pdf")).c_str(), &st), 0);
      sizes[every][k] = long(st.st_size);
    }
  }
  EXPECT_LT(sizes[0][0] * 5, sizes[1][0]) << "PDF " << sizes[0][0] << " vs " << sizes[1][0];
  EXPECT_LT(sizes[0][1] * 5, sizes[1][1]) << "SVG " << sizes[0][1] << " vs " << sizes[1][1];

  std::string thin = dir.file("thin");
  RunResult pp = run_program(
      {"/usr/bin/pdftoppm", "-r", "96", "-png", "-singlefile", thin + ".pdf", thin + "-poppler"});
  ASSERT_EQ(pp.exit_code, 0) << pp.err;
  RunResult rs = run_program({"/usr/bin/rsvg-convert", "--dpi-x", "96", "--dpi-y", "96",
                              thin + ".svg", "-o", thin + "-librsvg.png"});
  ASSERT_EQ(rs.exit_code, 0) << rs.err;
  Image mine, poppler, librsvg;
  ASSERT_TRUE(load_png(thin + ".png", &mine));
  ASSERT_TRUE(load_png(thin + "-poppler.png", &poppler));
  ASSERT_TRUE(load_png(thin + "-librsvg.png", &librsvg));
  for (const Image *theirs : {&poppler, &librsvg}) {
    ASSERT_EQ(theirs->w, mine.w);
    ASSERT_EQ(theirs->h, mine.h);
  }
  Compare c = compare(mine, poppler);
  EXPECT_NEAR(c.total_ratio, 1.0, 0.10);
  EXPECT_LT(c.blocks, 0.15);
  EXPECT_EQ(c.stray, 0);
  c = compare(mine, librsvg);
  EXPECT_NEAR(c.total_ratio, 1.0, 0.25);
  EXPECT_EQ(c.stray, 0);
}

// ------------------------------------------------------------- markers

// Markers of the server's axes, each shape in turn: the PDF as poppler draws
// it and the SVG as librsvg draws it have the ink of pv5's own PNG within a
// few per cent, in the same places, and none elsewhere.  Ten thousand
// circles make a small PDF: the shape is written once (one form XObject,
// placed per marker), not a path per marker.
TEST(FigureMarkers, ShapesWrittenOnceAndDrawnAsOnPixels) {
  struct Case {
    int shape;
    const char *name;
    size_t n;
    float size;  // points
  };
  const Case cases[] = {{PV5C_AX_CIRCLE, "circle", 10000, 3},
                        {PV5C_AX_SQUARE, "square", 2000, 4},
                        {PV5C_AX_PLUS, "plus", 2000, 6},
                        {PV5C_AX_CROSS, "cross", 2000, 6}};
  TempDir dir;
  Server s;
  ASSERT_NO_FATAL_FAILURE(start_thinning(s, false));
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    int32_t r = -9, a = -9, ser = -9;
    ASSERT_EQ(pv5c_cr(s.h, 1, 0, 0, 0.64f, 0.48f, &r), PV5C_OK);  // 640 x 480
    ASSERT_EQ(r, 0);
    ASSERT_EQ(pv5c_er(s.h, 1, &r), PV5C_OK);
    ASSERT_EQ(pv5c_ax_grid(s.h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK) << pv5c_error(s.h);
    ASSERT_EQ(r, 0) << pv5c_reason(s.h);
    std::vector<double> x(k.n), y(k.n);
    unsigned seed = 7;
    for (size_t i = 0; i < k.n; i++) {
      seed = seed * 1103515245u + 12345u;
      x[i] = (seed >> 8 & 0xffff) / 65535.0;
      seed = seed * 1103515245u + 12345u;
      y[i] = (seed >> 8 & 0xffff) / 65535.0;
    }
    const float blue[3] = {0.1f, 0.3f, 0.8f};
    ASSERT_EQ(pv5c_ax_series(s.h, 1, a, PV5C_AX_MARKERS, k.shape, k.size, blue, k.n, x.data(),
                             y.data(), &ser, &r),
              PV5C_OK);
    ASSERT_EQ(r, 0) << pv5c_reason(s.h);
    std::string base = dir.file(k.name);
    for (const char *ext : {".png", ".pdf", ".svg"}) {
      ASSERT_EQ(pv5c_sv(s.h, 1, 1, (base + ext).c_str(), &r), PV5C_OK);
      ASSERT_EQ(r, 0) << pv5c_reason(s.h);
    }
    std::string pdf = read_file(base + ".pdf"), svg = read_file(base + ".svg");
    auto count = [](const std::string &text, const char *what) {
      size_t n = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
      return n;
    };
    // The shape once; the frame, ticks and labels are a few forms more.
    // SVG draws a path per marker (marker.cc), as before.
    EXPECT_GE(count(pdf, "/Subtype /Form"), 1u);
    EXPECT_LE(count(pdf, "/Subtype /Form"), 8u);
    EXPECT_GE(count(svg, "<path"), k.n);
    if (k.n == 10000) {
      EXPECT_LT(pdf.size(), 250000u) << "PDF of 10,000 markers";
    }

    RunResult pp = run_program(
        {"/usr/bin/pdftoppm", "-r", "96", "-png", "-singlefile", base + ".pdf", base + "-poppler"});
    ASSERT_EQ(pp.exit_code, 0) << pp.err;
    RunResult rs = run_program({"/usr/bin/rsvg-convert", "--dpi-x", "96", "--dpi-y", "96",
                                base + ".svg", "-o", base + "-librsvg.png"});
    ASSERT_EQ(rs.exit_code, 0) << rs.err;
    Image mine;
    ASSERT_TRUE(load_png(base + ".png", &mine));
    for (const char *reader : {"-poppler.png", "-librsvg.png"}) {
      SCOPED_TRACE(reader);
      Image theirs;
      ASSERT_TRUE(load_png(base + reader, &theirs));
      ASSERT_EQ(theirs.w, mine.w);
      ASSERT_EQ(theirs.h, mine.h);
      Compare c = compare(mine, theirs);
      // Poppler draws thin shapes inside a form unsmoothed, each edge on a
      // whole pixel, so its picture of the small squares and strokes is
      // held to the ink and its places more loosely; its circles, and
      // everything librsvg draws, to a few per cent.
      bool rough = reader[1] == 'p' && k.shape != PV5C_AX_CIRCLE;
      EXPECT_NEAR(c.total_ratio, 1.0, rough ? 0.15 : 0.05);
      EXPECT_LT(c.blocks, rough ? 0.35 : 0.15);
      EXPECT_EQ(c.stray, 0);
    }
  }
}

TEST_F(Figure, BadInput) {
  Start(1000, 800);
  WindowOfSize(1, 300, 200);
  int32_t r = -9;
  const struct {
    const char *path;
    int scale, want;
    const char *says;
  } saves[] = {
      {"/fig.txt", 1, -1, "does not end in .png, .svg or .pdf"},
      {"/fig", 1, -1, "does not end in .png, .svg or .pdf"},
      {"", 1, -1, "does not end in .png, .svg or .pdf"},
      {"/no/such/folder/fig.png", 1, -1, "No such file or directory"},
      {"/fig.png", 0, -1, "scale 0 is outside 1..4"},
      {"/fig.png", 5, -1, "scale 5 is outside 1..4"},
      {"/FIG.PDF", 1, 0, nullptr},
  };
  for (const auto &c : saves) {
    SCOPED_TRACE(c.path);
    std::string path = c.path[0] == '/' && strncmp(c.path, "/no/", 4) != 0 ? dir + c.path : c.path;
    ASSERT_EQ(pv5c_sv(h, 1, c.scale, path.c_str(), &r), PV5C_OK);
    EXPECT_EQ(r, c.want);
    if (c.says) {
      EXPECT_NE(s.stderr_text().find(c.says), std::string::npos) << s.stderr_text();
      EXPECT_STRNE(pv5c_reason(h), "");
    }
  }
  ASSERT_EQ(pv5c_sv(h, 3, 1, (dir + "/w3.png").c_str(), &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_NE(s.stderr_text().find("there is no window 3"), std::string::npos);

  // Texts without their 0 byte: the whole buffer filled.
  for (const char *op : {"sv", "tx", "tm"}) {
    SCOPED_TRACE(op);
    std::vector<unsigned char> rec(pv5c_size(h), 'a');
    Rec head(op, 1, 0);
    memcpy(rec.data(), head.data(), head.size());
    float one = 1;
    memcpy(rec.data() + 8, &one, 4);
    ASSERT_EQ(pv5c_raw(h, rec.data(), rec.size(), &r), PV5C_OK);
    EXPECT_EQ(r, -1);
  }
  EXPECT_NE(s.stderr_text().find("has no 0 byte ending its text"), std::string::npos);

  ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
  Flush();
  Image blank;
  ASSERT_TRUE(load_png(s.snapshot(1), &blank));
  const struct {
    float x, y, angle, height, just;
    const char *text;
    int want;
    bool inks;
  } texts[] = {
      {0.1f, 0.3f, 0, 0.05f, 0, "", 0, false},
      {0.1f, 0.3f, 0, 0, 0, "zero", -1, false},
      {0.1f, 0.3f, 0, -1, 0, "negative", -1, false},
      {0.1f, 0.3f, 0, 1e30f, 0, "huge", -1, false},
      {0.1f, 0.3f, 0, NAN, 0, "nan", -1, false},
      {NAN, 0.3f, 0, 0.05f, 0, "nan x", -1, false},
      {0.1f, INFINITY, 0, 0.05f, 0, "inf y", -1, false},
      {0.1f, 0.3f, NAN, 0.05f, 0, "nan angle", -1, false},
      {1e20f, 0.3f, 0, 0.05f, 0, "far", -1, false},
      {0.1f, 0.3f, 0, 10, 0.5f, "ten windows high", 0, true},
      {0.1f, 0.3f, 1e5f, 0.05f, 0, "many turns", 0, true},
      {0.1f, 0.3f, 0, 0.05f, 0, "bad \xff\xfe utf-8 \xc3", 0, true},
  };
  for (const auto &c : texts) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(pv5c_er(h, 1, &r), PV5C_OK);
    ASSERT_EQ(pv5c_tx(h, c.x, c.y, c.angle, c.height, c.just, 0, c.text, &r), PV5C_OK);
    EXPECT_EQ(r, c.want);
    Flush();
    Image img;
    ASSERT_TRUE(load_png(s.snapshot(1), &img));
    EXPECT_EQ(img.px != blank.px, c.inks);
  }
  float w = -1, th = -1, d = -1;
  ASSERT_EQ(pv5c_tm(h, 0.05f, "", &w, &th, &d, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 0);
  ASSERT_EQ(pv5c_tm(h, NAN, "x", &w, &th, &d, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  // The replacement characters are measured as drawn: wider than nothing.
  ASSERT_EQ(pv5c_tm(h, 0.05f, "\xff", &w, &th, &d, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_GT(w, 0);
  float width = 0, ratio = 0;
  ASSERT_EQ(pv5c_gd(h, &width, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
}

// A PNG past cairo's image limit (32767 pixels a side) is refused before
// anything is made; the same window at scale 1 saves.
TEST_F(Figure, PngTooLargeIsRefused) {
  Start(9000, 100);
  int32_t r = -9;
  ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 8200.0f / 9000, 10.0f / 9000, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(Save(1, dir + "/wide.png", 4), -1);
  EXPECT_NE(s.stderr_text().find("pv5:Record \"sv\": a PNG of 32800 x 40 pixels is too large"),
            std::string::npos)
      << s.stderr_text();
  EXPECT_EQ(Save(1, dir + "/wide.png", 1), 0);
}

// "tx" needs a current window, as "dr" does.
TEST_F(Figure, TextNeedsAWindow) {
  Start(1000, 800);
  int32_t r = -9;
  ASSERT_EQ(pv5c_er(h, 3, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  ASSERT_EQ(pv5c_tx(h, 0.1f, 0.1f, 0, 0.05f, 0, 0, "nowhere", &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_STRNE(pv5c_reason(h), "");
}

}  // namespace

// --------------------------------------------------------------- Ctrl+S

// On X11, Ctrl+S in a plot window saves it as PDF and PNG into
// $PV5_SAVE_DIR (here the test's folder) and says so; while the cursor is
// up it is no answer: the next key is.
class FigureX11 : public cursortest::X11Server {
 protected:
  FigureX11() { setenv("PV5_SAVE_DIR", dir.c_str(), 1); }
  ~FigureX11() override { unsetenv("PV5_SAVE_DIR"); }
};

TEST_F(FigureX11, CtrlSSavesAndIsNoCursorAnswer) {
  XWindow1();
  int32_t r = -9;
  float x[] = {0.1f, 0.5f}, y[] = {0.1f, 0.3f};
  pv5c_line l = {2, 3, 1, 0, x, y};
  ASSERT_EQ(pv5c_dr(h, 1, &l, &r), PV5C_OK);
  ASSERT_EQ(pv5c_tx(h, 0.1f, 0.25f, 0, 0.03f, 0, 0, "saved by key", &r), PV5C_OK);
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  CursorUp(false, 0, 0, 0);
  PointerTo(384, 320);
  ASSERT_EQ(cursortest::sh("xdotool key ctrl+s"), 0);
  ASSERT_TRUE(wait_until([&] {
    return s.stderr_text().find("pv5:Window 1 saved as ") != std::string::npos;
  })) << s.stderr_text();
  ASSERT_EQ(cursortest::sh("xdotool key q"), 0);
  int32_t ch = -9;
  ASSERT_EQ(pv5c_cc_wait(h, kWaitMs, nullptr, nullptr, &ch, &r), PV5C_OK) << pv5c_error(h);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(ch, 'q');

  std::string pdf = shell_line("ls " + dir + "/pv5-window1-*.pdf");
  std::string png = shell_line("ls " + dir + "/pv5-window1-*.png");
  ASSERT_FALSE(pdf.empty());
  ASSERT_FALSE(png.empty());
  // pv5-window1-YYYYmmdd-HHMMSS, the same stamp for both.
  std::string stem = pdf.substr(dir.size() + 1, pdf.size() - dir.size() - 5);
  EXPECT_EQ(stem.size(), strlen("pv5-window1-20261212-224700")) << stem;
  EXPECT_EQ(png, dir + "/" + stem + ".png");
  EXPECT_NE(s.stderr_text().find("saved as " + pdf + " and " + png), std::string::npos);
  Image img;
  ASSERT_TRUE(load_png(png, &img));
  EXPECT_EQ(img.w, 512);
  EXPECT_EQ(img.h, 384);
  RunResult tt = run_program({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(tt.out.find("saved by key"), std::string::npos) << tt.out;
}

// A Ctrl+S that cannot write says so as the window's own save, with the
// system's reason, not as a record the client never sent.
class FigureX11NoFolder : public FigureX11 {
 protected:
  const std::string missing = dir + "/missing";
  FigureX11NoFolder() { setenv("PV5_SAVE_DIR", missing.c_str(), 1); }
};

TEST_F(FigureX11NoFolder, FailedCtrlSIsTheWindowsSave) {
  XWindow1();
  // The pointer over the window gives it the keyboard.
  ASSERT_EQ(cursortest::sh("xdotool mousemove --sync 384 320"), 0);
  ASSERT_EQ(cursortest::sh("xdotool key ctrl+s"), 0);
  std::string said = "pv5:Window 1, saving: cannot write " + missing + "/pv5-window1-";
  ASSERT_TRUE(wait_until([&] { return s.stderr_text().find(said) != std::string::npos; }))
      << s.stderr_text();
  EXPECT_NE(s.stderr_text().find(".pdf: No such file or directory"), std::string::npos)
      << s.stderr_text();
  EXPECT_EQ(s.stderr_text().find("Record \"sv\""), std::string::npos) << s.stderr_text();
  EXPECT_EQ(s.stderr_text().find("saved as"), std::string::npos) << s.stderr_text();
}

// On X11 a resized window shows its picture drawn anew at the new size at
// once, without a flush from the client: no black, the line reaching the
// new right edge.
TEST_F(FigureX11, ResizeRedrawsOnScreen) {
  std::string xid = XWindow1();
  int32_t r = -9;
  const float red[] = {1, 0, 0};
  ASSERT_EQ(pv5c_st(h, 1, 0, 0, 1, red, &r), PV5C_OK);
  float x[] = {0, 1}, y[] = {0.05f, 0.05f};  // plot x 1: the right edge
  pv5c_line l = {2, 8, 1, 0, x, y};
  ASSERT_EQ(pv5c_dr(h, 1, &l, &r), PV5C_OK);
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  ASSERT_EQ(cursortest::sh("xdotool windowsize --sync " + xid + " 768 500"), 0);
  ASSERT_TRUE(WaitLog("bounds 1 128 256 628 1024", 1)) << Log();
  cursortest::Picture p;
  bool redrawn = wait_until([&] {
    Grab(xid, dir + "/resized.png", &p);
    // 0.05 of 768 pixels up, 4.8 pixels wide: rows 459.2 to 464 from the top.
    return p.w() == 768 && p.h() == 500 && p.img.at(760, 461) == 0xff0000u;
  });
  ASSERT_TRUE(redrawn) << p.w() << " x " << p.h();
  for (uint32_t px : p.img.px) ASSERT_NE(px, 0u);
}
