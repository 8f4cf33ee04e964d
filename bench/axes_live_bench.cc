// axes_live_bench: axes that pv5 keeps, driven from C through the client
// library against a headless pv5, each figure against a baseline measured
// in the same run, in alternating blocks, each side's best block kept.
//
//   animation  frames per second of a 1,000-point curve in axes replaced
//              by pv5c_ax_set_data + a flush, against the loop that draws
//              every frame anew: erase, new axes, the series, a flush
//              (goal: at least 5 times its frames per second);
//   zoom       one step of the view (new limits on axes holding a
//              1-million-point curve, laid out and drawn again), in
//              milliseconds (goal: at most 50), beside the time of a flush
//              to show the round trip's share;
//   adding     10 million points through pv5c_ax_series (data units) to
//              the reply of a flush, against the same walk through pv5c_dr
//              in plot units (goal: at most 1.2 times its time).
//
// usage: axes_live_bench [PV5_PATH] [POINTS_MILLIONS] [CASES]
// CASES: the letters of the cases to run, a (animation), z (zoom), c
// (adding); all three unless given.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "bench_util.h"
#include "pv5axes.h"

namespace {

// reply is read after the call: an argument's order of evaluation is not
// fixed.
void check(int rc, const int32_t *reply, const char *what, pv5c *h) {
  if (rc != PV5C_OK) bench_die(what, h);
  if (*reply != 0) {
    fprintf(stderr, "axes_live_bench: %s: refused: %s\n", what, pv5c_reason(h));
    exit(1);
  }
}

const float kBlue[3] = {0.1f, 0.3f, 0.8f};

// A fresh window 1 with one axes, its number in *a.
void fresh_axes(pv5c *h, int32_t *a) {
  int32_t r;
  check(pv5c_er(h, 1, &r), &r, "er", h);
  check(pv5c_ax_grid(h, 1, 1, 1, 0, 0, a, &r), &r, "ax", h);
  check(pv5c_ax_label(h, 1, *a, PV5C_AX_TITLE, "A live curve", &r), &r, "ab", h);
  check(pv5c_ax_label(h, 1, *a, PV5C_AX_XLABEL, "time (s)", &r), &r, "ab", h);
}

void frame_data(int f, std::vector<double> &x, std::vector<double> &y) {
  for (size_t i = 0; i < x.size(); i++) {
    x[i] = double(i) / 100;
    y[i] = sin(x[i] + f * 0.05);
  }
}

// Frames per second of one block of n frames.
double live_block(pv5c *h, int n, bool set_data) {
  std::vector<double> x(1000), y(1000);
  int32_t a = 0, s = 0, r;
  if (set_data) {
    fresh_axes(h, &a);
    frame_data(0, x, y);
    check(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1.5f, kBlue, x.size(), x.data(), y.data(), &s,
                         &r),
          &r, "as", h);
  }
  double t0 = bench_now();
  for (int f = 1; f <= n; f++) {
    frame_data(f, x, y);
    if (set_data) {
      check(pv5c_ax_set_data(h, 1, a, s, x.size(), x.data(), y.data(), &r), &r, "ad", h);
    } else {
      fresh_axes(h, &a);
      check(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1.5f, kBlue, x.size(), x.data(), y.data(), &s,
                           &r),
            &r, "as", h);
    }
    check(pv5c_fl(h, &r), &r, "fl", h);
  }
  return n / (bench_now() - t0);
}

void animation(pv5c *h) {
  double best_set = 0, best_new = 0;
  for (int b = 0; b < 7; b++) {
    best_new = std::max(best_new, live_block(h, 100, false));
    best_set = std::max(best_set, live_block(h, 100, true));
  }
  printf(
      "animation  set_data %.0f frames/s, erase + axes + series %.0f frames/s: %.2f x (goal >= "
      "5)\n",
      best_set, best_new, best_set / best_new);
}

