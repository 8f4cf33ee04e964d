// Raster images.  A grid of samples is far larger than one record, so it
// arrives in pieces: an "rh" header (grid size, where the grid lies, where the
// image goes, the colour table), then "rd" records with the samples in order.
// The state of the one raster in progress lives here between records: the
// figure's raster operation (figure.h), made by the header and filled by the
// data records.  The header also loads the raster colour table (lookup.cc).
// The record that brings the last sample hands the operation to the window
// that record names, whose figure keeps it and draws it (figure/image.cc:
// resampled, coloured through the table it came with).
//
// Limits the records cannot express are refused with 1: a bitmap side above
// kPv5MaxImageSide (sizerule.h; said in a "pv5:" line), a grid larger than
// 32 bits can count, a colour table outside 1..256.
#include "raster.h"

#include <string.h>

#include "figure/figure.h"
#include "lookup.h"
#include "sizerule.h"
#include "wintable.h"

static int32_t ndat, nrem;  // samples in the grid, samples still to come
static fig_raster *cur_r;   // the raster in progress; null: none

static void release() {
  fig_free_raster(cur_r);
  cur_r = nullptr;
}

void raster_reset() { release(); }

static int32_t header(int32_t wnum, const raster_rec *p) {
  release();  // a raster still in progress is dropped without drawing
  const pv5rh &h = *p->head;
  if (h.nctab < 1 || h.nctab > PV5_RH_MAXCOLORS) return 1;
  lookup_load(h.nctab, p->table);

  if (h.iw < 1 || h.ih < 1 || int64_t(h.iw) * h.ih > INT32_MAX) return 1;
  // The bitmap is built at the scale of whatever it is drawn on; at the
  // plot scale its sides must be ones the protocol allows (2 up to the
  // limit, since the steps divide by side - 1).
  float sx, sy;
  window_plot_scale(&sx, &sy);
  float bw = pv5_image_side(sx, h.pxmn, h.pxmx), bh = pv5_image_side(sy, h.pymn, h.pymx);
  if (!pv5_image_side_ok(bw) || !pv5_image_side_ok(bh)) {
    char why[200];
    pv5_rh_size_text(why, sizeof why, wnum, bw, bh);
    plat_diag("%s", why);
    return 1;
  }
  cur_r = fig_new_raster(h, p->table);
  if (!cur_r) return 1;
  ndat = h.iw * h.ih;
  nrem = ndat;
  return 0;
}

static int32_t data(int32_t wix, const raster_rec *p) {
  if (!cur_r) return 1;
  if (p->npts < 0) return 1;
  // Samples beyond the grid are dropped; the grid is then complete.
  int32_t n = p->npts < nrem ? p->npts : nrem;
  memcpy(cur_r->z + (ndat - nrem), p->samples, size_t(n) * sizeof(float));
  nrem -= n;
  if (nrem > 0) return 0;
  // Only the completing record's window counts; a missing one gets nothing.
  // The raster goes over to the window's figure, which draws it.
  if (window_valid(wix)) {
    fig_put_raster(wix, cur_r);
    cur_r = nullptr;
  }
  release();
  return 0;
}

int32_t raster(int32_t wix, bool hdr, const raster_rec *p) {
  return hdr ? header(wix, p) : data(wix, p);
}
