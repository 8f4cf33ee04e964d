// How the server's axes look, end to end on a headless pv5: curves' dashes
// read from the window's pixels in a half-screen window, and tick labels
// read back from a saved PDF by poppler (pdftotext).
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/image.h"
#include "cursor_fixture.h"
#include "pv5axes.h"

namespace {

using cursortest::HeadlessServer;

int ink(uint32_t p) { return 765 - int((p >> 16) & 255) - int((p >> 8) & 255) - int(p & 255); }

// The pieces of ink along row y between x0 and x1, as lengths and gaps in
// pixels measured by coverage (a half-covered pixel counts a half), the
// first and last piece left out as the window's edges may cut them.
struct Pieces {
  std::vector<double> on, off;
};
Pieces pieces_of(const Image &img, int y, int x0, int x1) {
  int full = 0;
  for (int x = x0; x < x1; x++) full = std::max(full, ink(img.at(x, y)));
  std::vector<double> start, len;
  double sum = 0, mom = 0;
  for (int x = x0; x <= x1; x++) {
    int v = x < x1 ? ink(img.at(x, y)) : 0;
    if (v > 20) {
      sum += double(v) / full, mom += double(v) / full * (x + 0.5);
    } else if (sum > 0) {
      double c = mom / sum;
      start.push_back(c - sum / 2), len.push_back(sum);
      sum = mom = 0;
    }
  }
  Pieces p;
  for (size_t i = 1; i + 1 < len.size(); i++) {
    p.on.push_back(len[i]);
    p.off.push_back(start[i + 1] - (start[i] + len[i]));
  }
  return p;
}

class AxesLook : public HeadlessServer {};

// Dotted, dashed and dash-dot curves at the default 1.5 points in a window
// half the screen wide: dashes and gaps at least 3 pixels, dots at least 2
// (a curve 2 pixels wide at 96 dots per inch), dashes well longer than dots.
TEST_F(AxesLook, DashesReadAtHalfScreen) {
  Start(1920, 1080);
  int32_t r = -9, a = -1;
  ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 0.5f, 0.28125f, &r), PV5C_OK);  // 960 x 540
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  const double lim[4] = {0, 1, 0, 4};
  ASSERT_EQ(pv5c_ax_limits(h, 1, a, 0, lim, &r), PV5C_OK);
  const float black[3] = {0, 0, 0};
  const struct {
    const char *what;
    int style;
    double y;
  } lines[] = {{"dots", 5, 1}, {"dashes", 3, 2}, {"dash-dot", 2, 3}};
  for (auto &l : lines) {
    const double x[2] = {0, 1}, y[2] = {l.y, l.y};
    ASSERT_EQ(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, l.style, 1.5f, black, 2, x, y, nullptr, &r),
              PV5C_OK);
    ASSERT_EQ(r, 0);
  }
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  ASSERT_EQ(img.w, 960);
  // The rows of the three curves: the most ink across the middle, away
  // from the frame's top and bottom.
  std::vector<std::pair<int, int>> rows;  // ink, y
  for (int y = 0; y < img.h; y++) {
    int sum = 0;
    for (int x = 300; x < 700; x++) sum += ink(img.at(x, y));
    rows.push_back({sum, y});
  }
  std::vector<int> found;
  std::sort(rows.rbegin(), rows.rend());
  for (auto &rw : rows) {
    if (rw.first < 100 * 255) break;
    bool near = false;
    for (int y : found) near |= abs(y - rw.second) < 20;
    if (!near) found.push_back(rw.second);
  }
  // Two frame edges and three curves; the curves are the middle three.
  ASSERT_EQ(found.size(), 5u);
  std::sort(found.begin(), found.end());
  std::vector<double> median_on;
  for (int k = 0; k < 3; k++) {
    const auto &l = lines[2 - k];  // y down: dash-dot on top
    SCOPED_TRACE(l.what);
    Pieces p = pieces_of(img, found[size_t(k) + 1], 150, 850);
    ASSERT_GE(p.on.size(), 10u);
    double lo_on = *std::min_element(p.on.begin(), p.on.end());
    double lo_off = *std::min_element(p.off.begin(), p.off.end());
    EXPECT_GE(lo_off, 2.9) << "a gap";
    EXPECT_GE(lo_on, 1.8) << "a dot";
    std::vector<double> sorted = p.on;
    std::sort(sorted.begin(), sorted.end());
    median_on.push_back(sorted[sorted.size() / 2]);
    if (l.style != 5) {
      EXPECT_GE(sorted.back(), 6.5) << "a dash";
    }
    if (l.style == 3) {
      EXPECT_GE(lo_on, 6.5) << "every dash";
    }
    if (l.style == 5) {
      EXPECT_LE(sorted.back(), 3.0) << "every dot";
    }
  }
  // Dashes are told from dots at a glance.
  EXPECT_GT(median_on[1], 2.5 * median_on[2]);
}

// Tick labels as a PDF reader finds them: a log axis over 1e-12 .. 1e12 in
// superscript powers of ten, a linear one across zero with minus signs,
// 4 to 10 of each.
TEST_F(AxesLook, TickLabelsReadBackFromAPdf) {
  Start(1920, 1080);
  int32_t r = -9, a = -1;
  ASSERT_EQ(pv5c_cr(h, 1, 0, 0, 0.5f, 0.28125f, &r), PV5C_OK);
  ASSERT_EQ(pv5c_ax_grid(h, 1, 1, 1, 0, 0, &a, &r), PV5C_OK);
  const double lim[4] = {-3.7, 12.2, 1e-12, 1e12};
  ASSERT_EQ(pv5c_ax_limits(h, 1, a, PV5C_AX_YLOG, lim, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  std::string pdf = dir + "/ticks.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << s.stderr_text();
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  const std::string &t = tt.out;
  for (const char *l : {"10⁻¹⁰", "10⁻⁵", "10⁰", "10⁵", "10¹⁰", "−2", "0", "2", "4", "12"})
    EXPECT_NE(t.find(l), std::string::npos) << l << " in " << t;
  EXPECT_EQ(t.find('-'), std::string::npos) << t;
  EXPECT_EQ(t.find('e'), std::string::npos) << t;
  // Words: powers of ten ("10" and superscripts) and plain numbers.
  int powers = 0;
  std::vector<double> numbers;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = t.find_first_of(" \n\f", i);
    if (j == std::string::npos) j = t.size();
    std::string w = t.substr(i, j - i);
    i = j + 1;
    if (w.empty()) continue;
    if (w.size() > 2 && w.compare(0, 2, "10") == 0 && (unsigned char)w[2] >= 0x80) {
      powers++;
      continue;
    }
    if (w.compare(0, strlen("−"), "−") == 0) w = "-" + w.substr(strlen("−"));
    char *end;
    double v = strtod(w.c_str(), &end);
    EXPECT_EQ(*end, 0) << "a word that is no label: " << w;
    numbers.push_back(v);
  }
  EXPECT_GE(powers, 4);
  EXPECT_LE(powers, 10);
  EXPECT_LE(numbers.size(), 10u);
  for (size_t k = 2; k < numbers.size(); k++)
    EXPECT_DOUBLE_EQ(numbers[k] - numbers[k - 1], numbers[1] - numbers[0]) << t;
  EXPECT_GE(numbers.size(), 4u) << t;
}

}  // namespace
