// Shared by the server-logic unit tests: a headless display 1000 x 800, a
// fresh window table and drawing state for every test, records (from the test
// toolkit) run through the dispatcher, and pixels read back from a window's
// backing store.
#ifndef PV5_TESTS_LOGIC_FIXTURE_H
#define PV5_TESTS_LOGIC_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/image.h"
#include "common/records.h"
#include "plot_scale.h"
#include "pv5.h"
#include "server.h"

namespace pv5test {

constexpr int kDisplayW = 1000, kDisplayH = 800;

inline void open_display() {
  static bool opened = false;
  if (opened) return;
  plat_options opt{};
  opt.backend = PLAT_HEADLESS;
  opt.display_w = kDisplayW;
  opt.display_h = kDisplayH;
  char err[256] = "";
  ASSERT_EQ(plat_open(&opt, err, sizeof err), 0) << err;
  opened = true;
}

// Start-up state, through the server's own start-up path: every slot empty
// but the hidden window 0, line state zero, no colour tables, no raster in
// progress, no cursor, accounting sums zero.
inline void reset_server() {
  open_display();
  logic_init();
}

// Runs a record in a heap block of exactly size bytes (the record's own size
// by default), so that the sanitizer build catches any byte read or written
// past it.  out receives the block afterwards.
inline int32_t run(const Rec &r, size_t size = 0, std::vector<unsigned char> *out = nullptr) {
  if (size == 0) size = r.size();
  unsigned char *buf = static_cast<unsigned char *>(malloc(size));
  memset(buf, 0, size);
  memcpy(buf, r.b.data(), r.size() < size ? r.size() : size);
  int32_t reply = dispatch(buf, size);
  if (out) out->assign(buf, buf + size);
  free(buf);
  return reply;
}

inline float slot(const std::vector<unsigned char> &b, size_t off) {
  float v;
  memcpy(&v, b.data() + off, 4);
  return v;
}

// 0xRRGGBB of device pixel (x, y) of window k's backing store, y counted up
// from the content's bottom row.
inline uint32_t pixel(int k, int x, int y) {
  cairo_surface_t *s = cairo_get_target(window_context(k));
  return surface_rgb(s, x, cairo_image_surface_get_height(s) - 1 - y);
}

// A digest of every occupied window's pixels, to show nothing was drawn.
inline uint64_t picture_digest() {
  uint64_t h = 0;
  for (int k = 0; k < PV5_NWIN; k++)
    if (window_at(k)) h = h * 31 + surface_digest(cairo_get_target(window_context(k)));
  return h;
}

class Logic : public ::testing::Test {
 protected:
  void SetUp() override { reset_server(); }
};

}  // namespace pv5test

#endif  // PV5_TESTS_LOGIC_FIXTURE_H
