// The exploring controller end to end, on the headless backend: input
// script lines (drag, scroll, key, pointer) become events, the window's
// handler hands them to explore_event, and a fake of the axes records the
// views it is given.  The fake also stands in for the cursor's state, so
// the test is built from explore.cc and view.cc alone, without the server's
// logic and its axes.
//
// Window 1: content 600 x 400 at (200, 100).  Its axes 0 has the frame
// (60, 30) - (560, 180) in device pixels and limits (0, 10, 0, 3): 50
// pixels a unit both ways.  Axes 1 below it, (60, 230) - (560, 380), is log
// in x over (1, 1e5): 100 pixels a decade; y (0, 3).
#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "axes/axes_view.h"
#include "axes/view.h"
#include "cursor.h"
#include "explore.h"
#include "input_script.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kWix = 1;
constexpr int kLeft = 200, kTop = 100;  // the content's top-left, global pixels

struct FakeAxes {
  double frame[4];
  double lim[4];
  double client[4];  // what home goes back to
  bool xlog, ylog;
};
std::vector<FakeAxes> axes;
int sets, homes;
bool cursor_is_up;

}  // namespace

// The four calls of axes_view.h, over the table above.
int axes_at(int32_t wix, double px, double py) {
  if (wix != kWix) return -1;
  for (size_t a = 0; a < axes.size(); a++) {
    const double *f = axes[a].frame;
    if (px >= f[0] && px <= f[2] && py >= f[1] && py <= f[3]) return int(a);
  }
  return -1;
}

bool axes_geometry(int32_t wix, int a, double frame[4], double lim[4], bool *xlog, bool *ylog) {
  if (wix != kWix || a < 0 || size_t(a) >= axes.size()) return false;
  for (int i = 0; i < 4; i++) {
    frame[i] = axes[size_t(a)].frame[i];
    lim[i] = axes[size_t(a)].lim[i];
  }
  *xlog = axes[size_t(a)].xlog;
  *ylog = axes[size_t(a)].ylog;
  return true;
}

void axes_set_view(int32_t wix, int a, const double lim[4]) {
  ASSERT_EQ(wix, kWix);
  for (int i = 0; i < 4; i++) axes[size_t(a)].lim[i] = lim[i];
  sets++;
}

void axes_home(int32_t wix, int a) {
  ASSERT_EQ(wix, kWix);
  for (int i = 0; i < 4; i++) axes[size_t(a)].lim[i] = axes[size_t(a)].client[i];
  homes++;
}

bool cursor_up() { return cursor_is_up; }

namespace {

int32_t to_explore(const plat_event *ev, void *) { return explore_event(kWix, ev); }

class Explore : public InputScript {
 protected:
  void SetUp() override {
    axes = {{{60, 30, 560, 180}, {0, 10, 0, 3}, {0, 10, 0, 3}, false, false},
            {{60, 230, 560, 380}, {1, 1e5, 0, 3}, {1, 1e5, 0, 3}, true, false}};
    sets = homes = 0;
    cursor_is_up = false;
    explore_reset();
    InputScript::SetUp();
    if (HasFatalFailure()) return;
    plat_rect r = {kTop, kLeft, kTop + 400, kLeft + 600};
    win_ = plat_window_create(&r);
    plat_window_set_tag(win_, kWix);
    plat_window_set_handler(win_, to_explore, nullptr);
    plat_window_show(win_);
  }
  // Hands the next event to its window as the loop does; its answer.
  int32_t Step(plat_event *ev) {
    EXPECT_EQ(plat_receive_next_event(ev, 5000), 0);
    return plat_send_event_to_window(ev->win, ev);
  }
  // Writes the lines and hands on every event they make; how many of them
  // were handled.
  int Run(const std::string &lines) {
    Write(lines);
    int handled = 0;
    plat_event ev;
    while (plat_receive_next_event(&ev, 100) == 0)
      if (plat_send_event_to_window(ev.win, &ev) == kPlatHandled) handled++;
    return handled;
  }
  // The data point under a global point, in axes a's view now.
  void Data(int a, int gx, int gy, double *x, double *y) {
    view_geom g;
    ASSERT_TRUE(axes_geometry(kWix, a, g.frame, g.lim, &g.xlog, &g.ylog));
    ASSERT_TRUE(view_to_data(g, gx - kLeft + 0.5, gy - kTop + 0.5, x, y));
  }
  // Overlay pixel (x, y), device pixels of the content: its alpha.
  int OverlayAlpha(int x, int y) {
    if (!win_->ov) return -1;
    cairo_surface_flush(win_->ov);
    const unsigned char *d = cairo_image_surface_get_data(win_->ov);
    int stride = cairo_image_surface_get_stride(win_->ov);
    return int(reinterpret_cast<const uint32_t *>(d + y * stride)[x] >> 24);
  }
  // Whether anything is drawn in the overlay inside (l, t) - (r, b).
  bool OverlayInk(int l, int t, int r, int b) {
    for (int y = t; y < b; y++)
      for (int x = l; x < r; x++)
        if (OverlayAlpha(x, y) > 0) return true;
    return false;
  }
  plat_window *win_ = nullptr;
};

// A left drag zooms axes 0 to the data of the box, drawing the box in the
// overlay meanwhile; the plot itself is never drawn into.
TEST_F(Explore, LeftDragZoomsToTheBox) {
  // Device (110, 60) - (310, 160): data x 1 to 5, y 0.4 to 2.4.
  int x1 = kLeft + 110, y1 = kTop + 60, x2 = kLeft + 310, y2 = kTop + 160;
  double dx0, dy0, dx1, dy1;
  Data(0, x1, y2, &dx0, &dy0);
  Data(0, x2, y1, &dx1, &dy1);
  Write("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
        std::to_string(y2) + "\n");
  plat_event ev;
  EXPECT_EQ(Step(&ev), kPlatHandled);
  EXPECT_EQ(ev.kind, kPlatMouseDown);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(Step(&ev), kPlatHandled);
    EXPECT_EQ(ev.kind, kPlatMouseDragged);
  }
  // The band: its edges inked, its inside lightly tinted, nothing changed yet.
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(OverlayAlpha(110, 110), 255);
  EXPECT_EQ(OverlayAlpha(310, 110), 255);
  EXPECT_GT(OverlayAlpha(200, 110), 0);
  EXPECT_LT(OverlayAlpha(200, 110), 128);
  EXPECT_EQ(OverlayAlpha(400, 110), 0);
  EXPECT_EQ(Step(&ev), kPlatHandled);
  EXPECT_EQ(ev.kind, kPlatMouseUp);