// A random walk of n points in data units.
void walk(size_t n, std::vector<double> &x, std::vector<double> &y) {
  x.resize(n), y.resize(n);
  unsigned seed = 12345;
  double v = 0;
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    v += double((seed >> 8) & 0xffff) / 65535.0 - 0.5;
    x[i] = double(i), y[i] = v;
  }
}

void zoom(pv5c *h) {
  std::vector<double> x, y;
  walk(1000000, x, y);
  int32_t a, s, r;
  fresh_axes(h, &a);
  check(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1, kBlue, x.size(), x.data(), y.data(), &s, &r),
        &r, "as", h);
  double lo = *std::min_element(y.begin(), y.end()), hi = *std::max_element(y.begin(), y.end());
  double best_zoom = 1e9, best_fl = 1e9;
  for (int b = 0; b < 5; b++) {
    const int n = 10;
    double t0 = bench_now();
    for (int i = 0; i < n; i++) {
      // In and out again: the whole curve, then its middle half.
      double k = i % 2 ? 0.25 : 0;
      const double lim[4] = {k * 1e6, (1 - k) * 1e6, lo + k * (hi - lo), hi - k * (hi - lo)};
      check(pv5c_ax_limits(h, 1, a, 0, lim, &r), &r, "al", h);
    }
    best_zoom = std::min(best_zoom, (bench_now() - t0) / n);
    t0 = bench_now();
    for (int i = 0; i < n; i++) check(pv5c_fl(h, &r), &r, "fl", h);
    best_fl = std::min(best_fl, (bench_now() - t0) / n);
  }
  printf("zoom       one step on 1,000,000 points %.1f ms (goal <= 50), a flush %.2f ms\n",
         best_zoom * 1e3, best_fl * 1e3);
}

void adding(pv5c *h, size_t n) {
  std::vector<double> x, y;
  walk(n, x, y);
  double lo = *std::min_element(y.begin(), y.end()), hi = *std::max_element(y.begin(), y.end());
  std::vector<float> px(n), py(n);
  for (size_t i = 0; i < n; i++)
    px[i] = float(x[i] / double(n)), py[i] = float((y[i] - lo) / (hi - lo) * 0.75);
  double best_ax = 1e9, best_dr = 1e9;
  int32_t r;
  for (int b = 0; b < 3; b++) {
    int32_t a, s;
    fresh_axes(h, &a);
    double t0 = bench_now();
    check(pv5c_ax_series(h, 1, a, PV5C_AX_CURVE, 0, 1, kBlue, n, x.data(), y.data(), &s, &r), &r,
          "as", h);
    check(pv5c_fl(h, &r), &r, "fl", h);
    best_ax = std::min(best_ax, bench_now() - t0);
    check(pv5c_er(h, 1, &r), &r, "er", h);
    pv5c_line line = {int(n), 1, 1, 1, px.data(), py.data()};
    t0 = bench_now();
    check(pv5c_dr(h, 1, &line, &r), &r, "dr", h);
    check(pv5c_fl(h, &r), &r, "fl", h);
    best_dr = std::min(best_dr, bench_now() - t0);
  }
  printf("adding     %zu points: ax_series %.2f s, dr %.2f s: %.2f x (goal <= 1.2)\n", n, best_ax,
         best_dr, best_ax / best_dr);
}

}  // namespace

int main(int argc, char **argv) {
  const char *server = argc > 1 ? argv[1] : PV5_BIN;
  double millions = argc > 2 ? atof(argv[2]) : 10;
  const char *cases = argc > 3 ? argv[3] : "azc";
  pv5c *h = bench_start(server, 0, 0, 0);
  int32_t r;
  check(pv5c_cr(h, 1, 0.1f, 0.1f, 0.6f, 0.5f, &r), &r, "cr", h);
  if (strchr(cases, 'a')) animation(h);
  if (strchr(cases, 'z')) zoom(h);
  if (strchr(cases, 'c')) adding(h, size_t(millions * 1e6));
  bench_stop(h);
  return 0;
}
