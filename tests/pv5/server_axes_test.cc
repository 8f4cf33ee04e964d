// Axes that the server keeps, through the dispatcher: limits from all the
// data (and fixed limits that stay), the layout in points (text the same
// size at any window size, panels whose texts never overlap nor leave the
// window), the view that the explorer sets, and the refusals of bad records.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "axes/axes.h"
#include "logic_fixture.h"
#include "platform/platform.h"

namespace {

using namespace pv5test;

double slot_f64(const std::vector<unsigned char> &b, size_t off) {
  double v;
  memcpy(&v, b.data() + off, 8);
  return v;
}

int32_t slot_s32(const std::vector<unsigned char> &b, size_t off) {
  int32_t v;
  memcpy(&v, b.data() + off, 4);
  return v;
}

class Axes : public Logic {
 protected:
  // Window 1, w x h pixels (the display is 1000 pixels wide).
  void Window(int w, int h, int16_t k = 1) {
    ASSERT_EQ(run(cr(k, 0.01f, 0.01f, 0.01f + w / 1000.0f, 0.01f + h / 1000.0f)), 0);
  }
  int32_t NewAxes(int32_t rows = 1, int32_t cols = 1, int32_t row = 0, int32_t col = 0,
                  int16_t k = 1) {
    std::vector<unsigned char> out;
    int32_t r = run(ax_rec(k, rows, cols, row, col), 0, &out);
    EXPECT_EQ(r, 0) << plat_diag_reason();
    return r == 0 ? slot_s32(out, PV5_SLOT1_OFF) : -1;
  }
  void Limits(int32_t a, double lim[4], int16_t k = 1) {
    std::vector<unsigned char> out;
    ASSERT_EQ(run(aq_rec(k, a), 0, &out), 0) << plat_diag_reason();
    for (int i = 0; i < 4; i++) lim[i] = slot_f64(out, PV5_AQ_LIM_OFF + 8 * size_t(i));
  }
};

// A second curve that reaches higher than the first widens the limits; data
// appended in pieces and replaced in place do too; limits the client fixed
// stay, whatever the data.
TEST_F(Axes, LimitsCoverEverySeriesAndFixedOnesStay) {
  Window(400, 300);
  int32_t a = NewAxes();
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 1, 2}, {-0.8, 0.2, 0.95})), 0);
  double lim[4];
  Limits(a, lim);
  EXPECT_LE(lim[0], 0);
  EXPECT_GE(lim[1], 2);
  EXPECT_LE(lim[2], -0.8);
  EXPECT_GE(lim[3], 0.95);
  std::vector<unsigned char> out;
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_MARKERS, 0, 4, {0.5, 1.5}, {0.966, 0.1}), 0, &out), 0);
  EXPECT_EQ(slot_s32(out, PV5_SLOT1_OFF), 1);  // the second series
  Limits(a, lim);
  EXPECT_GE(lim[3], 0.966);
  // A piece appended to the first series, then its data replaced.
  ASSERT_EQ(run(ad_rec(1, a, 0, 0, {5}, {3})), 0);
  Limits(a, lim);
  EXPECT_GE(lim[1], 5);
  EXPECT_GE(lim[3], 3);
  ASSERT_EQ(run(ad_rec(1, a, 0, 1, {0, 1}, {0, 0.5})), 0);
  Limits(a, lim);
  EXPECT_LT(lim[1], 5);
  EXPECT_LT(lim[3], 3);
  EXPECT_GE(lim[3], 0.966);
  // Fixed y, automatic x: y stays at what was asked, x follows the data.
  const double fixed[4] = {NAN, NAN, -1, 0.5};
  ASSERT_EQ(run(al_rec(1, a, 0, fixed)), 0);
  ASSERT_EQ(run(ad_rec(1, a, 0, 0, {40}, {100})), 0);
  Limits(a, lim);
  EXPECT_EQ(lim[2], -1);
  EXPECT_EQ(lim[3], 0.5);
  EXPECT_GE(lim[1], 40);
}

// Log axes take a margin in decades: data on a decade is not on the frame.
TEST_F(Axes, LogLimitsLeaveRoomPastADecade) {
  Window(400, 300);
  int32_t a = NewAxes();
  const double autol[4] = {NAN, NAN, NAN, NAN};
  ASSERT_EQ(run(al_rec(1, a, PV5_AX_YLOG, autol)), 0);
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_MARKERS, 0, 6, {1, 2, 3}, {1, 10, 100})), 0);
  double lim[4];
  Limits(a, lim);
  EXPECT_LT(lim[2], 1);
  EXPECT_GT(lim[3], 100);
  EXPECT_GT(lim[2], 0);
}

// Text sizes are in points: a window twice as large lays its texts out at
// the same heights (within a pixel), and every text lies inside the window.
TEST_F(Axes, TextKeepsItsSizeAtAnyWindowSize) {
  std::vector<double> heights[2];
  const int sizes[2][2] = {{320, 240}, {800, 600}};
  for (int k = 0; k < 2; k++) {
    int16_t wn = int16_t(1 + k);
    Window(sizes[k][0], sizes[k][1], wn);
    int32_t a = NewAxes(1, 1, 0, 0, wn);
    ASSERT_EQ(run(as_rec(wn, a, PV5_SERIES_CURVE, 0, 1, {0, 10}, {0, 1})), 0);
    ASSERT_EQ(run(ab_rec(wn, a, PV5_AX_TITLE, "A title")), 0);
    ASSERT_EQ(run(ab_rec(wn, a, PV5_AX_XLABEL, "time (s)")), 0);
    double boxes[64][4], frame[4];
    int n = axes_text_boxes(wn, a, boxes, 64, frame);
    ASSERT_GT(n, 4);
    for (int i = 0; i < n; i++) {
      heights[k].push_back(boxes[i][3] - boxes[i][1]);
      EXPECT_GE(boxes[i][0], 0);
      EXPECT_GE(boxes[i][1], 0);
      EXPECT_LE(boxes[i][2], sizes[k][0]);
      EXPECT_LE(boxes[i][3], sizes[k][1]);
    }
  }
  // The title is the last text, a tick label the first.
  EXPECT_NEAR(heights[0].back(), heights[1].back(), 1);
  EXPECT_NEAR(heights[0].front(), heights[1].front(), 1);
}

