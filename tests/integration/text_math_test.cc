// Math in text end to end on a headless pv5: "$\alpha^{2}_{i}$" drawn by
// "tx" has a 2 smaller than and raised above the same 2 set plainly, an i
// smaller and lowered, read from the window's pixels; a saved PDF's text
// (pdftotext) has the α.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/image.h"
#include "cursor_fixture.h"

namespace {

using cursortest::HeadlessServer;

struct Glyph {
  int x0, x1, y0, y1;  // inked columns and rows, y down
};

// The inked runs of columns of row band [y0, y1) of img, left to right,
// each with its inked rows.
std::vector<Glyph> glyphs(const Image &img, int y0, int y1) {
  std::vector<Glyph> out;
  bool in = false;
  for (int x = 0; x <= img.w; x++) {
    int top = -1, bottom = -1;
    for (int y = y0; x < img.w && y < y1; y++) {
      uint32_t p = img.at(x, y);
      int ink = 765 - int((p >> 16) & 255) - int((p >> 8) & 255) - int(p & 255);
      if (ink > 200) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top >= 0) {
      if (!in) out.push_back({x, x, top, bottom}), in = true;
      Glyph &g = out.back();
      g.x1 = x, g.y0 = std::min(g.y0, top), g.y1 = std::max(g.y1, bottom);
    } else {
      in = false;
    }
  }
  return out;
}

class MathText : public HeadlessServer {};

TEST_F(MathText, ScriptsAreSmallerAndShifted) {
  Start(1000, 800);
  int32_t r = -9;
  // Window 1: 600 x 300 pixels; the plain line above, the scripted below.
  ASSERT_EQ(pv5c_cr(h, 1, 0.05f, 0, 0.6f, 0.35f, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  const float em = 0.12f;  // plot units: 72 pixels
  ASSERT_EQ(pv5c_tx(h, 0.1f, 0.35f, 0, em, 0, 0, "$\\alpha$ 2 i", &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_tx(h, 0.1f, 0.1f, 0, em, 0, 0, "$\\alpha^{2}_{i}$", &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  ASSERT_EQ(pv5c_fl(h, &r), PV5C_OK);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  ASSERT_EQ(img.w, 600);
  // Baselines at y 300 - 0.35 * 600 = 90 and 300 - 0.1 * 600 = 240.
  std::vector<Glyph> plain = glyphs(img, 0, 150), script = glyphs(img, 150, 300);
  ASSERT_EQ(plain.size(), 3u) << "α, 2 and i set plainly";
  ASSERT_EQ(script.size(), 3u) << "α, 2 and i with scripts";
  const double px = em * 600;  // the font size in pixels
  const Glyph &a = script[0], &two = script[1], &i = script[2];
  const Glyph &a0 = plain[0], &two0 = plain[1], &i0 = plain[2];
  // α alike in both; each script 0.7 of its plain glyph's height.
  EXPECT_NEAR(a.y1 - a.y0, a0.y1 - a0.y0, 1);
  EXPECT_NEAR(double(two.y1 - two.y0 + 1) / (two0.y1 - two0.y0 + 1), 0.7, 0.08);
  EXPECT_NEAR(double(i.y1 - i.y0 + 1) / (i0.y1 - i0.y0 + 1), 0.7, 0.08);
  // Baselines: α's and the plain glyphs' bottom rows sit 150 pixels apart;
  // the 2 sits a third of an em up, the i a sixth of an em down.
  int shift = a.y1 - a0.y1;
  EXPECT_EQ(shift, 150);
  EXPECT_NEAR(two0.y1 + shift - two.y1, 0.36 * px, 3) << "the 2 is raised";
  EXPECT_NEAR(i.y1 - (i0.y1 + shift), 0.18 * px, 3) << "the i is lowered";
  EXPECT_LT(two.y1, a.y1 - 0.2 * px);
  EXPECT_GT(i.y1, a.y1 + 0.1 * px);
}

TEST_F(MathText, PdfTextHasTheLetters) {
  Start(1000, 800);
  int32_t r = -9;
  ASSERT_EQ(pv5c_cr(h, 1, 0.05f, 0, 0.6f, 0.35f, &r), PV5C_OK);
  ASSERT_EQ(pv5c_tx(h, 0.1f, 0.2f, 0, 0.08f, 0, 0, "$\\alpha^{2}_{i}$ and $\\Omega$ <b>&", &r),
            PV5C_OK);
  ASSERT_EQ(r, 0);
  std::string pdf = dir + "/math.pdf";
  ASSERT_EQ(pv5c_sv(h, 1, 1, pdf.c_str(), &r), PV5C_OK);
  ASSERT_EQ(r, 0) << s.stderr_text();
  RunResult tt = run_program({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(tt.exit_code, 0) << tt.err;
  EXPECT_NE(tt.out.find("α"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("Ω"), std::string::npos) << tt.out;
  EXPECT_NE(tt.out.find("<b>&"), std::string::npos) << tt.out;  // as written, not markup
  EXPECT_EQ(tt.out.find("alpha"), std::string::npos) << tt.out;
}

}  // namespace
