// A drawing context in an error state (cairo keeps an error for good) is
// never drawn into: each drawing command says so in a "pv5:" line, answers
// as usual, and leaks nothing (the sanitized run checks for leaks; a raster
// used to leave a pattern behind on every image into such a context).
#include "logic_fixture.h"

namespace {

using namespace pv5test;

class BrokenContext : public Logic {};

TEST_F(BrokenContext, NothingIsDrawnIntoIt) {
  ASSERT_EQ(run(cr(1, 0.1f, 0.1f, 0.3f, 0.3f)), 0);
  cairo_scale(window_context(1), 0, 0);  // a singular matrix: the context is in error for good
  ASSERT_NE(cairo_status(window_context(1)), CAIRO_STATUS_SUCCESS);
  uint64_t before = picture_digest();

  Rec rh("rh", 1);
  rh.s32(0).s32(2).s32(2).floats({0, 0, 0.1f, 0.1f, 0, 0, 0.1f, 0.1f}).s32(1).floats({0, 1, 0, 0});
  Rec rd("rd", 1, 4);
  rd.floats({0, 1, 2, 3});
  plat_diag_end();  // no earlier line to fold these into
  testing::internal::CaptureStderr();
  Group stroke{1, 1, 0, {0.1f, 0.9f}, {0.1f, 0.9f}};
  Group tri{0, 0, 0, {0.1f, 0.9f, 0.5f}, {0.1f, 0.1f, 0.9f}};
  EXPECT_EQ(run(dr({stroke})), 0);
  EXPECT_EQ(run(fi({tri})), 0);
  EXPECT_EQ(run(rh), 0);
  EXPECT_EQ(run(rd), 0);
  EXPECT_EQ(run(Rec("er", 1)), 0);
  plat_diag_end();
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(picture_digest(), before);
  const std::string line = "pv5:Window 1 cannot be drawn into: invalid matrix (not invertible)\n";
  size_t n = 0;
  for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) n++;
  // dr, fi, the completed raster, er: the same line four times at once is
  // three lines and the count of the fourth.
  EXPECT_EQ(n, 3u) << err;
  EXPECT_NE(err.find(line + "pv5: last message repeated 1 times\n"), std::string::npos) << err;
}

}  // namespace