bool overlap(const double *a, const double *b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// Grids of 1 x 1 to 3 x 3 at several window sizes, half the cells with a
// colour bar: no two texts of all the panels overlap, and every one lies
// inside the window.
TEST_F(Axes, PanelTextsNeverOverlapNorLeaveTheWindow) {
  const int sizes[][2] = {{300, 220}, {640, 480}, {900, 700}};
  for (const auto &sz : sizes)
    for (int rows = 1; rows <= 3; rows++)
      for (int cols = 1; cols <= 3; cols++) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols) + " in " +
                     std::to_string(sz[0]) + " x " + std::to_string(sz[1]));
        reset_server();
        Window(sz[0], sz[1]);
        std::vector<std::vector<double>> all;
        for (int r = 0; r < rows; r++)
          for (int c = 0; c < cols; c++) {
            int32_t a = NewAxes(rows, cols, r, c);
            ASSERT_EQ(
                run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {-12345.6, 98765.4}, {0.000123, 0.00456})),
                0);
            ASSERT_EQ(run(ab_rec(1, a, PV5_AX_TITLE, "Panel title")), 0);
            ASSERT_EQ(run(ab_rec(1, a, PV5_AX_XLABEL, "x label")), 0);
            ASSERT_EQ(run(ab_rec(1, a, PV5_AX_YLABEL, "y label")), 0);
            // Every other cell has an image with a colour bar and its labels.
            if ((r + c) % 2) {
              const double ext[4] = {-12345.6, 98765.4, 0.000123, 0.00456};
              ASSERT_EQ(run(ai_rec(1, a, 2, 2, ext, {0, 0, 0, 1, 1, 1}, NAN, NAN, 1,
                                   {-0.00123, 12.5, 400.25, 98765.4})),
                        0)
                  << plat_diag_reason();
            }
            double boxes[128][4], frame[4];
            int n = axes_text_boxes(1, a, boxes, 128, frame);
            ASSERT_GT(n, 0);
            for (int i = 0; i < n; i++) all.push_back({boxes[i], boxes[i] + 4});
          }
        for (size_t i = 0; i < all.size(); i++) {
          EXPECT_GE(all[i][0], 0);
          EXPECT_GE(all[i][1], 0);
          EXPECT_LE(all[i][2], sz[0]);
          EXPECT_LE(all[i][3], sz[1]);
          for (size_t j = i + 1; j < all.size(); j++)
            EXPECT_FALSE(overlap(all[i].data(), all[j].data())) << "texts " << i << " and " << j;
        }
      }
}

// The explorer's view: set, read back by "aq" and by the geometry, found by
// a point inside the frame, and home again.
TEST_F(Axes, ViewSetAndHome) {
  Window(400, 300);
  int32_t a = NewAxes();
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 10}, {0, 1})), 0);
  double home[4], lim[4], frame[4];
  Limits(a, home);
  const double zoom[4] = {2, 3, 0.25, 0.5};
  axes_set_view(1, a, zoom);
  Limits(a, lim);
  for (int i = 0; i < 4; i++) EXPECT_EQ(lim[i], zoom[i]);
  bool xl, yl;
  ASSERT_TRUE(axes_geometry(1, a, frame, lim, &xl, &yl));
  EXPECT_EQ(axes_at(1, (frame[0] + frame[2]) / 2, (frame[1] + frame[3]) / 2), a);
  EXPECT_EQ(axes_at(1, frame[0] - 2, frame[1]), -1);
  // The data point at the frame's centre is the view's centre.
  int32_t k;
  double x, y;
  ASSERT_TRUE(axes_data_point(1, (frame[0] + frame[2]) / 2, (frame[1] + frame[3]) / 2, &k, &x, &y));
  EXPECT_NEAR(x, 2.5, 1e-9);
  EXPECT_NEAR(y, 0.375, 1e-9);
  axes_home(1, a);
  Limits(a, lim);
  for (int i = 0; i < 4; i++) EXPECT_EQ(lim[i], home[i]);
}

const std::vector<float> kFour = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0};  // red, green, blue, yellow
const uint32_t kFourRGB[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};

// The colour at the centre of cell (c, r) of an iw x ih image whose cells'
// edges are the frame of axes a in window k (h pixels high).
uint32_t cell_colour(int k, int a, int h, int iw, int ih, int c, int r) {
  double frame[4], lim[4];
  bool xl, yl;
  if (!axes_geometry(k, a, frame, lim, &xl, &yl)) return 0xdeadbeef;
  double X = frame[0] + (c + 0.5) / iw * (frame[2] - frame[0]);
  double Y = frame[3] - (r + 0.5) / ih * (frame[3] - frame[1]);
  return pixel(k, int(X), h - 1 - int(Y));
}

uint64_t window_digest(int k) { return surface_digest(cairo_get_target(window_context(k))); }

// An image in axes: row 0 at the bottom, sample (0, 0) at (extent[0],
// extent[2]); the colours in equal bands from the finite samples' range,
// NaN in the lowest; limits reach its cells' outer edges.  Sent in pieces
// it is drawn once whole, the same as sent at once, and "ae" from offset 0
// replaces it in place.
TEST_F(Axes, ImageCellsBandsAndPieces) {
  Window(400, 300);
  Window(400, 300, 2);
  std::vector<float> z(12);
  for (int i = 0; i < 12; i++) z[size_t(i)] = float(i);
  z[5] = NAN;  // band 1 by value, the lowest colour as NaN
  const double ext[4] = {0, 3, 0, 2};
  int32_t a = NewAxes();
  std::vector<unsigned char> out;
  ASSERT_EQ(run(ai_rec(1, a, 4, 3, ext, kFour, NAN, NAN, 0, z), 0, &out), 0) << plat_diag_reason();
  EXPECT_EQ(slot_s32(out, PV5_SLOT1_OFF), 0);
  double lim[4];
  Limits(a, lim);
  EXPECT_LE(lim[0], -0.5);
  EXPECT_GE(lim[1], 3.5);
  EXPECT_LE(lim[2], -0.5);
  EXPECT_GE(lim[3], 2.5);
  const double edges[4] = {-0.5, 3.5, -0.5, 2.5};
  ASSERT_EQ(run(al_rec(1, a, 0, edges)), 0);
  // Samples 0..11 over 4 bands: 0-2, 3-5, 6-8, 9-11.
  const int want[12] = {0, 0, 0, 1, 1, 0, 2, 2, 2, 3, 3, 3};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(cell_colour(1, a, 300, 4, 3, c, r), kFourRGB[want[4 * r + c]])
          << "cell " << c << ", " << r;
  // The same image in three pieces, in window 2: nothing of it until the
  // last piece, then the very same pixels.
  int32_t b = NewAxes(1, 1, 0, 0, 2);
  ASSERT_EQ(run(al_rec(2, b, 0, edges)), 0);
  uint64_t bare = window_digest(2);
  ASSERT_EQ(run(ai_rec(2, b, 4, 3, ext, kFour, NAN, NAN, 0, {z.begin(), z.begin() + 5})), 0);
  ASSERT_EQ(run(ae_rec(2, b, 0, 5, {z.begin() + 5, z.begin() + 9})), 0);
  EXPECT_EQ(window_digest(2), bare);
  ASSERT_EQ(run(ae_rec(2, b, 0, 9, {z.begin() + 9, z.end()})), 0);
  EXPECT_EQ(window_digest(2), window_digest(1));
  // Replaced in place, with fixed vmin, vmax: everything at or above vmax
  // in the top colour, below vmin in the lowest.
  ASSERT_EQ(run(ai_rec(2, b, 4, 3, ext, kFour, 0, 1, 0, std::vector<float>(12, 5))), 0);
  for (int i = 0; i < 12; i++) z[size_t(i)] = i < 6 ? -1.0f : 0.6f;
  ASSERT_EQ(run(ae_rec(2, b, 1, 0, z)), 0);
  EXPECT_EQ(cell_colour(2, b, 300, 4, 3, 0, 0), kFourRGB[0]);
  EXPECT_EQ(cell_colour(2, b, 300, 4, 3, 3, 2), kFourRGB[2]);
}

