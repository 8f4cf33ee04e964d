// The anchor table.  Every map is a run of evenly spaced anchor colours
// read between them by straight lines: grey, heat and rainbow from the few
// anchors the Python package has always drawn them with; the perceptual
// maps, twilight and turbo from their published lists (256 colours, 510
// for twilight), and the diverging coolwarm and RdBu from their published
// anchors (33 and 11), so 256 entries of a listed map are its list exactly.
#include "cmap.h"

#include <math.h>
#include <string.h>

namespace {

#include "cmap_tables.inc"

const double k_grey[2][3] = {{0, 0, 0}, {1, 1, 1}};
const double k_heat[5][3] = {{0, 0, 0}, {0.8, 0, 0}, {1, 0.6, 0}, {1, 1, 0.2}, {1, 1, 1}};
const double k_rainbow[5][3] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

struct map {
  const char *name;
  int count;
  const double (*at)[3];
};

#define MAP(name, table) \
  { name, int(sizeof table / sizeof table[0]), table }
const map kmaps[] = {
    MAP("grey", k_grey),         MAP("gray", k_grey),       MAP("viridis", k_viridis),
    MAP("heat", k_heat),         MAP("rainbow", k_rainbow), MAP("plasma", k_plasma),
    MAP("inferno", k_inferno),   MAP("magma", k_magma),     MAP("cividis", k_cividis),
    MAP("coolwarm", k_coolwarm), MAP("RdBu", k_RdBu),       MAP("twilight", k_twilight),
    MAP("turbo", k_turbo),
};
#undef MAP
const int kcount = int(sizeof kmaps / sizeof kmaps[0]);

unsigned char byte(double c) { return static_cast<unsigned char>(lround(c * 255.0)); }

// The map of a name, and whether it ends in "_r" (the map reversed).
const map *lookup(const char *name, bool *reversed) {
  if (!name) return nullptr;
  size_t len = strlen(name);
  *reversed = len > 2 && strcmp(name + len - 2, "_r") == 0;
  size_t base = *reversed ? len - 2 : len;
  for (int k = 0; k < kcount; k++)
    if (strlen(kmaps[k].name) == base && strncmp(name, kmaps[k].name, base) == 0) return &kmaps[k];
  return nullptr;
}

}  // namespace

bool cmapfill(const char *name, int n, unsigned char *rgb) {
  bool rev = false;
  const map *m = lookup(name, &rev);
  if (!m || n < 1) return false;
  const int segs = m->count - 1;
  for (int i = 0; i < n; i++) {
    // Position along the anchors: segment j and the fraction f within it.
    double s = n > 1 ? double(i) / (n - 1) * segs : 0.0;
    int j = int(s);
    if (j >= segs) j = segs - 1;
    double f = s - j;
    const double *a = m->at[j], *b = m->at[j + 1];
    unsigned char *o = rgb + 3 * (rev ? n - 1 - i : i);
    for (int c = 0; c < 3; c++) o[c] = byte(a[c] + (b[c] - a[c]) * f);
  }
  return true;
}

const char *cmapname(int k) { return k >= 0 && k < kcount ? kmaps[k].name : nullptr; }
