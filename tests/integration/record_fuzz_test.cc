// Random records against the real server, from the client's side: every
// opcode (and garbage ones), header fields and counts from plausible to
// hostile, floats from tidy fractions to NaN, infinities and 1e30, record
// lengths from nothing to the whole buffer, in buffers from 8 bytes to
// 1 MiB.  The server must answer every record with 0, -1 or 1 and still be
// there to stop cleanly at the end; in the sanitized build any bad access
// ends it at once, which fails the run too.  A fixed seed per buffer size
// keeps a failure reproducible.  (The in-process libFuzzer target in
// tests/fuzz explores the dispatcher far more deeply; this one checks the
// whole path through the endpoint and the semaphore.)
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/records.h"

namespace {

struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  int pick(int n) { return int(rng() % unsigned(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  int16_t count(int plausible) {
    switch (pick(10)) {
      case 0:
        return int16_t(-1 - pick(40000));  // negative
      case 1:
        return int16_t(rng());  // anything
      default:
        return int16_t(pick(plausible + 1));
    }
  }
  int16_t wnum() { return chance(85) ? int16_t(pick(5)) : int16_t(rng()); }
  float number() {
    static const float odd[] = {NAN,    INFINITY, -INFINITY, 1e30f, -1e30f,
                                640.0f, 0.0f,     -0.0f,     1e-30f};
    if (chance(10)) return odd[pick(int(sizeof odd / sizeof odd[0]))];
    return std::uniform_real_distribution<float>(-0.2f, 1.2f)(rng);
  }
};

// One record in b (b.size() is the buffer size), built with the test
// encoder over random bytes and cut where the buffer ends; answers its
// length.
size_t make_record(Gen &g, std::vector<unsigned char> &b) {
  static const char *ops[] = {"cr", "de", "st", "er", "fl", "dr", "fi", "rh",
                              "rd", "cc", "ct", "gd", "gr", "ru", "xx", "c\0"};
  size_t cap = b.size();
  // Random bytes everywhere first: whatever the fields below leave alone.
  size_t fill = cap < 8192 ? cap : 8192;
  for (size_t i = 0; i < fill; i++) b[i] = (unsigned char)g.rng();
  if (cap < 8) return cap;
  const char *op = ops[g.pick(16)];
  int16_t wnum = g.wnum(), npts = g.count(4);
  Rec r(op, wnum, npts);
  auto room = [&] { return r.size() < cap; };
  std::string o = r.op();
  if (o == "cr") {
    for (int i = 0; i < 4; i++) r.f32(g.number());
  } else if (o == "st") {
    int16_t n = g.count(8);
    int16_t lstyle = int16_t(g.pick(9) - 1), lwidth = int16_t(g.pick(6) - 1),
            lfcolor = int16_t(g.pick(12) - 2);
    r.s16(lstyle).s16(lwidth).s16(lfcolor).s16(n);
    for (int i = 0; n > 0 && i < 3 * n && room(); i++) r.f32(g.number());
  } else if (o == "dr" || o == "fi") {
    int16_t groups = g.count(3);
    r.put_s16(6, groups);
    for (int k = 0; k < groups && k < 8 && room(); k++) {
      // Negative or plausible; a huge polyline only makes cairo busy.
      int16_t n = g.count(40);
      if (n > 4000) n = 4000;
      if (o == "dr") {
        int16_t width = int16_t(g.pick(6)), style = int16_t(g.pick(8)),
                color = int16_t(g.pick(6) - 1);
        r.s16(n).s16(width).s16(style).s16(color);
      } else {
        r.s16(int16_t(g.pick(6) - 1)).s16(n);
      }
      for (int i = 0; n > 0 && i < 2 * n && room(); i++) r.f32(g.number());
    }
  } else if (o == "rh") {
    r.s32(g.pick(4));
    r.s32(g.chance(90) ? 1 + g.pick(16) : int32_t(g.rng()));
    r.s32(g.chance(90) ? 1 + g.pick(16) : int32_t(g.rng()));
    for (int i = 0; i < 8; i++) r.f32(g.number());
    int32_t nctab = g.chance(90) ? 1 + g.pick(8) : int32_t(g.rng());
    r.s32(nctab);
    for (int i = 0; nctab > 0 && i < 4 * int64_t(nctab) && i < 1024 && room(); i++)
      r.f32(g.number());
  } else if (o == "rd") {
    int16_t n = g.count(64);
    r.put_s16(6, n);
    for (int i = 0; i < n && room(); i++) r.f32(g.number());
  } else if (o == "cc" || o == "ct") {
    r.s32(g.pick(4)).f32(g.number()).f32(g.number());
  }
  size_t len = r.size() < cap ? r.size() : cap;
  memcpy(b.data(), r.data(), len);
  // Now and then a length that cuts the record short or runs on.
  if (g.chance(10)) len = size_t(g.pick(int(len < cap ? len + 1 : cap)));
  if (g.chance(5)) len = cap < 65536 ? cap : 65536;
  return len;
}

TEST(RecordFuzz, EveryReplyIsZeroMinusOneOrOne) {
  const long sizes[] = {8, 24, 4152, 65536, 1 << 20};
  const int kRecords = 2500;
  for (long size : sizes) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    Server srv;
    pv5c_options o = headless_options();
    o.size = size < 16 ? 16 : size;  // the library's least; the records use size
    ASSERT_EQ(srv.start(o), PV5C_OK) << pv5c_error(srv.h);
    Gen g{unsigned(size)};
    std::vector<unsigned char> rec(size_t(o.size));
    rec.resize(size_t(size));
    int answered[3] = {0, 0, 0};
    for (int i = 0; i < kRecords; i++) {
      size_t len = make_record(g, rec);
      int32_t reply = 99;
      int rc = pv5c_raw(srv.h, rec.data(), len, &reply);
      ASSERT_EQ(rc, PV5C_OK) << "record " << i << ": " << pv5c_error(srv.h) << "\n"
                             << srv.stderr_text().substr(0, 4000);
      ASSERT_TRUE(reply == 0 || reply == -1 || reply == 1)
          << "record " << i << " answered " << reply;
      answered[reply + 1]++;
    }
    // Both common answers came up: the records reached the operations.
    EXPECT_GT(answered[0], 0);
    EXPECT_GT(answered[1], 0);
    pv5c_stopinfo info;
    EXPECT_EQ(pv5c_stop(srv.h, &info), PV5C_OK) << pv5c_error(srv.h);
    EXPECT_EQ(info.exit_code, 0);
  }
}

}  // namespace