// Contours: automatic limits cover the grid's extent; a grid sent in
// pieces draws nothing until its last piece, then exactly what the grid
// sent whole draws; new samples make new lines; an extent that reaches 0
// on a log axis is refused by name.
TEST_F(Axes, ContourLimitsPiecesAndLogAxes) {
  Window(400, 300);
  Window(400, 300, 2);
  // z = x + y on a 5 x 4 grid over 2..10 x 1..4.
  std::vector<float> z;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 5; i++) z.push_back(float(2 + 2 * i + 1 + j));
  const double ext[4] = {2, 10, 1, 4};
  const std::vector<float> two = {0, 0, 1, 1, 0, 0};
  int32_t a = NewAxes();
  std::vector<unsigned char> out;
  ASSERT_EQ(run(ac_rec(1, a, 5, 4, ext, 1, {}, 5, two, z), 0, &out), 0) << plat_diag_reason();
  EXPECT_EQ(slot_s32(out, PV5_SLOT1_OFF), 0);
  double lim[4];
  Limits(a, lim);
  EXPECT_LE(lim[0], 2);
  EXPECT_GE(lim[1], 10);
  EXPECT_LE(lim[2], 1);
  EXPECT_GE(lim[3], 4);
  int32_t b = NewAxes(1, 1, 0, 0, 2);
  uint64_t bare = window_digest(2);
  ASSERT_EQ(run(ac_rec(2, b, 5, 4, ext, 1, {}, 5, two, {z.begin(), z.begin() + 7})), 0);
  ASSERT_EQ(run(ae_rec(2, b, 0, 7, {z.begin() + 7, z.begin() + 12})), 0);
  EXPECT_EQ(window_digest(2), bare);
  ASSERT_EQ(run(ae_rec(2, b, 0, 12, {z.begin() + 12, z.end()})), 0);
  EXPECT_EQ(window_digest(2), window_digest(1));
  // Other samples: other bands.
  ASSERT_EQ(run(ae_rec(2, b, 0, 0, std::vector<float>(20, 7.0f))), 0);
  EXPECT_NE(window_digest(2), window_digest(1));
  // On a log axis the grid must lie above 0.
  const double autol[4] = {NAN, NAN, NAN, NAN}, neg[4] = {-1, 1, 1, 4};
  ASSERT_EQ(run(al_rec(1, a, PV5_AX_XLOG, autol)), 0) << plat_diag_reason();
  EXPECT_EQ(run(ac_rec(1, a, 5, 4, neg, 0, {5}, 0, two, z)), -1);
  EXPECT_NE(std::string(plat_diag_reason()).find("x axis is log"), std::string::npos)
      << plat_diag_reason();
  ASSERT_EQ(run(ac_rec(1, a, 5, 4, ext, 0, {5, 9}, 0, two, z)), 0) << plat_diag_reason();
  // Points are not a grid's.
  EXPECT_EQ(run(ad_rec(1, a, 0, 1, {1}, {1})), -1);
  EXPECT_NE(std::string(plat_diag_reason()).find("is a contour"), std::string::npos)
      << plat_diag_reason();
}

// A colour bar right of the frame: the image's colours bottom to top, its
// tick labels right of it and inside the window, all in the range of the
// samples.
TEST_F(Axes, ColourBarRightOfTheFrame) {
  Window(400, 300);
  int32_t a = NewAxes();
  const double ext[4] = {0, 1, 0, 1};
  ASSERT_EQ(run(ai_rec(1, a, 2, 2, ext, kFour, NAN, NAN, 1, {10, 20, 30, 50})), 0)
      << plat_diag_reason();
  double boxes[64][4], frame[4];
  int n = axes_text_boxes(1, a, boxes, 64, frame);
  int right = 0;
  for (int i = 0; i < n; i++)
    if (boxes[i][0] > frame[2]) {
      right++;
      EXPECT_LE(boxes[i][2], 400);
      EXPECT_GE(boxes[i][1], frame[1] - 10);
      EXPECT_LE(boxes[i][3], frame[3] + 10);
    }
  EXPECT_GE(right, 3);
  // The bar starts a gap (8 points) right of the frame and is 10 points wide.
  double pt = axes_dpi() / 72;
  int x = int(frame[2] + 13 * pt);
  EXPECT_EQ(pixel(1, x, 300 - 1 - int(frame[3] - 3)), kFourRGB[0]);
  EXPECT_EQ(pixel(1, x, 300 - 1 - int(frame[1] + 3)), kFourRGB[3]);
}

// Filled contours on the colour bar: each band as tall as its share of the
// levels' range (uneven levels, uneven bands), in the band's colour, lowest
// at the foot; the bar is the last series' that asks for one, and a grid
// still coming in pieces leaves it to the series before; lines never take it.
TEST_F(Axes, ContourBandsOnTheColourBar) {
  Window(400, 300);
  int32_t a = NewAxes();
  const double ext[4] = {0, 1, 0, 1};
  ASSERT_EQ(run(ai_rec(1, a, 2, 2, ext, kFour, NAN, NAN, 1, {10, 20, 30, 50})), 0)
      << plat_diag_reason();
  double boxes[64][4], frame[4];
  double pt = axes_dpi() / 72;
  // The bar's colour at value v of lo..hi, d pixels up from its place (the
  // frame laid out anew: the bar's labels take their own width).
  auto at = [&](double v, double lo, double hi, int d = 0) {
    axes_text_boxes(1, a, boxes, 64, frame);
    int x = int(frame[2] + 13 * pt);
    double y = frame[3] - (v - lo) / (hi - lo) * (frame[3] - frame[1]);
    return pixel(1, x, 300 - 1 - int(floor(y)) + d);
  };
  // Bands 0..1, 1..3, 3..4, 4..10 in red, green, blue, yellow; the grid
  // arrives in two pieces, and until the last the image keeps the bar.
  const std::vector<double> levels = {0, 1, 3, 4, 10};
  const std::vector<float> z = {0.5f, 2, 3.5f, 9};
  std::vector<unsigned char> out;
  ASSERT_EQ(run(ac_rec(1, a, 2, 2, ext, 3, levels, 0, kFour, {0.5f, 2}), 0, &out), 0)
      << plat_diag_reason();
  int32_t bands = slot_s32(out, PV5_SLOT1_OFF);
  EXPECT_EQ(at(11, 10, 50), kFourRGB[0]);
  EXPECT_EQ(at(49, 10, 50), kFourRGB[3]);
  ASSERT_EQ(run(ae_rec(1, a, bands, 2, {3.5f, 9})), 0) << plat_diag_reason();
  for (size_t k = 0; k + 1 < levels.size(); k++) {
    SCOPED_TRACE(k);
    // The middle of band k, and 2 pixels inside each of its edges.
    EXPECT_EQ(at((levels[k] + levels[k + 1]) / 2, 0, 10), kFourRGB[k]);
    EXPECT_EQ(at(levels[k], 0, 10, 2), kFourRGB[k]);
    EXPECT_EQ(at(levels[k + 1], 0, 10, -2), kFourRGB[k]);
  }
  // The ticks' labels right of the bar now cover 0..10: the bar's room
  // holds as many labels as the image's did.
  int right = 0;
  for (int i = 0, n = axes_text_boxes(1, a, boxes, 64, frame); i < n; i++)
    right += boxes[i][0] > frame[2];
  EXPECT_GE(right, 3);
  // Contour lines after the bands leave the bar to the bands.
  ASSERT_EQ(run(ac_rec(1, a, 2, 2, ext, 0, {5}, 0, kFour, z)), 0) << plat_diag_reason();
  EXPECT_EQ(at(0.5, 0, 10), kFourRGB[0]);
  EXPECT_EQ(at(9.5, 0, 10), kFourRGB[3]);
  // Evenly spaced levels: a bar of one entry a band, each a quarter.
  ASSERT_EQ(run(ac_rec(1, a, 2, 2, ext, 3, {2, 4, 6, 8, 10}, 0, kFour, z)), 0)
      << plat_diag_reason();
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(at(2 + 2 * k + 0.2, 2, 10), kFourRGB[k]);
    EXPECT_EQ(at(2 + 2 * k + 1.8, 2, 10), kFourRGB[k]);
  }
}