  EXPECT_EQ(sets, 1);
  const double *lim = axes[0].lim;
  const double px = 0.02;  // one pixel's worth of data, both ways
  EXPECT_NEAR(lim[0], dx0, 1e-9);
  EXPECT_NEAR(lim[1], dx1, 1e-9);
  EXPECT_NEAR(lim[2], dy0, 1e-9);
  EXPECT_NEAR(lim[3], dy1, 1e-9);
  EXPECT_NEAR(lim[0], 1, px);
  EXPECT_NEAR(lim[1], 5, px);
  EXPECT_NEAR(lim[2], 0.4, px);
  EXPECT_NEAR(lim[3], 2.4, px);
  // The band is gone; the readout of the release point is in the corner.
  EXPECT_FALSE(OverlayInk(100, 50, 320, 170));
  EXPECT_TRUE(OverlayInk(450, 370, 600, 400));
  // The backing store (what saves are made of) stayed white.
  cairo_surface_flush(win_->store);
  const unsigned char *d = cairo_image_surface_get_data(win_->store);
  int stride = cairo_image_surface_get_stride(win_->store);
  for (int y : {60, 110, 390})
    for (int x : {110, 200, 590})
      EXPECT_EQ(reinterpret_cast<const uint32_t *>(d + y * stride)[x] & 0xffffff, 0xffffffu);
}

// The same box on the log axes is a box in decades; a drag of a few
// pixels is a click and changes nothing, the right button does not drag.
TEST_F(Explore, DragsOnLogAxesClicksAndTheRightButton) {
  // Device x 160 to 360: decades 1 to 3.
  EXPECT_GT(Run("drag 360 430 560 380\n"), 0);
  EXPECT_EQ(sets, 1);
  EXPECT_NEAR(log10(axes[1].lim[0]), 1, 0.01);
  EXPECT_NEAR(log10(axes[1].lim[1]), 3, 0.01);
  EXPECT_NEAR(axes[1].lim[2], 1, 0.02);
  EXPECT_NEAR(axes[1].lim[3], 2, 0.02);
  EXPECT_EQ(axes[0].lim[1], 10);

  Run("drag 400 200 403 240\ndrag 400 200 440 202\nclick 400 200\n");
  EXPECT_EQ(Run("drag 300 150 500 250 right\n"), 0);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(axes[0].lim[0], 0);
  EXPECT_EQ(axes[0].lim[1], 10);
}

// A middle drag, or shift + left, pans: the data under the press point is
// under the release point afterwards.
TEST_F(Explore, MiddleOrShiftLeftDragPans) {
  for (const char *button : {"middle", "shift+left"}) {
    SCOPED_TRACE(button);
    axes[0].lim[0] = 0, axes[0].lim[1] = 10, axes[0].lim[2] = 0, axes[0].lim[3] = 3;
    double x, y, nx, ny;
    Data(0, 400, 200, &x, &y);
    EXPECT_GT(Run(std::string("drag 400 200 470 180 ") + button + "\n"), 0);
    Data(0, 470, 180, &nx, &ny);
    EXPECT_NEAR(nx, x, 1e-9);
    EXPECT_NEAR(ny, y, 1e-9);
    // Right by 70 pixels, up by 20: 1.4 units less in x, 0.4 less in y.
    EXPECT_NEAR(axes[0].lim[0], -1.4, 1e-9);
    EXPECT_NEAR(axes[0].lim[3], 2.6, 1e-9);
  }
}

