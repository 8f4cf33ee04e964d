// Raster images drawn from their operation: the grid of samples resampled
// bilinearly onto a bitmap of one pixel per user unit of the canvas,
// coloured through the raster's own colour table and drawn unsmoothed.
//
// Resampling is separable and done in one pass: for each bitmap row, one row
// of iw values is interpolated between two grid rows, then every pixel
// interpolates once along it.  Where a column falls on the grid depends only
// on the column, so that is worked out once per image, not once per pixel.
// The arithmetic is in 32-bit floats, step for step as the protocol defines
// it, so every pixel has the value lookup() would give it.
// Unpainted pixels stay transparent so the plot beneath shows through.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "figure.h"
#include "sizerule.h"

namespace {

// A grid ready to be resampled: the rectangles in user units and the bitmap
// size they give.
struct grid {
  const tab *ct;  // the colour table, nt entries
  int32_t nt;
  int32_t iw, ih;                // samples per grid row, grid rows
  const float *z;                // the samples, row 0 (the bottom) first
  float xpmn, ypmn, xpmx, ypmx;  // where the image goes
  float xdmn, ydmn, xdmx, ydmx;  // where the grid lies
  int32_t bw, bh;                // bitmap size in pixels
};

// A bitmap side from pv5_image_side (sizerule.h), or 0 when it is below 2
// (the steps divide by side - 1), above the limit, or NaN.
int32_t side(float n) { return pv5_image_side_ok(n) ? int32_t(n) : 0; }

// The grid of r in user units (sx, sy); false when its bitmap is refused.
bool grid_of(const fig_raster &r, float sx, float sy, grid *g) {
  const pv5rh &h = r.head;
  g->ct = fig_raster_table(r);
  g->nt = h.nctab;
  g->iw = h.iw;
  g->ih = h.ih;
  g->z = r.z;
  g->xpmn = h.pxmn * sx;
  g->ypmn = h.pymn * sy;
  g->xpmx = h.pxmx * sx;
  g->ypmx = h.pymx * sy;
  g->xdmn = h.dxmn * sx;
  g->ydmn = h.dymn * sy;
  g->xdmx = h.dxmx * sx;
  g->ydmx = h.dymx * sy;
  g->bw = side(pv5_image_side(sx, h.pxmn, h.pxmx));
  g->bh = side(pv5_image_side(sy, h.pymn, h.pymx));
  return g->bw != 0 && g->bh != 0;
}

// Fills out (gr.bw x gr.bh, cleared) from gr through the raster colour
// table.  Answers false when the scratch storage cannot be had.
bool build(const grid &gr, uint32_t *out) {
  const int32_t iw = gr.iw, ih = gr.ih, bw = gr.bw, bh = gr.bh;
  const float xpmn = gr.xpmn, ypmn = gr.ypmn, xpmx = gr.xpmx, ypmx = gr.ypmx;
  const float xdmn = gr.xdmn, ydmn = gr.ydmn, xdmx = gr.xdmx, ydmx = gr.ydmx;
  const float *z = gr.z;
  // fint has one padding zero after the row so the last column can share the
  // two-point formula with weights 1 and 0; cix/cw0/cw1 are per column.
  float *fint = (float *)malloc((size_t(iw) + 1) * sizeof(float));
  float *zrow = (float *)malloc(size_t(bw) * sizeof(float));
  int32_t *cix = (int32_t *)malloc(size_t(bw) * sizeof(int32_t));
  float *cw0 = (float *)malloc(size_t(bw) * sizeof(float));
  float *cw1 = (float *)malloc(size_t(bw) * sizeof(float));
  bool ok = fint && zrow && cix && cw0 && cw1;
  if (ok) {
    fint[iw] = 0.0f;
    float ih_p = (ypmx - ypmn) / float(bh - 1);
    float iw_p = (xpmx - xpmn) / float(bw - 1);

    // Columns.  x is monotone in ic (every step rounds monotonically), so the
    // painted columns are one run c0 .. c1-1.
    int32_t c0 = bw, c1 = 0;
    for (int32_t ic = 0; ic < bw; ic++) {
      float px = float(ic) * iw_p + xpmn;
      float x = (px - xdmn) / (xdmx - xdmn) * float(iw - 1);
      // Truncation toward zero: x in (-1, 0) still lands on column 0 and
      // extrapolates; NaN and infinities are unpainted.
      if (!(x > -1.0f && x < 2147483648.0f)) continue;
      int32_t ix = int32_t(x);
      if (ix > iw - 1) continue;
      float g = ix == iw - 1 ? 0.0f : x - float(ix);  // last column: its sample alone
      cix[ic] = ix;
      cw0[ic] = 1.0f - g;
      cw1[ic] = g;
      if (c0 == bw) c0 = ic;
      c1 = ic + 1;
    }

    for (int32_t ir = 0; ir < bh && c0 < c1 && ih >= 2; ir++) {
      float py = float(ir) * ih_p + ypmn;
      float y = (py - ydmn) / (ydmx - ydmn) * float(ih - 1);
      if (!(y > -1.0f && y < 2147483648.0f)) continue;
      int32_t r = int32_t(y);
      if (r > ih - 1) continue;
      const float *z0 = z + size_t(r) * size_t(iw);
      if (r == ih - 1) {
        // At or above the top grid row but within one spacing: the top row
        // alone, as columns on the right take the last sample of their row.
        memcpy(fint, z0, size_t(iw) * sizeof(float));
      } else {
        float f = y - float(r), f1 = 1.0f - f;
        const float *z1 = z0 + iw;
        for (int32_t i = 0; i < iw; i++) fint[i] = f1 * z0[i] + z1[i] * f;
      }
      for (int32_t ic = c0; ic < c1; ic++) {
        int32_t ix = cix[ic];
        zrow[ic - c0] = cw0[ic] * fint[ix] + fint[ix + 1] * cw1[ic];
      }
      // Bitmap row ir counts from the bottom; memory keeps the top row first.
      lookup_row_in(gr.ct, gr.nt, zrow, c1 - c0, out + size_t(bh - 1 - ir) * size_t(bw) + c0);
    }
  }
  free(fint);
  free(zrow);
  free(cix);
  free(cw0);
  free(cw1);
  return ok;
}

}  // namespace

