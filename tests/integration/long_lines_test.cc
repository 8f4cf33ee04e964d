// Polylines longer than one record: pv5c_dr cuts them into records whose
// pieces share their end points, so the drawn line has no gap at a cut.
//
// Window 1 is 500 x 400 pixels on a display 1000 pixels wide: plot (x, y) is
// picture pixel (500 x, 400 - 500 y).
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "common/harness.h"
#include "common/image.h"

namespace {

// Red channel value at (x, y) of 0xRRGGBB; the lines below are drawn in
// blue, so a pixel on them has a red channel well below the white 255.
int red(const Image &img, int x, int y) { return int(img.at(x, y) >> 16); }

// The darkest red in the column x between rows y0 and y1.
int darkest_in_column(const Image &img, int x, int y0, int y1) {
  int best = 255;
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < img.h; y++)
    best = red(img, x, y) < best ? red(img, x, y) : best;
  return best;
}

void window_with_blue(Server &s) {
  int32_t r = -9;
  ASSERT_EQ(pv5c_cr(s.h, 1, 0, 0, 0.5f, 0.4f, &r), PV5C_OK) << pv5c_error(s.h);
  ASSERT_EQ(r, 0);
  float rgb[6] = {0, 0, 0, 0, 0, 1};  // black, blue
  ASSERT_EQ(pv5c_st(s.h, 1, 1, 0, 2, rgb, &r), PV5C_OK);
}

// A buffer of 56 bytes holds one group of at most 5 points, so a zigzag of
// 23 points goes out as 6 records (5 + 5 + 5 + 5 + 5 + 3 points, each piece
// repeating the last point of the one before).  A second group, a straight
// line, follows in records of its own.  Every segment, those across the
// cuts included, is drawn: its midpoint is on the line.
TEST(LongLines, PiecesShareTheirEndPoints) {
  Server s;
  pv5c_options o = headless_options();
  o.size = 56;
  o.display_w = 1000;
  o.display_h = 800;
  std::string dir = s.snapshot_dir();
  o.snapshot_dir = dir.c_str();
  ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(s.h) << s.stderr_text();
  window_with_blue(s);
  std::vector<float> zx, zy, lx, ly;
  for (int i = 0; i < 23; i++) {
    zx.push_back(0.05f + 0.04f * float(i));  // 20 pixels apart
    zy.push_back(i % 2 ? 0.3f : 0.2f);       // rows 250 and 300
  }
  for (int i = 0; i < 12; i++) {
    lx.push_back(0.05f + 0.08f * float(i));
    ly.push_back(0.5f);  // row 150
  }
  pv5c_line lines[2] = {{23, 3, 1, 1, zx.data(), zy.data()}, {12, 3, 1, 1, lx.data(), ly.data()}};
  int32_t r = -9;
  ASSERT_EQ(pv5c_dr(s.h, 2, lines, &r), PV5C_OK) << pv5c_error(s.h);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_fl(s.h, &r), PV5C_OK);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  ASSERT_EQ(img.w, 500);
  for (int i = 0; i + 1 < 23; i++) {
    SCOPED_TRACE(i);
    int x = int(lroundf(500 * (zx[size_t(i)] + zx[size_t(i) + 1]) / 2));
    EXPECT_LT(darkest_in_column(img, x, 273, 277), 128);  // midway between the rows
    EXPECT_EQ(img.at(x, 273) & 0xff, 0xffu);              // and blue, as set
  }
  for (int x = 25; x < 465; x++) ASSERT_LT(darkest_in_column(img, x, 149, 151), 128) << x;
  EXPECT_EQ(red(img, 470, 150), 255);  // where the line ends
}

// Ten million points in one call: a sine across the window, drawn without
// error and without a gap in any column it spans.
TEST(LongLines, TenMillionPoints) {
  Server s;
  ASSERT_EQ(s.start_headless(1000, 800), PV5C_OK) << pv5c_error(s.h);
  window_with_blue(s);
  const int n = 10 * 1000 * 1000;
  std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    double t = double(i) / (n - 1);
    x[size_t(i)] = float(0.05 + 0.9 * t);
    y[size_t(i)] = float(0.4 + 0.3 * sin(6.283185307179586 * 3 * t));
  }
  // Width 4 is 2 pixels here, drawn by the stroker.  The hairline drawing
  // (a pixel or thinner) loses sub-pixel segments: each adds its own
  // coverage rounded down, so ten million of them leave no ink.
  pv5c_line line = {n, 4, 1, 1, x.data(), y.data()};
  int32_t r = -9;
  ASSERT_EQ(pv5c_dr(s.h, 1, &line, &r), PV5C_OK) << pv5c_error(s.h);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_fl(s.h, &r), PV5C_OK);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  for (int px = 26; px <= 474; px++) {
    double t = (px / 500.0 - 0.05) / 0.9;
    int py = int(lround(400 - 500 * (0.4 + 0.3 * sin(6.283185307179586 * 3 * t))));
    ASSERT_LT(darkest_in_column(img, px, py - 2, py + 2), 128) << px;
  }
}

}  // namespace