// A long series sent in pieces (past the size where its storage is mapped
// and grown by remapping) is drawn and bounded exactly as the same series
// sent whole: a walk with NaN breaks that leaves the frame, on linear axes
// and on a log y axis where part of it is at or below 0.
TEST_F(Axes, ASeriesInPiecesIsTheSeriesSentWhole) {
  const struct {
    const char *name;
    int32_t log;
    double yfrom;
  } cases[] = {{"linear", 0, -40}, {"log y", PV5_AX_YLOG, -3}};
  const size_t n = 300000, piece = 7001;
  std::vector<double> x(n), w(n), y(n);
  unsigned seed = 7;
  double v = 0;
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v += double((seed >> 8) & 0xffff) / 65535.0 - 0.5;
    x[i] = double(i), w[i] = v;
  }
  for (size_t i = 1000; i < n; i += 45000) w[i] = NAN;
  int16_t k = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The lowest and highest y the limits must show (above 0 on log).
    double lo = INFINITY, hi = -INFINITY;
    for (size_t i = 0; i < n; i++) {
      y[i] = c.yfrom + fabs(w[i]) / 4;
      if (isnan(y[i]) || (c.log && y[i] <= 0)) continue;
      lo = std::min(lo, y[i]), hi = std::max(hi, y[i]);
    }
    ASSERT_LT(y[0], 0);  // the first piece alone has no say
    // Fixed x limits cut the walk's ends off, the y ones stay automatic.
    const double lim[4] = {20000, 280000, NAN, NAN};
    uint64_t digest[2];
    double got[2][4];
    for (int way = 0; way < 2; way++) {
      // A window of its own each, the same size.
      Window(500, 400, ++k);
      int32_t a = NewAxes(1, 1, 0, 0, k);
      ASSERT_EQ(run(al_rec(k, a, c.log, lim)), 0) << plat_diag_reason();
      size_t first = way ? piece : n;
      ASSERT_EQ(run(as_rec(k, a, PV5_SERIES_CURVE, 0, 1, {x.begin(), x.begin() + first},
                           {y.begin(), y.begin() + first})),
                0)
          << plat_diag_reason();
      for (size_t at = first; at < n; at += piece) {
        size_t end = std::min(n, at + piece);
        int32_t more = end < n ? PV5_AD_MORE : 0;
        ASSERT_EQ(run(ad_rec(k, a, 0, more, {x.begin() + at, x.begin() + end},
                             {y.begin() + at, y.begin() + end})),
                  0)
            << plat_diag_reason();
      }
      digest[way] = window_digest(k);
      Limits(a, got[way], k);
    }
    EXPECT_EQ(digest[1], digest[0]);
    for (int i = 0; i < 4; i++) EXPECT_EQ(got[1][i], got[0][i]) << i;
    EXPECT_LE(got[0][2], lo);
    EXPECT_GE(got[0][3], hi);
    // The margin on each side is small: a tenth of the range (a decade's
    // step on log).
    if (c.log) {
      EXPECT_GT(got[0][2], 0);
      EXPECT_GT(got[0][2], lo / 10);
    } else {
      EXPECT_GT(got[0][2], lo - (hi - lo) / 10);
    }
  }
}

// Live data: while the limits hold, "ad" with replace (and "ae") draws only
// the data layer of its axes again; after many frames the backing store is
// pixel for pixel what a whole redraw makes, for an axes in the middle of
// a panel (axes before and after it in the list), wide curves and markers
// at the frame's edge, and an image.  When automatic limits move, all is
// laid out and drawn again.
TEST_F(Axes, LiveDataRedrawsTheDataLayerAsAWholeRedrawWould) {
  Window(500, 400);
  int32_t a[4];
  for (int i = 0; i < 4; i++) a[i] = NewAxes(2, 2, i / 2, i % 2);
  const double lim[4] = {0, 10, -1, 1};
  for (int i = 0; i < 4; i++) {
    ASSERT_EQ(run(al_rec(1, a[i], 0, lim)), 0);
    ASSERT_EQ(run(ab_rec(1, a[i], PV5_AX_TITLE, "Panel")), 0);
  }
  // Axes 2 (the third in the list) is the live one: a wide curve, big
  // markers and an image under them.
  const double ext[4] = {1, 9, -0.5, 0.5};
  ASSERT_EQ(run(ai_rec(1, a[2], 2, 2, ext, kFour, NAN, NAN, 0, {0, 1, 2, 3})), 0);
  ASSERT_EQ(run(as_rec(1, a[2], PV5_SERIES_CURVE, 0, 6, {0, 10}, {0, 0})), 0);
  ASSERT_EQ(run(as_rec(1, a[2], PV5_SERIES_MARKERS, PV5_MARKER_CIRCLE, 14, {0}, {0})), 0);
  ASSERT_EQ(run(as_rec(1, a[3], PV5_SERIES_CURVE, 0, 1, {0, 10}, {1, -1})), 0);
  size_t n;
  const fig_op *ops = fig_ops(1, &n);
  const ax_axes *live = nullptr;
  for (size_t i = 0, k = 0; i < n; i++)
    if (ops[i].kind == FIG_AXES && k++ == 2) live = ops[i].axes;
  ASSERT_NE(live, nullptr);
  for (int round = 0; round < 3; round++) {
    for (int f = 0; f < 8; f++) {
      double t = round * 8 + f;
      std::vector<double> x(50), y(50);
      for (int i = 0; i < 50; i++) x[size_t(i)] = i * 0.2, y[size_t(i)] = sin(i * 0.3 + t);
      y[0] = 1, y[49] = -1;  // on the frame's edges
      ASSERT_EQ(run(ad_rec(1, a[2], 1, 1, x, y)), 0);
      ASSERT_EQ(run(ad_rec(1, a[2], 2, 1, {t / 3}, {t / 30 - 0.5})), 0);
      ASSERT_EQ(run(ae_rec(1, a[2], 0, 0, {float(t), 2, 3, 1})), 0);
    }
    ASSERT_TRUE(fig_redraw_axes_data(1, live));
    uint64_t live_digest = window_digest(1);
    fig_redraw(1);
    ASSERT_EQ(window_digest(1), live_digest) << "round " << round;
  }
  // Automatic limits that move: the whole window laid out again.
  const double autol[4] = {NAN, NAN, NAN, NAN};
  ASSERT_EQ(run(al_rec(1, a[2], 0, autol)), 0);
  ASSERT_EQ(run(ad_rec(1, a[2], 1, 1, {0, 50}, {0, 40})), 0);
  uint64_t moved = window_digest(1);
  double l[4];
  Limits(a[2], l);
  EXPECT_GE(l[1], 50);
  fig_redraw(1);
  EXPECT_EQ(window_digest(1), moved);
  // Pieces marked "more follow" are drawn after the last one alone.
  ASSERT_EQ(run(ad_rec(1, a[2], 1, 1 | PV5_AD_MORE, {0, 50}, {0, 1})), 0);
  ASSERT_EQ(run(ad_rec(1, a[2], 1, PV5_AD_MORE, {60}, {2})), 0);
  EXPECT_EQ(window_digest(1), moved);
  ASSERT_EQ(run(ad_rec(1, a[2], 1, 0, {70}, {3})), 0);
  Limits(a[2], l);
  EXPECT_GE(l[1], 70);
  uint64_t last = window_digest(1);
  EXPECT_NE(last, moved);
  fig_redraw(1);
  EXPECT_EQ(window_digest(1), last);
}

