// The anchor table.  The anchors are those the Python package has always
// drawn its maps from, so a map looks the same whichever program applies it.
#include "cmap.h"

#include <math.h>
#include <string.h>

namespace {

struct anchor {
  double r, g, b;
};

struct map {
  const char *name;
  int count;
  anchor at[5];
};

const map kmaps[] = {
    {"grey", 2, {{0, 0, 0}, {1, 1, 1}}},
    {"gray", 2, {{0, 0, 0}, {1, 1, 1}}},
    {"viridis",
     5,
     {{0.267, 0.005, 0.329},
      {0.231, 0.322, 0.545},
      {0.129, 0.569, 0.549},
      {0.369, 0.788, 0.384},
      {0.993, 0.906, 0.144}}},
    {"heat", 5, {{0, 0, 0}, {0.8, 0, 0}, {1, 0.6, 0}, {1, 1, 0.2}, {1, 1, 1}}},
    {"rainbow", 5, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
};
const int kcount = int(sizeof kmaps / sizeof kmaps[0]);

unsigned char byte(double c) { return static_cast<unsigned char>(lround(c * 255.0)); }

}  // namespace

bool cmapfill(const char *name, int n, unsigned char *rgb) {
  const map *m = nullptr;
  for (int k = 0; k < kcount && name; k++)
    if (strcmp(name, kmaps[k].name) == 0) m = &kmaps[k];
  if (!m || n < 1) return false;
  const int segs = m->count - 1;
  for (int i = 0; i < n; i++) {
    // Position along the anchors: segment j and the fraction f within it.
    double s = n > 1 ? double(i) / (n - 1) * segs : 0.0;
    int j = int(s);
    if (j >= segs) j = segs - 1;
    double f = s - j;
    const anchor &a = m->at[j], &b = m->at[j + 1];
    rgb[3 * i] = byte(a.r + (b.r - a.r) * f);
    rgb[3 * i + 1] = byte(a.g + (b.g - a.g) * f);
    rgb[3 * i + 2] = byte(a.b + (b.b - a.b) * f);
  }
  return true;
}

const char *cmapname(int k) { return k >= 0 && k < kcount ? kmaps[k].name : nullptr; }
