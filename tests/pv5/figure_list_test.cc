// The display lists of the figure module, driven through the dispatcher:
// what they hold and count, the budget and who forgets, and the new records
// in buffers of exactly their size.
#include <array>
#include <string>
#include <vector>

#include "figure/figure.h"
#include "logic_fixture.h"

namespace {

using namespace pv5test;

class FigureList : public Logic {
 protected:
  void TearDown() override { fig_configure(kFigKeepDefaultMiB << 20, nullptr); }
};

Group line(int n, int16_t width = 1) {
  Group g{width, 1, 0, {}, {}};
  for (int i = 0; i < n; i++) {
    g.x.push_back(float(i % 100) / 100);
    g.y.push_back(0.1f + float(i % 3) / 10);
  }
  return g;
}

// Points are held once each (two floats), erase and destroy give them back,
// and groups of fewer than two points are not kept.
TEST_F(FigureList, HoldsWhatWasDrawnUntilErase) {
  ASSERT_EQ(run(cr(1, 0.1f, 0.1f, 0.5f, 0.4f)), 0);
  EXPECT_EQ(fig_bytes(), 0u);
  ASSERT_EQ(run(dr({line(1000), line(1)})), 0);
  size_t one = fig_bytes();
  EXPECT_GE(one, 1000 * 8u);
  EXPECT_LT(one, 64 * 1024u);  // a small first block, not megabytes
  ASSERT_EQ(run(dr({line(1000)})), 0);
  EXPECT_GE(fig_bytes(), 2000 * 8u);
  ASSERT_EQ(run(Rec("er", 1)), 0);
  EXPECT_EQ(fig_bytes(), 0u);
  ASSERT_EQ(run(dr({line(500)})), 0);
  ASSERT_EQ(run(tx_rec(0.1f, 0.1f, 0, 0.05f, 0, 0, "kept")), 0);
  EXPECT_GT(fig_bytes(), 0u);
  ASSERT_EQ(run(Rec("de", 1)), 0);
  EXPECT_EQ(fig_bytes(), 0u);
}

// Past the budget the window whose drawing passes it forgets (once), the
// others keep theirs, and an erase makes it remember again.
TEST_F(FigureList, TheWindowThatPassesTheBudgetForgets) {
  fig_configure(256 * 1024, nullptr);
  ASSERT_EQ(run(cr(1, 0.1f, 0.1f, 0.5f, 0.4f)), 0);
  ASSERT_EQ(run(dr({line(2000)})), 0);
  ASSERT_EQ(run(cr(2, 0.1f, 0.5f, 0.9f, 0.4f)), 0);
  for (int i = 0; i < 40; i++) ASSERT_EQ(run(dr({line(2000)})), 0);
  EXPECT_TRUE(fig_remembers(1));
  EXPECT_FALSE(fig_remembers(2));
  EXPECT_LE(fig_bytes(), fig_keep_bytes());
  ASSERT_EQ(run(Rec("er", 2)), 0);
  EXPECT_TRUE(fig_remembers(2));
  ASSERT_EQ(run(dr({line(100)})), 0);
  EXPECT_TRUE(fig_remembers(2));
}

// A raster's samples go over to the list; a header alone keeps nothing.
TEST_F(FigureList, RasterSamplesAreKept) {
  ASSERT_EQ(run(cr(1, 0.1f, 0.1f, 0.5f, 0.4f)), 0);
  const float rect[4] = {0.1f, 0.1f, 0.3f, 0.3f};
  ASSERT_EQ(run(rh(1, 100, 50, rect, rect, {0, 0, 0, 0, 1, 1, 1, 1})), 0);
  EXPECT_EQ(fig_bytes(), 0u);
  std::vector<float> z(5000, 0.5f);
  ASSERT_EQ(run(rd(1, z.data(), 5000)), 0);
  EXPECT_GE(fig_bytes(), 5000 * 4u);
}

// The new records in buffers of exactly their size: "tm" needs room for
// its three slots, the texts their 0 byte; a text is at most 64 KiB.
TEST_F(FigureList, RecordsInExactBuffers) {
  ASSERT_EQ(run(cr(1, 0.1f, 0.1f, 0.5f, 0.4f)), 0);
  EXPECT_EQ(run(tm_rec(0.05f, "ab")), -1);  // 15 bytes: no room for slot 3
  std::vector<unsigned char> out;
  EXPECT_EQ(run(tm_rec(0.05f, "abc")), 0);
  EXPECT_EQ(run(tm_rec(0.05f, "abcdefgh"), 0, &out), 0);
  EXPECT_GT(slot(out, 4), 0.1f);
  EXPECT_EQ(run(tx_rec(0.1f, 0.1f, 0, 0.05f, 0, 0, "x")), 0);
  Rec cut = tx_rec(0.1f, 0.1f, 0, 0.05f, 0, 0, "xyz");
  EXPECT_EQ(run(cut, cut.size() - 1), -1);  // the 0 byte cut off
  EXPECT_EQ(run(tx_rec(0.1f, 0.1f, 0, 0.05f, 0, 0, std::string(65536, 'a'))), 0);
  EXPECT_EQ(run(tx_rec(0.1f, 0.1f, 0, 0.05f, 0, 0, std::string(65537, 'a'))), -1);
  Rec path = sv_rec(1, 1, "/nonexistent-folder/f.png");
  EXPECT_EQ(run(path, path.size() - 1), -1);
  EXPECT_EQ(run(path), -1);
}

}  // namespace

// Measures are kept by text: with more texts than the table has slots (so
// that texts share slots and push each other out), each text measures as
// itself (a longer run of x's is wider, whatever was measured between) and
// the same when asked again in another order; texts too long to keep and
// math text too.
TEST(TextMeasure, EachTextAsItselfWhateverCameBetween) {
  std::vector<std::string> texts;
  for (int f = 0; f < 40; f++)
    for (int n = 0; n < 45; n++)
      texts.push_back("label " + std::string(size_t(n), 'x') + std::to_string(f) +
                      (f % 4 == 3 ? "$^{2}$" : ""));
  std::vector<std::array<float, 3>> first;
  for (const std::string &t : texts) {
    std::array<float, 3> m;
    fig_text_measure(12.0f, t.c_str(), &m[0], &m[1], &m[2]);
    first.push_back(m);
  }
  for (size_t i = 1; i < texts.size(); i++)
    if (i % 45) {
      EXPECT_GT(first[i][0], first[i - 1][0]) << texts[i] << " after " << texts[i - 1];
    }
  for (size_t i = texts.size(); i-- > 0;) {
    std::array<float, 3> m;
    fig_text_measure(12.0f, texts[i].c_str(), &m[0], &m[1], &m[2]);
    EXPECT_EQ(m, first[i]) << texts[i];
  }
  // The size scales the kept extents.
  float w1, w2;
  fig_text_measure(1.0f, "0.25", &w1, nullptr, nullptr);
  fig_text_measure(3.0f, "0.25", &w2, nullptr, nullptr);
  EXPECT_FLOAT_EQ(w2, 3 * w1);
}