void raster_draw(cairo_t *ctx, uint32_t *pixels, int32_t w, int32_t h, float x0, float y0, float x1,
                 float y1) {
  cairo_surface_t *img = cairo_image_surface_create_for_data((unsigned char *)pixels,
                                                             CAIRO_FORMAT_ARGB32, w, h, w * 4);
  // A pattern of our own, released here: cairo_get_source on a context in
  // an error state would hand out a new pattern nobody frees.
  cairo_pattern_t *pat = cairo_pattern_create_for_surface(img);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_save(ctx);
  cairo_translate(ctx, x0, y1);
  cairo_scale(ctx, double(x1 - x0) / w, -double(y1 - y0) / h);
  cairo_set_source(ctx, pat);
  cairo_rectangle(ctx, 0, 0, w, h);
  cairo_fill(ctx);
  cairo_restore(ctx);
  cairo_pattern_destroy(pat);
  // Detach anything cairo might still hold on the pixels before they are freed.
  cairo_surface_finish(img);
  cairo_surface_destroy(img);
}

void fig_draw_raster(const fig_canvas &c, const fig_raster &r) {
  grid g;
  if (!grid_of(r, c.t.sx, c.t.sy, &g)) return;
  uint32_t *px = (uint32_t *)calloc(size_t(g.bw) * size_t(g.bh), sizeof(uint32_t));
  if (!px) return;
  // Coloured through the table the raster came with, whatever was loaded
  // since.
  if (build(g, px)) raster_draw(c.t.ctx, px, g.bw, g.bh, g.xpmn, g.ypmn, g.xpmx, g.ypmx);
  free(px);
}

namespace {

// The cells [*k0, *k1) of n, each step units long from origin, that meet
// lo .. hi.
void cells_meeting(double origin, double step, int32_t n, double lo, double hi, int32_t *k0,
                   int32_t *k1) {
  double a = (lo - origin) / step, b = (hi - origin) / step;
  double f = floor(fmin(a, b)), c = ceil(fmax(a, b));
  *k0 = int32_t(fmax(0.0, fmin(double(n), f)));
  *k1 = int32_t(fmax(0.0, fmin(double(n), c)));
}

}  // namespace

void fig_draw_cells(const fig_canvas &c, const uint32_t *cells, int32_t w, int32_t h,
                    const double place[4], const double clip[4]) {
  if (w < 1 || h < 1) return;
  // Plot coordinates to the context's user units.
  const double kx = c.t.sx, ky = c.t.sy;
  const double place_u[4] = {place[0] * kx, place[1] * ky, place[2] * kx, place[3] * ky};
  place = place_u;
  double cl = fmin(clip[0], clip[2]) * kx, cr = fmax(clip[0], clip[2]) * kx;
  double cb = fmin(clip[1], clip[3]) * ky, ct = fmax(clip[1], clip[3]) * ky;
  // Only the cells that meet the clip go to cairo: a view zoomed far into
  // a large image stays a small bitmap at coordinates near the window.
  double sx = (place[2] - place[0]) / w, sy = (place[1] - place[3]) / h;
  if (!(sx != 0 && sy != 0 && isfinite(sx) && isfinite(sy))) return;
  int32_t c0, c1, r0, r1;
  cells_meeting(place[0], sx, w, cl, cr, &c0, &c1);
  cells_meeting(place[3], sy, h, cb, ct, &r0, &r1);  // row 0 at place[3]
  if (c0 >= c1 || r0 >= r1) return;
  int32_t bw = c1 - c0, bh = r1 - r0;
  cairo_t *ctx = c.t.ctx;
  // cairo reads the block without writing it.
  unsigned char *first = (unsigned char *)(cells + size_t(r0) * size_t(w) + c0);
  cairo_surface_t *img =
      cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, bw, bh, w * 4);
  cairo_pattern_t *pat = cairo_pattern_create_for_surface(img);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_save(ctx);
  cairo_rectangle(ctx, cl, cb, cr - cl, ct - cb);
  cairo_clip(ctx);
  cairo_translate(ctx, place[0] + c0 * sx, place[3] + r0 * sy);
  cairo_scale(ctx, sx, sy);
  cairo_set_source(ctx, pat);
  cairo_rectangle(ctx, 0, 0, bw, bh);
  cairo_fill(ctx);
  cairo_restore(ctx);
  cairo_pattern_destroy(pat);
  cairo_surface_finish(img);
  cairo_surface_destroy(img);
}
