// Axes that pv5 keeps, end to end through the client library on a headless
// pv5 driven by its input script: a cursor answered over axes says which
// axes and the data point under it; the view query answers what is shown;
// a series longer than the buffer goes in pieces and is replaced in place;
// a saved PDF's page and tick labels; filled bands with a colour bar.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/harness.h"
#include "common/records.h"
#include "cursor_fixture.h"
#include "pv5axes.h"

namespace {

using cursortest::HeadlessServer;

class AxesCursor : public HeadlessServer {
 protected:
  int32_t Raw(const Rec &r) {
    int32_t reply = -9;
    EXPECT_EQ(pv5c_raw(h, r.data(), r.size(), &reply), PV5C_OK) << pv5c_error(h);
    return reply;
  }
  template <class T>
  T At(size_t off) {
    T v;
    memcpy(&v, static_cast<const unsigned char *>(pv5c_buffer(h)) + off, sizeof v);
    return v;
  }
};

// A marker drawn at a known data point is found in the snapshot; a cursor
// answered on it gives that point back, within a pixel's worth of data, and
// the axes' number; one answered outside every frame gives -1 and NaN.
TEST_F(AxesCursor, CursorOverAxesAnswersInDataUnits) {
  Start();
  Window1();  // content 400 x 300 at (200, 100) on the display
  const double lim[4] = {0, 10, 0, 1};
  const double box[4] = {0.5, 0, 1, 1};
  ASSERT_EQ(Raw(ax_rec(1, 0, 0, 0, 0, box)), 0);  // axes 0, on the right half
  ASSERT_EQ(Raw(ax_rec(1, 1, 2, 0, 0)), 0);       // axes 1, the left cell
  ASSERT_EQ(Raw(al_rec(1, 1, 0, lim)), 0);
  ASSERT_EQ(Raw(as_rec(1, 1, PV5_SERIES_MARKERS, PV5_MARKER_SQUARE, 8, {7}, {0.3})), 0);
  ASSERT_EQ(Raw(aq_rec(1, 1)), 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(At<double>(PV5_AQ_LIM_OFF + 8 * size_t(i)), lim[i]);
  int32_t r = -9;
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  ASSERT_EQ(img.w, 400);
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) {
      uint32_t p = img.at(x, y);
      if ((p & 255) > 200 && ((p >> 16) & 255) < 60) sx += x, sy += y, n++;
    }
  ASSERT_GT(n, 20);
  int mx = int(lround(sx / n)), my = int(lround(sy / n));
  ASSERT_EQ(pv5c_cc_send(h, 0, 0, 0), PV5C_OK);
  Act("pointer " + std::to_string(200 + mx) + " " + std::to_string(100 + my) + "\nkey q\n");
  float x, y;
  int32_t ch, reply = -9;
  ASSERT_EQ(pv5c_cc_wait(h, kWaitMs, &x, &y, &ch, &reply), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(reply, 0);
  EXPECT_EQ(At<int32_t>(PV5_CC_AXES_OFF), 1);
  // A pixel is at most 10 / 150 in x and 1 / 200 in y here.
  EXPECT_NEAR(At<double>(PV5_CC_DATA_OFF), 7, 0.07);
  EXPECT_NEAR(At<double>(PV5_CC_DATA_OFF + 8), 0.3, 0.006);

  ASSERT_EQ(pv5c_cc_send(h, 0, 0, 0), PV5C_OK);
  Act("pointer 201 101\nkey q\n");  // the content's top-left corner: no frame
  ASSERT_EQ(pv5c_cc_wait(h, kWaitMs, &x, &y, &ch, &reply), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(reply, 0);
  EXPECT_EQ(At<int32_t>(PV5_CC_AXES_OFF), -1);
  EXPECT_TRUE(isnan(At<double>(PV5_CC_DATA_OFF)));
}

// A series many buffers long arrives whole (the limits cover its last
// point); set_data replaces it (the limits shrink to the new data); a
// refusal comes back as -1 with the server's reason; the PDF page is the
// window's pixels x 72 / 96 points, its tick labels in the data's range.
TEST_F(AxesCursor, LongSeriesReplacedAndSaved) {
  Start();
  Window1();  // 400 x 300
  int32_t a = -9, ser = -9, r = -9;
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK) << pv5c_error(h);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  const size_t n = 20000;  // far more than one buffer
  std::vector<double> x(n), y(n);
  for (size_t i = 0; i < n; i++) x[i] = double(i), y[i] = sin(double(i) / 1000);
  y[n - 1] = 7;
  const float red[3] = {0.8f, 0, 0};
  ASSERT_EQ(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1.5f, red, n, x.data(), y.data(), &ser, &r),
            PV5C_OK)
      << pv5c_error(h);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  EXPECT_EQ(ser, 0);
  double lim[4];
  ASSERT_EQ(pv5c_ax_view(h, 1, a, lim, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  EXPECT_GE(lim[1], double(n - 1));
  EXPECT_GE(lim[3], 7);
  const double sx[3] = {0, 1, 2}, sy[3] = {0, 0.5, 1};
  ASSERT_EQ(pv5c_ax_set_data(h, 1, a, ser, 3, sx, sy, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_ax_view(h, 1, a, lim, &r), PV5C_OK);
  EXPECT_LT(lim[1], 3);
  EXPECT_LT(lim[3], 2);
  ASSERT_EQ(pv5c_ax_label(h, 1, a, PV5C_AX_TITLE, "Saved axes", &r), PV5C_OK);
  ASSERT_EQ(pv5c_ax_text(h, 1, a, 1, 0.5, 9, 0, 0, red, "middle note", &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  ASSERT_EQ(pv5c_ax_set_data(h, 1, a, 9, 3, sx, sy, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_NE(std::string(pv5c_reason(h)).find("series 9"), std::string::npos) << pv5c_reason(h);

  std::string pdf = dir + "/axes.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  RunResult pi = run_program({"/usr/bin/pdfinfo", pdf});
  EXPECT_NE(pi.out.find("Page size:       300 x 225 pts"), std::string::npos) << pi.out;
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  EXPECT_NE(tt.out.find("Saved axes"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("middle note"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("1.5"), std::string::npos) << tt.out;
  EXPECT_EQ(tt.out.find("5000"), std::string::npos) << tt.out;

  // A page in inches: that page, the axes laid out for it (the title and
  // the ticks still there), a PNG at the screen's 96 dpi.
  std::string page = dir + "/page.pdf", png = dir + "/page.png";
  ASSERT_EQ(pv5c_save_page(h, 1, 1, 4, 3.5, page.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  pi = run_program({"/usr/bin/pdfinfo", page});
  EXPECT_NE(pi.out.find("Page size:       288 x 252 pts"), std::string::npos) << pi.out;
  tt = run_program({"/usr/bin/pdftotext", "-raw", page, "-"});
  EXPECT_NE(tt.out.find("Saved axes"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("1.5"), std::string::npos) << tt.out;
  ASSERT_EQ(pv5c_save_page(h, 1, 2, 4, 3.5, png.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  Image img;
  ASSERT_TRUE(load_png(png, &img));
  EXPECT_EQ(img.w, 768);
  EXPECT_EQ(img.h, 672);
  ASSERT_EQ(pv5c_save_page(h, 1, 1, 0, 3, page.c_str(), &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_NE(std::string(pv5c_reason(h)).find("size[0]"), std::string::npos) << pv5c_reason(h);
}

// The title's ink, rows top to bottom: the first run of rows with dark
// pixels from the top of the picture.
int title_ink_height(const Image &img) {
  int top = -1;
  for (int y = 0; y < img.h; y++) {
    bool dark = false;
    for (int x = 0; x < img.w && !dark; x++) dark = (img.at(x, y) & 0xff00) >> 8 < 128;
    if (dark && top < 0) top = y;
    if (!dark && top >= 0) return y - top;
  }
  return -1;
}

// A resized window lays its axes out anew: the title's ink is as tall (to a
// pixel) at twice the size and at a smaller size as at first.
TEST_F(AxesCursor, ResizeKeepsTheTitlesSize) {
  Start();
  Window1();  // 400 x 300 at (200, 100)
  int32_t a = -9, r = -9;
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK);
  const double x[2] = {0, 1}, y[2] = {0, 1};
  ASSERT_EQ(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1, nullptr, 2, x, y, nullptr, &r), PV5C_OK);
  ASSERT_EQ(pv5c_ax_label(h, 1, a, PV5C_AX_TITLE, "Title", &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  Image first;
  ASSERT_TRUE(load_png(s.snapshot(1), &first));
  int want = title_ink_height(first);
  ASSERT_GT(want, 6);
  const struct { int w, h; } sizes[] = {{800, 600}, {250, 200}};
  for (const auto &sz : sizes) {
    SCOPED_TRACE(std::to_string(sz.w) + " x " + std::to_string(sz.h));
    Act("resize 1 " + std::to_string(sz.w) + " " + std::to_string(sz.h) + "\n");
    ASSERT_TRUE(WaitLog(
        "bounds 1 100 200 " + std::to_string(100 + sz.h) + " " + std::to_string(200 + sz.w), 1))
        << Log();
    ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 0, 0, &r), PV5C_OK);  // shown: current again
    ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
    Image now;
    ASSERT_TRUE(load_png(s.snapshot(1), &now));
    ASSERT_EQ(now.w, sz.w);
    EXPECT_NEAR(title_ink_height(now), want, 1);
  }
}

// The user explores axes pv5 keeps, through the input script: a left drag
// zooms to the data under its two ends, the wheel zooms keeping the point
// under the pointer, a middle drag pans so the point pressed on follows the
// pointer, and Home goes back to the client's limits.  The data under a
// pointer is read by the cursor, so the test needs no knowledge of the frame;
// a PDF saved while zoomed labels its ticks within the zoomed range.
TEST_F(AxesCursor, UserZoomsScrollsPansAndGoesHome) {
  Start();
  Window1();  // content 400 x 300 at (200, 100) on the display
  const double lim[4] = {0, 10, 0, 1};
  ASSERT_EQ(Raw(ax_rec(1, 1, 1, 0, 0)), 0);
  ASSERT_EQ(Raw(al_rec(1, 0, 0, lim)), 0);
  ASSERT_EQ(Raw(as_rec(1, 0, PV5_SERIES_CURVE, 0, 1, {0, 10}, {0, 1})), 0);
  int32_t r = -9;
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  auto data_at = [&](int gx, int gy, double d[2]) {
    float x, y;
    int32_t ch, reply = -9;
    ASSERT_EQ(pv5c_cc_send(h, 0, 0, 0), PV5C_OK);
    Act("pointer " + std::to_string(gx) + " " + std::to_string(gy) + "\nkey q\n");
    ASSERT_EQ(pv5c_cc_wait(h, kWaitMs, &x, &y, &ch, &reply), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(At<int32_t>(PV5_CC_AXES_OFF), 0) << gx << ", " << gy << " is off the frame";
    d[0] = At<double>(PV5_CC_DATA_OFF);
    d[1] = At<double>(PV5_CC_DATA_OFF + 8);
  };
  auto view = [&](double v[4]) {
    ASSERT_EQ(Raw(aq_rec(1, 0)), 0);
    for (int i = 0; i < 4; i++) v[i] = At<double>(PV5_AQ_LIM_OFF + 8 * size_t(i));
  };
  // The user's move is taken by the loop between commands, in several
  // events (a drag's steps, the wheel's clicks): wait until the view is no
  // longer v and has then held still for a while.
  auto moved_from = [&](const double v[4], double now[4]) {
    double last[4] = {v[0], v[1], v[2], v[3]};
    int still = 0;
    ASSERT_TRUE(wait_until([&] {
      usleep(50 * 1000);
      view(now);
      bool same = memcmp(now, last, sizeof last) == 0;
      bool moved = memcmp(now, v, 4 * sizeof(double)) != 0;
      still = same && moved ? still + 1 : 0;
      memcpy(last, now, sizeof last);
      return still >= 4;
    })) << Log();
  };
  // A pixel is at most 10 / 250 in x and 1 / 200 in y of the whole view.
  const double px = 0.06, py = 0.008;

  double a[2], b[2], v0[4], v[4];
  ASSERT_NO_FATAL_FAILURE(data_at(320, 180, a));
  ASSERT_NO_FATAL_FAILURE(data_at(480, 300, b));
  view(v0);
  Act("drag 320 180 480 300\n");
  ASSERT_NO_FATAL_FAILURE(moved_from(v0, v));
  EXPECT_NEAR(v[0], a[0], px);
  EXPECT_NEAR(v[1], b[0], px);
  EXPECT_NEAR(v[2], b[1], py);  // the lower end of the box is the bottom
  EXPECT_NEAR(v[3], a[1], py);

  std::string pdf = dir + "/zoomed.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  int labels = 0;
  for (size_t at = 0; at < tt.out.size();) {
    size_t end = tt.out.find_first_of(" \n", at);
    if (end == std::string::npos) end = tt.out.size();
    std::string word = tt.out.substr(at, end - at);
    at = end + 1;
    char *stop;
    double val = strtod(word.c_str(), &stop);
    if (word.empty() || *stop) continue;
    labels++;
    bool in_x = val >= v[0] - 1e-9 && val <= v[1] + 1e-9;
    bool in_y = val >= v[2] - 1e-9 && val <= v[3] + 1e-9;
    EXPECT_TRUE(in_x || in_y) << word << " lies outside the zoomed view";
  }
  EXPECT_GE(labels, 6) << tt.out;

  // The wheel: the point under the pointer stays there, the view narrows.
  double c[2], c2[2];
  ASSERT_NO_FATAL_FAILURE(data_at(400, 250, c));
  double before[4] = {v[0], v[1], v[2], v[3]};
  Act("scroll 400 250 up 2\n");
  ASSERT_NO_FATAL_FAILURE(moved_from(before, v));
  ASSERT_NO_FATAL_FAILURE(data_at(400, 250, c2));
  EXPECT_NEAR(c2[0], c[0], px * (before[1] - before[0]) / 10);
  EXPECT_NEAR(c2[1], c[1], py * (before[3] - before[2]));
  EXPECT_LT(v[1] - v[0], 0.9 * (before[1] - before[0]));

  // A middle drag: the data point pressed on follows the pointer.
  double p[2], q[2];
  ASSERT_NO_FATAL_FAILURE(data_at(360, 220, p));
  for (int i = 0; i < 4; i++) before[i] = v[i];
  Act("drag 360 220 440 280 middle\n");
  ASSERT_NO_FATAL_FAILURE(moved_from(before, v));
  ASSERT_NO_FATAL_FAILURE(data_at(440, 280, q));
  EXPECT_NEAR(q[0], p[0], px * (v[1] - v[0]) / 10);
  EXPECT_NEAR(q[1], p[1], py * (v[3] - v[2]));

  // Home: the client's limits exactly.
  for (int i = 0; i < 4; i++) before[i] = v[i];
  Act("key home\n");
  ASSERT_NO_FATAL_FAILURE(moved_from(before, v));
  for (int i = 0; i < 4; i++) EXPECT_EQ(v[i], lim[i]) << i;
}

// An image many buffers long, through pv5c_ax_image: it arrives whole (the
// saved PDF holds it as one image of its samples, unsmoothed cells, and the
// colour bar's labels read in the samples' range); a bad colour count
// comes back as -1 with the server's reason.
TEST_F(AxesCursor, ImageInPiecesSavedAsAnImage) {
  Start();
  Window1();
  int32_t a = -9, ser = -9, r = -9;
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK) << pv5c_error(h);
  const int iw = 100, ih = 80;
  std::vector<float> z(size_t(iw * ih));
  for (int i = 0; i < iw * ih; i++) z[size_t(i)] = float(i);
  const double ext[4] = {0, 99, 0, 79};
  float rgb[3 * 16];
  ASSERT_EQ(pv5c_cmap("viridis", 16, rgb), PV5C_OK);
  ASSERT_EQ(pv5c_ax_image(h, 1, a, iw, ih, z.data(), ext, 16, rgb, NAN, NAN, 1, &ser, &r), PV5C_OK)
      << pv5c_error(h);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  EXPECT_EQ(ser, 0);
  ASSERT_EQ(pv5c_ax_image(h, 1, a, 2, 2, z.data(), ext, 1, rgb, NAN, NAN, 0, &ser, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ser, -1);
  EXPECT_NE(std::string(pv5c_reason(h)).find("ncolors 1"), std::string::npos) << pv5c_reason(h);
  std::string pdf = dir + "/image.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  RunResult li = run_program({"/usr/bin/pdfimages", "-list", pdf});
  ASSERT_EQ(li.exit_code, 0) << li.err;
  EXPECT_NE(li.out.find("   100    80  "), std::string::npos) << li.out;
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  EXPECT_NE(tt.out.find("6000"), std::string::npos) << tt.out;
}

// Filled bands with a colour bar through pv5c_ax_contour: the bar's bit
// beside the bands' is taken, and its labels read over the levels' range in
// a saved PDF; the bit alone (lines) comes back -1 with the server's reason.
TEST_F(AxesCursor, ContourBandsWithAColourBarThroughTheLibrary) {
  Start();
  Window1();
  int32_t a = -9, ser = -9, r = -9;
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK) << pv5c_error(h);
  const float z[4] = {0, 300, 600, 990};
  const double ext[4] = {0, 1, 0, 1}, levels[3] = {0, 250, 1000};
  float rgb[3 * 16];
  ASSERT_EQ(pv5c_cmap("plasma", 16, rgb), PV5C_OK);
  ASSERT_EQ(pv5c_ax_contour(h, 1, a, 2, 2, z, ext, PV5C_CONTOUR_COLORBAR, 1, levels, 0, 16, rgb, 0,
                            1, &ser, &r),
            PV5C_OK);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ser, -1);
  EXPECT_NE(std::string(pv5c_reason(h)).find("filled 2"), std::string::npos) << pv5c_reason(h);
  ASSERT_EQ(pv5c_ax_contour(h, 1, a, 2, 2, z, ext, PV5C_CONTOUR_BANDS | PV5C_CONTOUR_COLORBAR, 3,
                            levels, 0, 16, rgb, 0, 1, &ser, &r),
            PV5C_OK)
      << pv5c_error(h);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  EXPECT_EQ(ser, 0);
  std::string pdf = dir + "/bands.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << pv5c_reason(h);
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  EXPECT_NE(tt.out.find("1000"), std::string::npos) << tt.out;
}

}  // namespace