// Bad records: each refused with -1 and a reason naming the field or thing,
// nothing changed (the limits and the picture stay), and the server answers
// the next record.
// A legend outside the frame takes its room from the frame, the more the
// longer its labels; inside, or off, the frame keeps its size; with no
// labelled series there is no legend to make room for.
TEST_F(Axes, LegendOutsideTakesRoomFromTheFrame) {
  Window(640, 400);
  int32_t a = NewAxes();
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 1}, {0, 1})), 0);
  double boxes[64][4];
  auto right = [&] {
    double frame[4];
    EXPECT_GT(axes_text_boxes(1, a, boxes, 64, frame), 0);
    return frame[2];
  };
  double bare = right();
  ASSERT_EQ(run(ag_rec(1, a, PV5_AG_LEGEND, PV5_LEGEND_OUTSIDE_RIGHT)), 0);
  EXPECT_EQ(right(), bare) << "no labelled series";
  ASSERT_EQ(run(ag_rec(1, a, PV5_AG_LABEL, 0, 0, 0, "short")), 0);
  double short_label = right();
  ASSERT_EQ(run(ag_rec(1, a, PV5_AG_LABEL, 0, 0, 0, "a much longer label")), 0);
  double long_label = right();
  EXPECT_LT(short_label, bare - 40);
  EXPECT_LT(long_label, short_label - 40);
  ASSERT_EQ(run(ag_rec(1, a, PV5_AG_LEGEND, PV5_LEGEND_UPPER_LEFT)), 0);
  EXPECT_EQ(right(), bare);
  ASSERT_EQ(run(ag_rec(1, a, PV5_AG_LEGEND, PV5_LEGEND_OFF)), 0);
  EXPECT_EQ(right(), bare);
}

