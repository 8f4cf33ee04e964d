// Contours of a 1000 x 1000 grid at 10 levels: the lines of every level and
// the bands between them, against a baseline that reads every cell's four
// corners and classifies them for each level (the least any marching
// squares does).  Best block of 5 alternating blocks per side.
#include <math.h>
#include <stdio.h>
#include <time.h>

#include <vector>

#include "contour.h"

namespace {

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

volatile size_t sink;

}  // namespace

int main() {
  const int n = 1000;
  std::vector<double> z((size_t)n * n);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      double x = i * 0.02, y = j * 0.02;
      z[(size_t)j * n + i] = sin(x) * cos(1.3 * y) + 0.3 * sin(2.7 * x + y);
    }
  ct_grid g = {z.data(), n, n, 0, 1, 0, 1};
  // The field spans about -1.3 .. 1.3: ten levels across it.
  std::vector<double> levels;
  for (int k = 0; k < 10; k++) levels.push_back(-1.125 + 0.25 * k);
  std::vector<double> x, y;
  double best_base = 1e30, best_lines = 1e30, best_bands = 1e30;
  size_t points_lines = 0, points_bands = 0;
  for (int block = 0; block < 5; block++) {
    double t0 = now();
    size_t count = 0;
    for (double level : levels)
      for (int j = 0; j + 1 < n; j++)
        for (int i = 0; i + 1 < n; i++) {
          const double *a = &z[(size_t)j * n + i];
          int c = (a[0] >= level) | (a[1] >= level) << 1 | (a[n + 1] >= level) << 2 |
                  (a[n] >= level) << 3;
          count += c != 0 && c != 15;
        }
    sink = count;
    double t1 = now();
    points_lines = 0;
    for (double level : levels) {
      ct_lines(g, level, &x, &y);
      points_lines += x.size();
    }
    double t2 = now();
    points_bands = 0;
    for (size_t k = 0; k + 1 < levels.size(); k++) {
      ct_bands(g, levels[k], levels[k + 1], &x, &y);
      points_bands += x.size();
    }
    double t3 = now();
    best_base = fmin(best_base, t1 - t0);
    best_lines = fmin(best_lines, t2 - t1);
    best_bands = fmin(best_bands, t3 - t2);
  }
  printf("contour_bench: %d x %d grid, %zu levels\n", n, n, levels.size());
  printf("  baseline (classify every cell per level): %.3f s\n", best_base);
  printf("  lines of every level: %.3f s, %.1f x baseline (%zu points)\n", best_lines,
         best_lines / best_base, points_lines);
  printf("  bands between them:   %.3f s, %.1f x baseline (%zu points)\n", best_bands,
         best_bands / best_base, points_bands);
  return 0;
}