// The wheel zooms around the pointer: up in, down out; the data point
// under the pointer stays.  Outside every frame it does nothing.
TEST_F(Explore, WheelZoomsAroundThePointer) {
  struct Case {
    int a, x, y;
    const char *dir;
    int n;
  } cases[] = {{0, 317, 190, "up", 1},
               {0, 317, 190, "up", 3},
               {0, 500, 250, "down", 2},
               {1, 600, 420, "up", 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.a) + " " + k.dir + " " + std::to_string(k.n));
    double x, y, nx, ny, before[4];
    for (int i = 0; i < 4; i++) before[i] = axes[size_t(k.a)].lim[i];
    Data(k.a, k.x, k.y, &x, &y);
    EXPECT_GT(Run("scroll " + std::to_string(k.x) + " " + std::to_string(k.y) + " " + k.dir + " " +
                  std::to_string(k.n) + "\n"),
              0);
    Data(k.a, k.x, k.y, &nx, &ny);
    EXPECT_NEAR(nx / x, 1, 1e-9);
    EXPECT_NEAR(ny, y, 1e-9);
    double want = pow(kViewWheelStep, strcmp(k.dir, "up") == 0 ? -k.n : k.n);
    const double *lim = axes[size_t(k.a)].lim;
    EXPECT_NEAR((lim[3] - lim[2]) / (before[3] - before[2]), want, 1e-9);
  }
  int was = sets;
  EXPECT_EQ(Run("scroll 230 110 up\nscroll 500 310 down 4\n"), 0);  // margins, between axes
  EXPECT_EQ(sets, was);
}

// h and Home bring every axes of the window back to the client's view.
TEST_F(Explore, HomeRestoresTheClientsView) {
  for (const char *key : {"key h", "key home"}) {
    SCOPED_TRACE(key);
    Run("scroll 400 200 up 3\ndrag 300 150 500 170 middle\nscroll 500 400 down\n");
    ASSERT_NE(axes[0].lim[1], 10);
    ASSERT_NE(axes[1].lim[1], 1e5);
    int was = homes;
    EXPECT_EQ(Run(std::string(key) + "\n"), 1);
    EXPECT_EQ(homes, was + 2);
    for (const FakeAxes &a : axes)
      for (int i = 0; i < 4; i++) EXPECT_EQ(a.lim[i], a.client[i]);
  }
  // Other keys are not taken.
  EXPECT_EQ(Run("key H\nkey g\nkey ctrl+h\n"), 0);
}

// While a cursor is up nothing of this is taken: the cursor answers keys
// and clicks as it always has.
TEST_F(Explore, NothingIsTakenWhileACursorIsUp) {
  cursor_is_up = true;
  EXPECT_EQ(Run("drag 300 150 500 250\ndrag 300 150 500 250 middle\nscroll 400 200 up\n"
                "pointer 400 200\nkey h\nkey home\n"),
            0);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(homes, 0);
  EXPECT_EQ(win_->ov, nullptr);
}

// The readout shows the data under the pointer in the bottom-right corner
// while the pointer is over axes, and goes with it.
TEST_F(Explore, ReadoutFollowsThePointer) {
  EXPECT_EQ(Run("pointer 400 200\n"), 1);
  ASSERT_NE(win_->ov, nullptr);
  EXPECT_TRUE(OverlayInk(450, 370, 600, 400));
  EXPECT_FALSE(OverlayInk(0, 0, 600, 360));
  EXPECT_EQ(Run("pointer 230 110\n"), 0);  // in the window, in no frame
  EXPECT_EQ(win_->ov, nullptr);
  Run("pointer 400 420\n");
  EXPECT_NE(win_->ov, nullptr);
  Run("pointer 100 50\n");  // out of the window
  EXPECT_EQ(win_->ov, nullptr);
  // A resize clears the overlay; the next motion shows the readout again.
  Run("pointer 400 200\n");
  Write("resize 1 620 400\n");
  plat_event ev;
  ASSERT_EQ(plat_receive_next_event(&ev, 5000), 0);
  explore_window_changed(win_);
  EXPECT_FALSE(OverlayInk(0, 0, 620, 400));
  Run("pointer 401 200\n");
  EXPECT_TRUE(OverlayInk(450, 370, 620, 400));
}

}  // namespace