TEST_F(Axes, BadRecordsAreRefusedWithAReason) {
  Window(400, 300);
  int32_t a = NewAxes();
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {-10, 0}, {-1, 1})), 0);
  const double eq[4] = {1, 1, NAN, NAN}, inf[4] = {0, INFINITY, NAN, NAN};
  const double neglog[4] = {NAN, NAN, -1, 10}, autol[4] = {NAN, NAN, NAN, NAN};
  const double badbox[4] = {0.5, 0.2, 0.4, 0.9};
  Rec huge = as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 1}, {0, 1}, 100000000);
  Rec past = ad_rec(1, a, 0, 0, {0, 1}, {0, 1}, 3);
  // An image with its first 2 of 4 samples.
  const double ext[4] = {-10, 0, -1, 1}, flat[4] = {0, 1, 2, 2}, infext[4] = {0, INFINITY, 0, 1};
  const std::vector<float> grey = {0, 0, 0, 1, 1, 1};
  std::vector<unsigned char> out;
  ASSERT_EQ(run(ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 0, {1, 2}), 0, &out), 0);
  int32_t img = slot_s32(out, PV5_SLOT1_OFF);
  ASSERT_EQ(run(ar_rec(1, a, -1, 0, PV5_AR_Y, {-5}, {0}, {{0.5}, {0.5}}), 0, &out), 0);
  int32_t bars = slot_s32(out, PV5_SLOT1_OFF);
  ArLook wide, longcaps, nancaps, dashed, red;
  wide.width = 101, longcaps.capsize = 101, nancaps.capsize = NAN, dashed.style = 6, red.red = 2;
  const std::vector<std::vector<double>> one = {{1}, {1}};
  const struct {
    const char *what;
    Rec rec;
    const char *names;
  } cases[] = {
      {"equal limits", al_rec(1, a, 0, eq), "lim[0]"},
      {"infinite limit", al_rec(1, a, 0, inf), "lim[1]"},
      {"log limit below 0", al_rec(1, a, PV5_AX_YLOG, neglog), "lim[2]"},
      {"log with no positive data", al_rec(1, a, PV5_AX_XLOG, autol), "log"},
      {"unknown log bit", al_rec(1, a, 32, autol), "log"},
      {"log and time on x", al_rec(1, a, 1 | 4, autol), "both log and time"},
      {"log and time on y", al_rec(1, a, 2 | 8, autol), "both log and time"},
      {"equal aspect on a log axis", al_rec(1, a, 2 | 16, autol), "equal aspect"},
      {"unknown axes", aq_rec(1, 7), "axes 7"},
      {"no window", aq_rec(3, 0), "no window 3"},
      {"unknown series", ad_rec(1, a, 5, 0, {1}, {1}), "series 5"},
      {"count past the buffer", huge, "n 100000000"},
      {"x and y of different lengths", past, "n 3"},
      {"negative count", ad_rec(1, a, 0, 0, {}, {}, -2), "n -2"},
      {"unknown replace bits", ad_rec(1, a, 0, 8, {1}, {1}), "replace 8"},
      {"unknown kind", as_rec(1, a, 9, 0, 1, {0}, {0}), "kind"},
      {"bad width", as_rec(1, a, 0, 0, -1, {0}, {0}), "width"},
      {"row outside the grid", ax_rec(1, 2, 2, 2, 0), "row"},
      {"grid too large", ax_rec(1, 40, 1, 0, 0), "rows"},
      {"most negative rows", ax_rec(1, INT32_MIN, 1, 0, 0), "rows -2147483648"},
      {"most negative cols", ax_rec(1, 1, INT32_MIN, 0, 0), "cols -2147483648"},
      {"empty box", ax_rec(1, 0, 0, 0, 0, badbox), "box"},
      {"unknown role", ab_rec(1, a, 4, "x"), "role"},
      {"text of no size", at_rec(1, a, 0, 0, 0, "x"), "size"},
      {"text at a point not finite", at_rec(1, a, NAN, 0, 10, "x"), "x or y"},
      {"text on unknown axes", at_rec(1, 4, 0, 0, 10, "x"), "axes 4"},
      {"image one sample wide", ai_rec(1, a, 1, 4, ext, grey, NAN, NAN, 0, {}), "iw x ih 1 x 4"},
      {"image too many samples", ai_rec(1, a, 65536, 65536, ext, grey, NAN, NAN, 0, {}),
       "iw x ih 65536 x 65536"},
      {"one colour", ai_rec(1, a, 2, 2, ext, {0, 0, 0}, NAN, NAN, 0, {}), "ncolors 1"},
      {"too many colours", ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 0, {}, -1, 300), "ncolors 300"},
      {"colours past the buffer", ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 0, {}, -1, 200),
       "ncolors 200"},
      {"colour out of range", ai_rec(1, a, 2, 2, ext, {0, 0, 0, 1, 2, 1}, NAN, NAN, 0, {}),
       "rgb[4]"},
      {"colour bar flag", ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 5, {}), "colorbar"},
      {"empty extent", ai_rec(1, a, 2, 2, flat, grey, NAN, NAN, 0, {}), "extent[2]"},
      {"extent not finite", ai_rec(1, a, 2, 2, infext, grey, NAN, NAN, 0, {}), "extent[1]"},
      {"vmin above vmax", ai_rec(1, a, 2, 2, ext, grey, 2, 1, 0, {}), "vmin 2"},
      {"infinite vmax", ai_rec(1, a, 2, 2, ext, grey, NAN, INFINITY, 0, {}), "vmax inf"},
      {"samples past the buffer", ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 0, {1}, 3), "n 3"},
      {"more samples than the image", ai_rec(1, a, 2, 2, ext, grey, NAN, NAN, 0, {1, 2, 3, 4, 5}),
       "n 5"},
      {"image on unknown axes", ai_rec(1, 9, 2, 2, ext, grey, NAN, NAN, 0, {}), "axes 9"},
      {"image data for a curve", ae_rec(1, a, 0, 0, {1}), "not an image"},
      {"image data for no series", ae_rec(1, a, 8, 0, {1}), "series 8"},
      {"image data past a gap", ae_rec(1, a, img, 3, {1}), "offset 3"},
      {"image data past its end", ae_rec(1, a, img, 2, {1, 2, 3}), "n 3 from offset 2"},
      {"image data past the buffer", ae_rec(1, a, img, 0, {1}, 2), "n 2"},
      {"unknown guide", ag_rec(1, a, 9, 0), "what 9"},
      {"unknown legend place", ag_rec(1, a, PV5_AG_LEGEND, 6), "upper left"},
      {"label of no series", ag_rec(1, a, PV5_AG_LABEL, 7, 0, 0, "x"), "series 7"},
      {"grid neither on nor off", ag_rec(1, a, PV5_AG_GRID, 2), "grid 2"},
      {"line of unknown style", ag_rec(1, a, PV5_AG_HLINE, 6), "style 6"},
      {"line too wide", ag_rec(1, a, PV5_AG_VLINE, 0, 101), "width 101"},
      {"line not finite", ag_rec(1, a, PV5_AG_HLINE, 0, 1, INFINITY), "value inf"},
      {"line colour out of range", ag_rec(1, a, PV5_AG_HLINE, 0, 1, 0, "", 2), "rgb[0]"},
      {"guide on unknown axes", ag_rec(1, 6, PV5_AG_GRID, 1), "axes 6"},
      {"contour one sample wide", ac_rec(1, a, 1, 4, ext, 0, {1}, 0, grey, {}), "iw x ih 1 x 4"},
      {"contour filled past 3", ac_rec(1, a, 2, 2, ext, 4, {1}, 0, grey, {}), "filled 4"},
      {"contour lines with a colour bar", ac_rec(1, a, 2, 2, ext, 2, {1}, 0, grey, {}),
       "filled 2: a colour bar goes with bands"},
      {"contour levels not increasing", ac_rec(1, a, 2, 2, ext, 0, {1, 1}, 0, grey, {}),
       "level[1] 1 after 1"},
      {"contour level not finite", ac_rec(1, a, 2, 2, ext, 0, {NAN}, 0, grey, {}), "level[0]"},
      {"contour too many levels", ac_rec(1, a, 2, 2, ext, 0, {}, 0, grey, {}, -1, 1, 300),
       "nlevels 300"},
      {"contour levels past the buffer", ac_rec(1, a, 2, 2, ext, 0, {}, 0, grey, {}, -1, 1, 200),
       "nlevels 200"},
      {"contour count of no levels", ac_rec(1, a, 2, 2, ext, 0, {}, 0, grey, {}), "count 0"},
      {"bands of one level", ac_rec(1, a, 2, 2, ext, 1, {1}, 0, grey, {}), "nlevels 1"},
      {"contour of no colour", ac_rec(1, a, 2, 2, ext, 0, {1}, 0, {}, {}), "ncolors 0"},
      {"contour colour out of range", ac_rec(1, a, 2, 2, ext, 0, {1}, 0, {0, 0, 2}, {}), "rgb[2]"},
      {"contour too wide", ac_rec(1, a, 2, 2, ext, 0, {1}, 0, grey, {}, -1, 101), "width 101"},
      {"contour of an empty extent", ac_rec(1, a, 2, 2, flat, 0, {1}, 0, grey, {}), "extent[2]"},
      {"contour extent not finite", ac_rec(1, a, 2, 2, infext, 0, {1}, 0, grey, {}), "extent[1]"},
      {"contour samples past the grid", ac_rec(1, a, 2, 2, ext, 0, {1}, 0, grey, {1, 2, 3, 4, 5}),
       "n 5"},
      {"contour samples past the buffer", ac_rec(1, a, 2, 2, ext, 0, {1}, 0, grey, {1}, 3), "n 3"},
      {"contour on unknown axes", ac_rec(1, 9, 2, 2, ext, 0, {1}, 0, grey, {}), "axes 9"},
      {"negative error", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, {{-0.5}, {1}}), "ylo[0] -0.5"},
      {"infinite error", ar_rec(1, a, -1, 0, PV5_AR_X, {0}, {0}, {{1}, {INFINITY}}), "xhi[0] inf"},
      {"negative error on x after y",
       ar_rec(1, a, -1, 0, PV5_AR_Y | PV5_AR_X, {0, 1}, {0, 1}, {{1, 1}, {1, 1}, {0, -2}, {1, 1}}),
       "xlo[1] -2"},
      {"error bars of no errors", ar_rec(1, a, -1, 0, 0, {0}, {0}, {}), "has 0"},
      {"error bars of unknown errors", ar_rec(1, a, -1, 0, 4, {0}, {0}, one), "has 4"},
      {"error bars past the buffer",
       ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, ArLook(), 100000000), "n 100000000"},
      {"errors shorter than the points", ar_rec(1, a, -1, 0, PV5_AR_Y, {0, 1}, {0, 1}, {{1}, {1}}),
       "n 2"},
      {"negative count of error bars", ar_rec(1, a, -1, 0, PV5_AR_Y, {}, {}, {}, ArLook(), -5),
       "n -5"},
      {"a new series replacing", ar_rec(1, a, -1, 1, PV5_AR_Y, {0}, {0}, one), "replace 1"},
      {"unknown replace bits of error bars", ar_rec(1, a, bars, 4, PV5_AR_Y, {0}, {0}, one),
       "replace 4"},
      {"series below -1", ar_rec(1, a, -2, 0, PV5_AR_Y, {0}, {0}, one), "series -2"},
      {"error bars of a curve", ar_rec(1, a, 0, 1, PV5_AR_Y, {0}, {0}, one), "not error bars"},
      {"error bars of no series", ar_rec(1, a, 9, 1, PV5_AR_Y, {0}, {0}, one), "series 9"},
      {"appending other errors", ar_rec(1, a, bars, 0, PV5_AR_X, {0}, {0}, one), "has 2"},
      {"points of error bars by ad", ad_rec(1, a, bars, 1, {0}, {0}), "error bars"},
      {"error bars too wide", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, wide), "width 101"},
      {"caps too long", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, longcaps), "capsize 101"},
      {"caps of no length", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, nancaps), "capsize nan"},
      {"error bars of unknown style", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, dashed),
       "style 6"},
      {"error bars' colour", ar_rec(1, a, -1, 0, PV5_AR_Y, {0}, {0}, one, red), "rgb[0]"},
      {"error bars on unknown axes", ar_rec(1, 5, -1, 0, PV5_AR_Y, {0}, {0}, one), "axes 5"},
  };
  double before[4];
  Limits(a, before);
  uint64_t pic = picture_digest();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.rec), -1);
    EXPECT_NE(std::string(plat_diag_reason()).find(c.names), std::string::npos)
        << plat_diag_reason();
    double lim[4];
    Limits(a, lim);
    for (int i = 0; i < 4; i++) EXPECT_EQ(lim[i], before[i]);
  }
  EXPECT_EQ(picture_digest(), pic);
}

