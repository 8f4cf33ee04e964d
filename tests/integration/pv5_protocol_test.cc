// The real pv5, headless, through the client library: the handshake, the
// replies and result slots, the protocol-error line, processor-time
// accounting, stopping, bounds mends, and messages of other ids.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/harness.h"
#include "common/records.h"

namespace {

size_t count_lines_starting(const std::string &text, const std::string &prefix) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    size_t e = text.find('\n', i);
    if (text.compare(i, prefix.size(), prefix) == 0) n++;
    if (e == std::string::npos) break;
    i = e + 1;
  }
  return n;
}

TEST(Protocol, DisplaySizeAndRatios) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  float w = 0, ratio = 0;
  int32_t r = 99;
  ASSERT_EQ(pv5c_gd(s.h, &w, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 1280.0f);
  EXPECT_EQ(ratio, 0.8f);

  // A failed "gr" leaves the record's own wnum and npts bytes in slot 1.
  ASSERT_EQ(pv5c_gr(s.h, 7, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  Rec hdr("gr", 7, 0);
  EXPECT_EQ(memcmp(static_cast<char *>(pv5c_buffer(s.h)) + PV5_SLOT1_OFF, hdr.data() + 4, 4), 0);

  // Window 1 of a 0.4 x 0.3 display-width rectangle: height / width.
  ASSERT_EQ(pv5c_cr(s.h, 1, 0.1f, 0.1f, 0.5f, 0.4f, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_gr(s.h, 1, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_FLOAT_EQ(ratio, 0.75f);
}

TEST(Protocol, DisplaySizeOption) {
  Server s;
  ASSERT_EQ(s.start_headless(1440, 900), PV5C_OK) << pv5c_error(s.h);
  float w = 0, ratio = 0;
  int32_t r = 99;
  ASSERT_EQ(pv5c_gd(s.h, &w, &ratio, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 1440.0f);
  EXPECT_EQ(ratio, 0.625f);
}

struct OpcodeCase {
  Rec rec;
  int32_t reply;
  std::string line;  // the expected protocol-error line, or "" for none
};

TEST(Protocol, OpcodeMatchingAndBotchLine) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  const OpcodeCase cases[] = {
      {cr(2, 0.1f, 0.1f, 0.3f, 0.3f).put(2, "XY", 2), 0, ""},
      {Rec("xx", 3, 7), -1, "pv5:Protocol botch: xx(7878) 3 7\n"},
      {Rec("CR", 1, -2), -1, "pv5:Protocol botch: CR(4352) 1 -2\n"},
      {Rec("c", 0, 0), -1, std::string("pv5:Protocol botch: c") + '\0' + "(630) 0 0\n"},
      {Rec("\x90\x41", 4, 5), -1, "pv5:Protocol botch: \x90\x41(ffffff9041) 4 5\n"},
  };
  for (const OpcodeCase &c : cases) {
    size_t before = s.stderr_text().size();
    int32_t r = 99;
    ASSERT_EQ(pv5c_raw(s.h, c.rec.data(), c.rec.size(), &r), PV5C_OK) << pv5c_error(s.h);
    EXPECT_EQ(r, c.reply) << c.line;
    // The line is written before the post, so it is there now.
    EXPECT_EQ(s.stderr_text().substr(before), c.line);
  }
}

// A client sending the same bad record a thousand times gets a few lines,
// and the rest counted in "last message repeated N times" lines: said before
// the next different line, and when pv5 stops.  Every record is accounted
// for, however fast they come.
TEST(Protocol, RepeatedLinesAreFolded) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  Rec bad("xx", 3, 7), other("yy", 1, 1);
  int32_t r = 0;
  for (int i = 0; i < 1000; i++) ASSERT_EQ(pv5c_raw(s.h, bad.data(), bad.size(), &r), PV5C_OK);
  ASSERT_EQ(pv5c_raw(s.h, other.data(), other.size(), &r), PV5C_OK);
  ASSERT_EQ(pv5c_stop(s.h, nullptr), PV5C_OK) << pv5c_error(s.h);
  std::istringstream in(s.stderr_text());
  const std::string xx = "pv5:Protocol botch: xx(7878) 3 7",
                    yy = "pv5:Protocol botch: yy(7979) 1 1", rep = "pv5: last message repeated ";
  int printed = 0, counted = 0, lines = 0;
  std::string l, prev;
  while (std::getline(in, l)) {
    lines++;
    if (l == xx) {
      printed++;
    } else if (l.compare(0, rep.size(), rep) == 0) {
      EXPECT_EQ(prev, xx);  // right after the lines it counts
      counted += atoi(l.c_str() + rep.size());
      EXPECT_EQ(l.substr(l.size() - 6), " times") << l;
    } else {
      EXPECT_EQ(l, yy);
      EXPECT_TRUE(in.peek() == EOF) << "the different line comes last";
    }
    prev = l;
  }
  EXPECT_EQ(printed + counted, 1000);
  EXPECT_GE(printed, 3);
  EXPECT_LT(lines, 1000);
}

TEST(Protocol, ProcessorTimesGrow) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  float t1, dt1, sys1, t2, dt2, sys2;
  int32_t r;
  ASSERT_EQ(pv5c_ru(s.h, &t1, &dt1, &sys1, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  // The first command takes in everything since start-up.
  EXPECT_GT(sys1, 0.0f);
  EXPECT_GE(t1 * 1.0001f + 1e-6f, dt1 + sys1);

  // Real work between the two: a few thousand antialiased segments.
  std::vector<float> x(2000), y(2000);
  for (size_t i = 0; i < x.size(); i++) {
    x[i] = float(i % 97) / 97.0f;
    y[i] = float(i % 89) / 89.0f * 0.2f;
  }
  pv5c_line l = {int(x.size()), 3, 2, 0, x.data(), y.data()};
  ASSERT_EQ(pv5c_cr(s.h, 1, 0.0f, 0.0f, 0.5f, 0.4f, &r), PV5C_OK);
  for (int i = 0; i < 5; i++) ASSERT_EQ(pv5c_dr(s.h, 1, &l, &r), PV5C_OK);
  // And bare round trips, each received straight after the one before: the
  // reading that ends a command then also starts the next.
  float w, ratio;
  for (int i = 0; i < 2000; i++) ASSERT_EQ(pv5c_gd(s.h, &w, &ratio, &r), PV5C_OK);

  ASSERT_EQ(pv5c_ru(s.h, &t2, &dt2, &sys2, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_GT(dt2, dt1);
  EXPECT_GE(sys2, sys1);
  EXPECT_GE(t2, t1);
  EXPECT_GE(t2 * 1.0001f + 1e-6f, dt2 + sys2);
  // Nothing is lost between the two sums: all the process's time but the
  // part of this "ru" before its report.
  EXPECT_NEAR(dt2 + sys2, t2, 2e-3f + 1e-4f * t2);
}

TEST(Protocol, TermStopsCleanlyWithoutPost) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  std::string name = pv5c_name(s.h);
  pv5c_stopinfo info;
  ASSERT_EQ(pv5c_stop(s.h, &info), PV5C_OK) << pv5c_error(s.h);
  EXPECT_EQ(info.exit_code, 0);
  EXPECT_EQ(info.signal, 0);
  EXPECT_EQ(info.sem_left, 0) << "pv5 should remove the semaphore name";
  EXPECT_EQ(info.shm_left, 0) << "pv5 should remove the shared-memory name";
  EXPECT_EQ(info.posts, 0);
  EXPECT_FALSE(file_exists("/dev/shm" + name));
}

TEST(Protocol, OtherMessageIdsGetNoPost) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  for (int32_t id : {31, 0, -1, 15}) ASSERT_EQ(pv5c_send_id(s.h, id), PV5C_OK);
  float w;
  int32_t r;
  ASSERT_EQ(pv5c_gd(s.h, &w, nullptr, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 1280.0f);
  // Once the server has ended, every post it ever made is on the
  // semaphore: a stray one for the datagrams above would show here.
  pv5c_stopinfo info;
  ASSERT_EQ(pv5c_stop(s.h, &info), PV5C_OK) << pv5c_error(s.h);
  EXPECT_EQ(info.posts, 0);
  EXPECT_EQ(info.exit_code, 0);
}

// Records whose counts run past a 4096-byte buffer: -1, one "pv5:" line, and
// nothing drawn.  The dispatcher's tests hold every bounds case (negative
// counts included) against exact-size blocks; here one record of each
// operation proves that the server checks against its real buffer.
TEST(Protocol, RecordsThatOverrunAreRefused) {
  Server s;
  pv5c_options o = headless_options();
  o.size = 4096;
  std::string snaps = s.snapshot_dir();
  o.snapshot_dir = snaps.c_str();
  ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(s.h);
  int32_t r;
  ASSERT_EQ(pv5c_cr(s.h, 1, 0.0f, 0.0f, 0.5f, 0.25f, &r), PV5C_OK);
  ASSERT_EQ(r, 0);

  // A valid first group (a thick line across the middle), then the bad one.
  const Rec cases[] = {
      dr({{20, 1, 0, {0.0f, 1.0f}, {0.25f, 0.25f}}, {1, 1, 0, {}, {}}}).put_s16(8 + 24, 1000),
      Rec("fi", 0, 1).s16(0).s16(600),
      Rec("rd", 1, 2000),
      Rec("st").s16(1).s16(1).s16(0).s16(300),
  };
  for (const Rec &rec : cases) {
    size_t before = s.stderr_text().size();
    ASSERT_EQ(pv5c_raw(s.h, rec.data(), rec.size(), &r), PV5C_OK) << pv5c_error(s.h);
    EXPECT_EQ(r, -1) << rec.op();
    std::string added = s.stderr_text().substr(before);
    EXPECT_EQ(count_lines_starting(added, "pv5:"), 1u) << added;
  }
  ASSERT_EQ(pv5c_fl(s.h, &r), PV5C_OK);
  ASSERT_EQ(r, 0);
  Image img;
  ASSERT_TRUE(load_png(s.snapshot(1), &img));
  for (int x = 0; x < img.w; x += 7)
    ASSERT_EQ(img.at(x, img.h / 2), 0xffffffu) << "the valid first group was drawn at x " << x;

  // The server still serves.
  float w;
  ASSERT_EQ(pv5c_gd(s.h, &w, nullptr, &r), PV5C_OK);
  EXPECT_EQ(r, 0);
}

// With no valid current window, drawing and flushing answer -1.
TEST(Protocol, DrawingWithoutWindowIsRefused) {
  Server s;
  ASSERT_EQ(s.start_headless(), PV5C_OK) << pv5c_error(s.h);
  float x[2] = {0, 1}, y[2] = {0, 1};
  pv5c_line l = {2, 1, 1, 0, x, y};
  pv5c_poly p = {0, 2, x, y};
  int32_t r;
  ASSERT_EQ(pv5c_de(s.h, 0, &r), PV5C_OK);  // the hidden start-up window
  EXPECT_EQ(r, 0);
  ASSERT_EQ(pv5c_de(s.h, 0, &r), PV5C_OK);
  EXPECT_EQ(r, -1);
  for (int pass = 0; pass < 2; pass++) {
    ASSERT_EQ(pv5c_dr(s.h, 1, &l, &r), PV5C_OK);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(pv5c_fi(s.h, 1, &p, &r), PV5C_OK);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(pv5c_fl(s.h, &r), PV5C_OK);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(pv5c_cr(s.h, 9, 0, 0, 0.2f, 0.2f, &r), PV5C_OK);  // cur becomes 9
    EXPECT_EQ(r, -1);
  }
}

}  // namespace
