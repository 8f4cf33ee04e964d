// A headless pv5 whose user's actions are scripted into its --input FIFO, and
// what it showed read back from its snapshots and events log; the same on
// the Xvfb display, driven by xdotool.  Shared by the cursor and
// window-event tests.
#ifndef PV5_TESTS_CURSOR_FIXTURE_H
#define PV5_TESTS_CURSOR_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/harness.h"
#include "common/xvfb.h"

namespace cursortest {

// A snapshot as seen by the cursor tests: thin black lines read as a dark
// green channel around a pixel.
struct Picture {
  Image img;
  bool load(const std::string &path) { return load_png(path, &img); }
  int w() const { return img.w; }
  int h() const { return img.h; }
  // Darkest green value in the 3 x 3 block around pixel (x, y), y down;
  // 255 outside the picture.
  int darkest(int x, int y) const { return darkest_green(img, x, y); }
  bool dark(int x, int y) const { return darkest(x, y) < 128; }
  bool white(int x, int y) const { return darkest(x, y) > 220; }
};

class HeadlessServer : public ::testing::Test {
 protected:
  Server s;
  pv5c *const h = s.h;
  const std::string dir = s.dir.path;

  // Starts pv5 headless on a display display_w pixels wide.
  void Start(int display_w = 1000, int display_h = 800) {
    ASSERT_EQ(s.start_scripted(display_w, display_h), PV5C_OK) << pv5c_error(h);
  }

  // Window 1 with content from x 200 to 600 and y 100 to 400 (400 x 300)
  // on the 1000-pixel display; it becomes the current window.
  void Window1() {
    int32_t reply = 99;
    ASSERT_EQ(pv5c_cr(h, 1, 0.1f, 0.2f, 0.6f, 0.4f, &reply), PV5C_OK) << pv5c_error(h);
    ASSERT_EQ(reply, 0);
  }

  // The user does what the lines say.
  void Act(const std::string &lines) { ASSERT_TRUE(s.act(lines)); }

  std::string Log() const { return s.events_log(); }
  int LogCount(const std::string &line) const { return s.log_count(line); }
  bool WaitLog(const std::string &line, int n) const { return s.wait_log(line, n); }

  // Acts, then waits for the window's next presented frame and loads it.
  void ActAndSnap(const std::string &lines, int k, Picture *p) {
    std::string flushed = "flush " + std::to_string(k);
    int before = LogCount(flushed);
    Act(lines);
    ASSERT_TRUE(WaitLog(flushed, before + 1)) << Log();
    ASSERT_TRUE(Snap(k, p));
  }

  // Sends "cc" (or "ct" when text) for window k and waits until the cross
  // hair is up: the cursor presents the plot, then the plot with the overlay.
  void CursorUp(bool text, int opts, float ax, float ay, int k = 1) {
    std::string flushed = "flush " + std::to_string(k);
    int before = LogCount(flushed);
    ASSERT_EQ(text ? pv5c_ct_send(h, opts, ax, ay) : pv5c_cc_send(h, opts, ax, ay), PV5C_OK)
        << pv5c_error(h);
    ASSERT_TRUE(WaitLog(flushed, before + 2)) << Log();
  }

  bool Snap(int k, Picture *p) { return p->load(s.snapshot(k)); }
};

// ------------------------------------------------------------ under Xvfb

// Runs a shell command; its exit status.
inline int sh(const std::string &cmd) { return run_shell(cmd).exit_code; }

// pv5 on the Xvfb display, with snapshots and the events log in dir.
// Without Xvfb or xdotool the test is skipped; the X helpers are built here.
class X11Server : public HeadlessServer {
 protected:
  void SetUp() override {
    PV5_SKIP_WITHOUT_X11();
    std::string err;
    ASSERT_TRUE(xvfb_export_display(&err)) << err;
    ASSERT_EQ(access(XSENDCLOSE_BIN, X_OK), 0) << XSENDCLOSE_BIN;
    ASSERT_EQ(access(XGRAB_BIN, X_OK), 0) << XGRAB_BIN;
    pv5c_options o;
    pv5c_options_init(&o);
    o.server = PV5_BIN;
    o.snapshot_dir = dir.c_str();
    ASSERT_EQ(s.start(o), PV5C_OK) << pv5c_error(h);
  }

  // Window 1 at (256, 128), 512 x 384 pixels on the 1280-pixel screen; its
  // X window id for xdotool.
  std::string XWindow1() {
    int32_t reply = -9;
    EXPECT_EQ(pv5c_cr(h, 1, 0.1f, 0.2f, 0.6f, 0.4f, &reply), PV5C_OK) << pv5c_error(h);
    EXPECT_EQ(reply, 0);
    EXPECT_EQ(pv5c_fl(h, &reply), PV5C_OK);
    std::string id = find_x_window("TQV 2 - active");
    EXPECT_FALSE(id.empty());
    return id;
  }

  // Moves the pointer (and so the focus) and waits for the cross hair to
  // follow: one more frame of window k.
  void PointerTo(int gx, int gy, int k = 1) {
    std::string flushed = "flush " + std::to_string(k);
    int before = LogCount(flushed);
    ASSERT_EQ(sh("xdotool mousemove --sync " + std::to_string(gx) + " " + std::to_string(gy)), 0);
    ASSERT_TRUE(WaitLog(flushed, before + 1)) << Log();
  }

  // What the X window shows now, through XGetImage.
  void Grab(const std::string &xid, const std::string &out, Picture *p) {
    ASSERT_EQ(sh(std::string(XGRAB_BIN) + " " + xid + " '" + out + "'"), 0);
    ASSERT_TRUE(p->load(out));
  }
};

}  // namespace cursortest

#endif  // PV5_TESTS_CURSOR_FIXTURE_H