// Error bars: their ends move automatic limits (on a log axis only the
// ends above 0 count); appended pieces and replaced points do the same;
// replacing them frame by frame redraws the data layer alone, the very
// picture a whole redraw makes; a log axis with bars below 0 draws.
TEST_F(Axes, ErrorBarEndsMoveLimitsAndGoLive) {
  Window(500, 400);
  int32_t a = NewAxes();
  std::vector<unsigned char> out;
  const double nan = NAN;
  ASSERT_EQ(
      run(ar_rec(1, a, -1, 0, PV5_AR_Y, {1, 2, 3}, {5, 5, 5}, {{1, 2, nan}, {4, 0, 1}}), 0, &out),
      0)
      << plat_diag_reason();
  int32_t bars = slot_s32(out, PV5_SLOT1_OFF);
  double l[4];
  Limits(a, l);
  EXPECT_LE(l[2], 3);
  EXPECT_GE(l[3], 9);
  EXPECT_GT(l[2], 2) << "no wider than the bars' reach and a margin";
  EXPECT_LT(l[3], 10.5);
  // Appended points widen them.
  ASSERT_EQ(run(ar_rec(1, a, bars, 0, PV5_AR_Y, {4}, {5}, {{10}, {0}})), 0) << plat_diag_reason();
  Limits(a, l);
  EXPECT_LE(l[2], -5);
  EXPECT_LE(l[1], 4.1);
  // Replaced by bars along x alone: the y range is the points', x the bars'.
  ASSERT_EQ(run(ar_rec(1, a, bars, 1, PV5_AR_X, {0, 1}, {1, 2}, {{nan, 3}, {20, 0}})), 0)
      << plat_diag_reason();
  Limits(a, l);
  EXPECT_LE(l[0], -2);
  EXPECT_GE(l[1], 20);
  EXPECT_GT(l[2], 0.5);
  EXPECT_LT(l[3], 2.5);
  // Log y: a bar below 0 does not pull the limits to it.
  ASSERT_EQ(run(ar_rec(1, a, bars, 1, PV5_AR_Y, {1, 2}, {1, 100}, {{5, 1}, {9, 100}})), 0);
  const double autol[4] = {NAN, NAN, NAN, NAN};
  ASSERT_EQ(run(al_rec(1, a, PV5_AX_YLOG, autol)), 0) << plat_diag_reason();
  Limits(a, l);
  EXPECT_GT(l[2], 0.5);
  EXPECT_LE(l[2], 1);
  EXPECT_GE(l[3], 200);
  // Live: fixed limits, bars replaced frame by frame.
  const double lim[4] = {0, 10, 0, 10};
  ASSERT_EQ(run(al_rec(1, a, 0, lim)), 0);
  size_t n;
  const fig_op *ops = fig_ops(1, &n);
  const ax_axes *live = nullptr;
  for (size_t i = 0; i < n; i++)
    if (ops[i].kind == FIG_AXES) live = ops[i].axes;
  ASSERT_NE(live, nullptr);
  for (int f = 0; f < 6; f++) {
    std::vector<double> x, y, e;
    for (int i = 0; i < 12; i++) x.push_back(i * 0.9), y.push_back(5 + sin(i + f)), e.push_back(f);
    ArLook look;
    look.width = 2;
    ASSERT_EQ(run(ar_rec(1, a, bars, 1, PV5_AR_Y | PV5_AR_X, x, y, {e, e, e, e}, look)), 0);
    ASSERT_TRUE(fig_redraw_axes_data(1, live));
    uint64_t live_digest = window_digest(1);
    fig_redraw(1);
    ASSERT_EQ(window_digest(1), live_digest) << "frame " << f;
  }
}

