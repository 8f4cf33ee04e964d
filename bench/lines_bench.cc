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
#include <stdio.h>

#include <vector>

#include "bench_util.h"

namespace {

const int kLines = 1000, kNpts = 1000, kRuns = 3;
const int kDisplayW = 1280, kWinW = 1280, kWinH = 800;

// Style 2's pattern, 3 on 1 off, in user units.
const double kDash[2] = {3, 1};

double pv5_seconds(pv5c *h, const std::vector<std::vector<float>> &pl, int width, int style) {
  std::vector<pv5c_line> lines;
  for (const auto &p : pl) lines.push_back({kNpts, width, style, 0, p.data(), p.data() + kNpts});
  // As many polylines a record as the buffer holds.
  int per = 1;
  while (per < kLines && pv5c_dr_size(per + 1, lines.data()) <= pv5c_size(h)) per++;
  int32_t r;
  if (pv5c_er(h, 1, &r) != PV5C_OK || r != 0) bench_die("er", h);
  double t0 = bench_now();
  for (int i = 0; i < kLines; i += per) {
    int n = kLines - i < per ? kLines - i : per;
    if (pv5c_dr(h, n, lines.data() + i, &r) != PV5C_OK || r != 0) bench_die("dr", h);
  }
  if (pv5c_fl(h, &r) != PV5C_OK || r != 0) bench_die("fl", h);
  return bench_now() - t0;
}

double cairo_seconds(const std::vector<std::vector<float>> &pl, int width, int style) {
  cairo_t *c = bench_cairo_window(kWinW, kWinH, kDisplayW);
  double w = width, dy = 0;
  if (w == 0) {
    w = 1;
    cairo_device_to_user_distance(c, &w, &dy);
  }
  cairo_set_line_width(c, w);
  cairo_set_dash(c, kDash, style == 2 ? 2 : 0, 0);
  double t0 = bench_now();
  for (const auto &p : pl) bench_stroke_walk(c, p, kNpts, kDisplayW);
  cairo_surface_flush(cairo_get_target(c));
  double t = bench_now() - t0;
  bench_cairo_done(c);
  return t;
}

}  // namespace

int main(int argc, char **argv) {
  bench_allocator_as_pv5();
  pv5c *h = bench_start(argc > 1 ? argv[1] : PV5_BIN, kDisplayW, 1024, 4 << 20);
  int32_t r;
  if (pv5c_cr(h, 1, 0.0f, 0.0f, float(kWinW) / kDisplayW, float(kWinH) / kDisplayW, &r) !=
          PV5C_OK ||
      r != 0)
    bench_die("cr", h);

  auto pl = bench_walks(kLines, kNpts, float(kWinH) / kWinW);
  const struct {
    const char *name;
    int width, style;
    double goal;
  } cases[] = {
      {"width 1 solid", 1, 1, 0.12}, {"width 0", 0, 1, 0.12},        {"width 1 dashed", 1, 2, 0.12},
      {"width 3 solid", 3, 1, 0.33}, {"width 3 dashed", 3, 2, 0.33},
  };
  printf("%d random walks of %d points, %d x %d window; best of %d\n", kLines, kNpts, kWinW, kWinH,
         kRuns);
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

  bench_stop(h);
  return 0;
}
