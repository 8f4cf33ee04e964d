// lines_bench: "dr" lines through pv5, end to end, against cairo stroking
// the same polylines in this process, all in one run.
//
// 1000 random walks of 1000 points in a 1280 x 800 window (a 1280-pixel
// display, so one user unit is one pixel), for each of: width 1 solid,
// width 0, width 1 dashed, width 3 solid, width 3 dashed.  pv5's time runs
// from the first "dr" record to the reply of the "fl" after the last one
// (no snapshot); cairo's is its strokes alone, with pv5's transform, joins,
// caps and dashes.  Each figure is the best of a few runs.
//
// usage: lines_bench [PV5_PATH]
#include <cairo.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "pv5client.h"

namespace {

double now_s() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void die(const char *what, pv5c *h) {
  fprintf(stderr, "lines_bench: %s: %s\n", what, h ? pv5c_error(h) : "failed");
  exit(1);
}

const int kLines = 1000, kNpts = 1000, kRuns = 3;
const int kDisplayW = 1280, kWinW = 1280, kWinH = 800;

// Random walks in plot units (x 0..1, y 0..0.625), x values then y values.
std::vector<std::vector<float>> walks() {
  std::vector<std::vector<float>> v(kLines, std::vector<float>(2 * kNpts));
  unsigned seed = 12345;
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xffff) / 65535.0f;
  };
  const float ymax = float(kWinH) / kWinW;
  for (auto &p : v) {
    float x = rnd(), y = rnd() * ymax;
    for (int i = 0; i < kNpts; i++) {
      x += (rnd() - 0.5f) * 0.02f;
      y += (rnd() - 0.5f) * 0.02f;
      x = x < 0 ? 0 : x > 1 ? 1 : x;
      y = y < 0 ? 0 : y > ymax ? ymax : y;
      p[size_t(i)] = x;
      p[size_t(kNpts + i)] = y;
    }
  }
  return v;
}

// Style 2's pattern, 3 on 1 off, in user units.
const double kDash[2] = {3, 1};

double pv5_seconds(pv5c *h, const std::vector<std::vector<float>> &pl, int width, int style) {
  std::vector<pv5c_line> lines;
  for (const auto &p : pl) lines.push_back({kNpts, width, style, 0, p.data(), p.data() + kNpts});
  // As many polylines a record as the buffer holds.
  int per = 1;
  while (per < kLines && pv5c_dr_size(per + 1, lines.data()) <= pv5c_size(h)) per++;
  int32_t r;
  if (pv5c_er(h, 1, &r) != PV5C_OK || r != 0) die("er", h);
  double t0 = now_s();
  for (int i = 0; i < kLines; i += per) {
    int n = kLines - i < per ? kLines - i : per;
    if (pv5c_dr(h, n, lines.data() + i, &r) != PV5C_OK || r != 0) die("dr", h);
  }
  if (pv5c_fl(h, &r) != PV5C_OK || r != 0) die("fl", h);
  return now_s() - t0;
}

double cairo_seconds(const std::vector<std::vector<float>> &pl, int width, int style) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWinW, kWinH);
  cairo_t *c = cairo_create(s);
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  cairo_translate(c, 0, kWinH);
  cairo_scale(c, 1, -1);
  cairo_scale(c, double(kWinW) / kDisplayW, double(kWinW) / kDisplayW);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_source_rgb(c, 0, 0, 0);
  double w = width, dy = 0;
  if (w == 0) {
    w = 1;
    cairo_device_to_user_distance(c, &w, &dy);
  }
  cairo_set_line_width(c, w);
  cairo_set_dash(c, kDash, style == 2 ? 2 : 0, 0);
  double t0 = now_s();
  for (const auto &p : pl) {
    cairo_new_path(c);
    cairo_move_to(c, double(p[0] * kDisplayW), double(p[size_t(kNpts)] * kDisplayW));
    for (int i = 1; i < kNpts; i++)
      cairo_line_to(c, double(p[size_t(i)] * kDisplayW), double(p[size_t(kNpts + i)] * kDisplayW));
    cairo_stroke(c);
  }
  cairo_surface_flush(s);
  double t = now_s() - t0;
  cairo_destroy(c);
  cairo_surface_destroy(s);
  return t;
}

}  // namespace

int main(int argc, char **argv) {
  // The same allocator settings as pv5 makes for itself, so the baseline is
  // a fair one: without them glibc returns and refaults memory on every
  // cairo stroke.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  pv5c *h = pv5c_open();
  pv5c_options o;
  pv5c_options_init(&o);
  o.server = argc > 1 ? argv[1] : PV5_BIN;
  o.headless = 1;
  o.display_w = kDisplayW;
  o.display_h = 1024;
  o.size = 4 << 20;
  if (pv5c_start(h, &o) != PV5C_OK) die("start", h);
  int32_t r;
  if (pv5c_cr(h, 1, 0.0f, 0.0f, float(kWinW) / kDisplayW, float(kWinH) / kDisplayW, &r) != PV5C_OK || r != 0)
    die("cr", h);

  auto pl = walks();
  const struct {
    const char *name;
    int width, style;
    double goal;
  } cases[] = {
      {"width 1 solid", 1, 1, 0.12}, {"width 0", 0, 1, 0.12}, {"width 1 dashed", 1, 2, 0.12},
      {"width 3 solid", 3, 1, 0.33}, {"width 3 dashed", 3, 2, 0.33},
  };
  printf("%d random walks of %d points, %d x %d window; best of %d\n", kLines, kNpts, kWinW, kWinH, kRuns);
  printf("  %-16s %10s %10s %8s %6s\n", "", "cairo s", "pv5 s", "pv5/cairo", "goal");
  for (const auto &c : cases) {
    double tc = 1e9, tp = 1e9;
    for (int i = 0; i < kRuns; i++) {
      double a = cairo_seconds(pl, c.width, c.style), b = pv5_seconds(h, pl, c.width, c.style);
      tc = a < tc ? a : tc;
      tp = b < tp ? b : tp;
    }
    printf("  %-16s %10.3f %10.3f %8.3f %6.2f\n", c.name, tc, tp, tp / tc, c.goal);
  }

  pv5c_stopinfo info;
  if (pv5c_stop(h, &info) != PV5C_OK) die("stop", h);
  pv5c_close(h);
  return 0;
}
