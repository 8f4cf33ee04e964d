// The line state and the line colour table: set by "st" and by every "dr"
// group, and handed to pathop as a pen, colour resolved, each time it draws.
#include "style.h"

#include <stdlib.h>

namespace {
// Dash lengths, on and off, in the context's user units.
const float ls1[] = {1.0f};  // solid: never read
const float ls2[] = {3, 1};
const float ls3[] = {3, 4, 3, 1};
const float ls4[] = {4, 4};
const float ls5[] = {3, 4, 3, 1, 3, 1};
const float ls6[] = {4, 7};

int32_t linestyle, linewidth, linecolor;
struct cent {
  float r, g, b;
};
cent *tcolor;
int32_t ncolor;

// The line state, colour number c through the table (out of range takes
// entry 0).
line_pen pen(int32_t c) {
  line_pen p{&linestyles[linestyle], linewidth, 0, 0, 0};  // black without a table
  if (ncolor > 0) {
    const cent &e = tcolor[(c >= 0 && c < ncolor) ? c : 0];
    p.r = e.r, p.g = e.g, p.b = e.b;
  }
  return p;
}
}  // namespace

const lstyle linestyles[6] = {{0, ls1}, {2, ls2}, {4, ls3}, {2, ls4}, {6, ls5}, {2, ls6}};

void style_reset() {
  linestyle = linewidth = linecolor = 0;
  free(tcolor);
  tcolor = nullptr;
  ncolor = 0;
}

int32_t style(int32_t lstyle, int32_t lwidth, int32_t lfcolor, int32_t nc, const float *ents) {
  // Style numbers count from 1; anything above 6 is the last pattern.
  linestyle = lstyle <= 0 ? 0 : (lstyle < 6 ? lstyle : 6) - 1;
  linewidth = lwidth < 0 ? 0 : lwidth;
  linecolor = lfcolor;  // resolved only when drawing

  // The table only grows: a smaller load overwrites its first entries.
  if (nc > ncolor && tcolor) {
    free(tcolor);
    tcolor = nullptr;
    ncolor = 0;
  }
  if (ncolor <= 0 && nc > 0) {
    tcolor = static_cast<cent *>(malloc(sizeof(cent) * (size_t)nc));
    if (tcolor) ncolor = nc;
  }
  if (nc > ncolor) return 0;  // no storage: lines stay black
  for (int32_t i = 0; i < nc; i++) tcolor[i] = {ents[i], ents[nc + i], ents[2 * nc + i]};
  return 0;
}

line_pen style_pen() { return pen(linecolor); }

line_pen style_fill(int32_t color) {
  linecolor = color;
  return pen(linecolor);
}

void style_query(int32_t *ls, int32_t *lw, int32_t *lc, int32_t *nc) {
  *ls = linestyle;
  *lw = linewidth;
  *lc = linecolor;
  *nc = ncolor;
}

bool style_color(int32_t i, float rgb[3]) {
  if (i < 0 || i >= ncolor) return false;
  rgb[0] = tcolor[i].r, rgb[1] = tcolor[i].g, rgb[2] = tcolor[i].b;
  return true;
}
