// The X server going away under pv5: an Xvfb of the test's own is killed
// while pv5 shows a window, once with pv5 idle and once while the client
// waits on a cursor.  pv5 says so in one line, removes its names and exits
// with status 1; the waiting client gets an error at once that names the
// lost display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/harness.h"
#include "common/xvfb.h"

namespace {

int count_pv5_lines(const std::string &text) {
  int n = 0;
  for (size_t at = 0; (at = text.find("pv5:", at)) != std::string::npos; at++) n++;
  return n;
}

TEST(LostDisplay, Pv5EndsAndTheClientIsToldWhy) {
  PV5_SKIP_WITHOUT_X11();
  for (bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "during a cursor" : "idle");
    std::string display, err;
    pid_t xvfb = xvfb_start(&display, &err);
    ASSERT_GT(xvfb, 0) << err;
    setenv("DISPLAY", display.c_str(), 1);
    Server srv;
    pv5c_options o;
    pv5c_options_init(&o);
    o.server = PV5_BIN;
    o.snapshot_dir = srv.dir.path.c_str();
    ASSERT_EQ(srv.start(o), PV5C_OK) << pv5c_error(srv.h);
    std::string name = pv5c_name(srv.h);
    int pid = pv5c_pid(srv.h);
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(srv.h, 1, 0.1f, 0.1f, 0.4f, 0.3f, &r), PV5C_OK);
    ASSERT_EQ(pv5c_fl(srv.h, &r), PV5C_OK);
    if (cursor) {  // up once the plot and then the cross hair are shown
      ASSERT_EQ(pv5c_cc_send(srv.h, 0, 0, 0), PV5C_OK);
      ASSERT_TRUE(srv.wait_log("flush 1", 3)) << srv.events_log();
    }
    ASSERT_EQ(kill(xvfb, SIGKILL), 0);
    waitpid(xvfb, nullptr, 0);

    std::string why =
        "Lost the X display " + display + ": the X server ended or closed the connection";
    if (cursor) {
      float x, y;
      int32_t ch;
      ASSERT_EQ(pv5c_cc_wait(srv.h, kWaitMs, &x, &y, &ch, &r), PV5C_EDIED);
      EXPECT_EQ(std::string(pv5c_error(srv.h)),
                "pv5 ended (exit status 1: " + why + ") while a command was pending");
    }
    ASSERT_TRUE(wait_exited(pid));
    EXPECT_FALSE(sem_exists(name));
    EXPECT_FALSE(shm_exists(name));
    std::string text = srv.stderr_text();
    EXPECT_EQ(text, "pv5:" + why + "\n");
    EXPECT_EQ(count_pv5_lines(text), 1);
    pv5c_stopinfo info;
    EXPECT_EQ(pv5c_stop(srv.h, &info), PV5C_EDIED);
    EXPECT_EQ(info.exit_code, 1);
    EXPECT_EQ(info.sem_left + info.shm_left, 0);
    EXPECT_EQ(std::string(pv5c_error(srv.h)), "pv5 ended with exit status 1: " + why);
  }
}

// pv5ctl waiting on a cursor: its error line names the lost display, and
// it exits 1 at once.
TEST(LostDisplay, Pv5ctlWaitingOnACursorSaysWhy) {
  PV5_SKIP_WITHOUT_X11();
  std::string display, err;
  pid_t xvfb = xvfb_start(&display, &err);
  ASSERT_GT(xvfb, 0) << err;
  setenv("DISPLAY", display.c_str(), 1);
  TempDir d;
  std::string script = d.file("s.pv5"), errfile = d.file("err.txt");
  ASSERT_TRUE(write_file(script, "cr 1 0.1 0.1 0.4 0.3\nfl\ncc 0 0 0\n"));
  int c = spawn_program({PV5CTL_BIN, "--server", PV5_BIN, "--snapshot-dir", d.path, script},
                        {"", "/dev/null", errfile});
  ASSERT_GT(c, 0);
  ASSERT_TRUE(wait_file_lines(d.file("events.log"), "flush 1", 3));
  ASSERT_EQ(kill(xvfb, SIGKILL), 0);
  waitpid(xvfb, nullptr, 0);
  int st = 0;
  ASSERT_TRUE(wait_exited(c, kWaitMs, &st));
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  std::string why =
      "Lost the X display " + display + ": the X server ended or closed the connection";
  std::string text = read_file(errfile);
  EXPECT_NE(text.find("pv5:" + why + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pv5ctl:"), std::string::npos) << text;
  EXPECT_NE(text.find("exit status 1: " + why), std::string::npos) << text;
}

}  // namespace