// "am" refuses what it cannot draw, names the field, and leaves the picture
// as it was; a good record in pieces is taken.
TEST_F(Axes, MarkerLooksAreRefusedWithAReason) {
  Window(400, 300);
  int32_t a = NewAxes();
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 1}, {0, 1})), 0);
  std::vector<unsigned char> out;
  ASSERT_EQ(run(as_rec(1, a, PV5_SERIES_MARKERS, PV5_MARKER_STAR, 8, {0, 1}, {1, 0}), 0, &out), 0);
  int32_t s = slot_s32(out, PV5_SLOT1_OFF);
  const std::vector<float> grey = {0, 0, 0, 1, 1, 1}, none;
  const int32_t S = PV5_AM_SIZES, V = PV5_AM_VALUES;
  const struct {
    const char *what;
    Rec rec;
    const char *names;
  } cases[] = {
      {"a curve", am_rec(1, a, 0, S, none, {4, 4}, none), "not markers"},
      {"no such series", am_rec(1, a, 9, S, none, {4}, none), "series 9"},
      {"no such axes", am_rec(1, 5, s, S, none, {4}, none), "axes 5"},
      {"unknown flag", am_rec(1, a, s, 64, none, none, none), "flags 64"},
      {"colour bar without values", am_rec(1, a, s, PV5_AM_COLORBAR, none, none, none),
       "colour bar"},
      {"values of one colour", am_rec(1, a, s, V, {0, 0, 0}, none, {1, 2}), "ncolors 1"},
      {"colours without values", am_rec(1, a, s, 0, grey, none, none), "ncolors 2"},
      {"colour out of range", am_rec(1, a, s, V, {0, 0, 0, 1, 1.5f, 1}, none, {1}), "rgb[4]"},
      {"negative size", am_rec(1, a, s, S, none, {4, -1}, none), "size[1] -1"},
      {"size past 100 points", am_rec(1, a, s, S, none, {101}, none), "size[0] 101"},
      {"size not a number", am_rec(1, a, s, S, none, {NAN}, none), "size[0]"},
      {"vmin above vmax", am_rec(1, a, s, V, grey, none, {1}, 0, 2, 1), "vmin 2"},
      {"infinite vmin", am_rec(1, a, s, V, grey, none, {1}, 0, -INFINITY), "vmin -inf"},
      {"negative count", am_rec(1, a, s, S, none, {}, none, 0, NAN, NAN, -2), "n -2"},
      {"past the buffer", am_rec(1, a, s, S, none, {1}, none, 0, NAN, NAN, 2), "n 2"},
      {"a gap", am_rec(1, a, s, S, none, {1}, none, 3), "offset 3"},
      {"points without arrays", am_rec(1, a, s, 0, none, none, none, 0, NAN, NAN, 2), "n 2"},
  };
  uint64_t pic = picture_digest();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.rec), -1);
    EXPECT_NE(std::string(plat_diag_reason()).find(c.names), std::string::npos)
        << plat_diag_reason();
  }
  EXPECT_EQ(picture_digest(), pic);
  // In two pieces, the first marked: the picture changes once, after the
  // second; a piece may then go on from where the sizes reach, no further.
  ASSERT_EQ(run(am_rec(1, a, s, S | V | PV5_AM_MORE, grey, {4}, {0})), 0) << plat_diag_reason();
  EXPECT_EQ(picture_digest(), pic);
  ASSERT_EQ(run(am_rec(1, a, s, S | V | PV5_AM_COLORBAR, grey, {20}, {1}, 1)), 0)
      << plat_diag_reason();
  EXPECT_NE(picture_digest(), pic);
  EXPECT_EQ(run(am_rec(1, a, s, S | V, grey, {20}, {1}, 3)), -1);
  EXPECT_NE(std::string(plat_diag_reason()).find("offset 3: it must be 0..2"), std::string::npos)
      << plat_diag_reason();
}

// A series past the memory budget is refused whole; the window still
// remembers the rest.
TEST_F(Axes, SeriesPastTheBudgetIsRefused) {
  Window(400, 300);
  int32_t a = NewAxes();
  size_t keep = fig_keep_bytes();
  fig_configure(fig_bytes() + 64 * 1024, nullptr);
  std::vector<double> x(10000, 1), y(10000, 2);
  EXPECT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, x, y)), -1);
  EXPECT_NE(std::string(plat_diag_reason()).find("--keep"), std::string::npos);
  EXPECT_TRUE(fig_remembers(1));
  EXPECT_EQ(run(as_rec(1, a, PV5_SERIES_CURVE, 0, 1, {0, 1}, {0, 1})), 0);
  fig_configure(keep, nullptr);
}

// A contour whose grid fits the memory budget but whose bands do not is
// still drawn, its bands made anew for each drawing: the same pixels as
// one that keeps them, at every redraw.
TEST_F(Axes, ContourPastTheBudgetMakesItsBandsForEachDrawing) {
  size_t keep = fig_keep_bytes();
  std::vector<float> z;
  for (int j = 0; j < 60; j++)
    for (int i = 0; i < 60; i++) z.push_back(float((i - 30) * (i - 30) + (j - 30) * (j - 30)));
  const double ext[4] = {-1, 1, -1, 1};
  std::vector<float> map;
  for (int k = 0; k < 256; k++) map.insert(map.end(), {k / 255.0f, 0.5f, 1 - k / 255.0f});
  int32_t a[2];
  size_t grown[2];
  for (int k = 0; k < 2; k++) {
    int16_t wn = int16_t(1 + k);
    Window(400, 300, wn);
    a[k] = NewAxes(1, 1, 0, 0, wn);
    size_t before = fig_bytes();
    // Window 2's budget holds the grid, its colours and a little more.
    if (k == 1) fig_configure(before + 3600 * 4 + 256 * 12 + 4096, nullptr);
    ASSERT_EQ(run(ac_rec(wn, a[k], 60, 60, ext, 1, {}, 6, map, z)), 0) << plat_diag_reason();
    grown[k] = fig_bytes() - before;
  }
  EXPECT_GT(grown[0], grown[1] + 16 * 1024);  // window 1 keeps its bands, window 2 not
  EXPECT_EQ(window_digest(2), window_digest(1));
  const double zoom[4] = {-0.5, 0.8, -0.7, 0.2};
  for (int k = 0; k < 2; k++) ASSERT_EQ(run(al_rec(int16_t(1 + k), a[k], 0, zoom)), 0);
  EXPECT_EQ(window_digest(2), window_digest(1));
  fig_configure(keep, nullptr);
}

// Text too small to have ink (a subnormal size rounds its scale to 0) is
// left out, never drawn through a matrix cairo cannot invert: that would
// leave the window's context in an error state and lose every later drawing.
TEST_F(Axes, TextTooSmallToSeeLeavesTheContextWhole) {
  Window(400, 300);
  int32_t a = NewAxes();
  const double lim[4] = {0, 10, 0, 10};
  ASSERT_EQ(run(al_rec(1, a, 0, lim)), 0);
  for (float size : {1e-38f, 1e-42f, 1.4e-45f}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(run(at_rec(1, a, 5, 5, size, "MMMM")), 0);
    EXPECT_EQ(cairo_status(window_context(1)), CAIRO_STATUS_SUCCESS);
  }
  EXPECT_EQ(run(tx_rec(0.1f, 0.1f, 0, 1.4e-45f, 0, 1, "tiny")), 0);
  EXPECT_EQ(cairo_status(window_context(1)), CAIRO_STATUS_SUCCESS);
}

// Text at a data point inside the frame is drawn (in ink, where the point
// maps); one outside the view is not drawn at all.
TEST_F(Axes, TextAtADataPoint) {
  Window(400, 300);
  int32_t a = NewAxes();
  const double lim[4] = {0, 10, 0, 10};
  ASSERT_EQ(run(al_rec(1, a, 0, lim)), 0);
  uint64_t empty = picture_digest();
  ASSERT_EQ(run(at_rec(1, a, 20, 5, 14, "outside")), 0);
  EXPECT_EQ(picture_digest(), empty);
  ASSERT_EQ(run(at_rec(1, a, 5, 5, 14, "MMMM")), 0);
  EXPECT_NE(picture_digest(), empty);
  double frame[4], view[4];
  bool xl, yl;
  ASSERT_TRUE(axes_geometry(1, a, frame, view, &xl, &yl));
  // Just right of and above the anchor (the frame's centre): ink.
  int cx = int((frame[0] + frame[2]) / 2), cy = int((frame[1] + frame[3]) / 2);
  int inked = 0;
  for (int dx = 1; dx < 30; dx++)
    for (int dy = 1; dy < 8; dy++) inked += pixel(1, cx + dx, 300 - 1 - (cy - dy)) != 0xffffffu;
  EXPECT_GT(inked, 20);
}

}  // namespace
