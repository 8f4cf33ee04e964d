// A private X server for tests: one Xvfb per test program, started on first
// use and ended when the program exits.
#ifndef PV5_TEST_XVFB_H
#define PV5_TEST_XVFB_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

// True when the Xvfb program is installed.
bool xvfb_available();
// The X tests' prerequisites that are not installed (Xvfb, xdotool), in
// words, or "" when all are.  One policy everywhere: a test that lacks one
// is skipped with one message (PV5_SKIP_WITHOUT_X11); an Xvfb that is
// installed but does not start fails the test.
std::string x11_missing();
#define PV5_SKIP_WITHOUT_X11()                                                       \
  do {                                                                               \
    std::string pv5_missing_ = x11_missing();                                        \
    if (!pv5_missing_.empty()) GTEST_SKIP() << "X11 test skipped: " << pv5_missing_; \
  } while (0)
// The display name (":N") of the running Xvfb, starting it on first call
// with a 1280x1024x24 screen.  Empty, with the reason in *err, when it could
// not be started.  The server is ready when this returns: Xvfb writes its
// display number to -displayfd only once it accepts connections.
std::string xvfb_display(std::string *err);
// Starts another Xvfb, of the caller's own (a test that ends it), as above:
// answers its pid and sets *display, or -1 with the reason in *err.
pid_t xvfb_start(std::string *display, std::string *err);
// Sets DISPLAY to the Xvfb's display, so that child processes use it.
// Answers false (with *err) when there is none.
bool xvfb_export_display(std::string *err);

#endif
