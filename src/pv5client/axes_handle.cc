// The axes handle (pv5axes.h, pv5c_axes_*): the window and the number of
// axes that pv5 keeps, plus the limits last sent, so that setting one
// axis's limits resends the other's unchanged.  Every call is one record
// (or a long series' pieces) through server_axes.cc; nothing is laid out
// or mapped here.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "client_internal.h"
#include "cmap.h"
#include "pv5axes.h"

// Made only by made(), which zeroes it with calloc, so log starts at 0 and both axes start linear.
// It holds no ownership of h, and pv5c_axes_free releases only this struct.
struct pv5c_axes {
  pv5c *h;
  int wnum;
  int num;        // the server's number of the axes in its window
  int log;        // PV5C_AX_XLOG | PV5C_AX_YLOG
  double lim[4];  // x0 x1 y0 y1 as last sent; NaN automatic
};

namespace {

// A record's -1 as the status of a call without a reply argument.
int refused(pv5c *h, int rc, int32_t r) {
  // A transport failure passes through unchanged, and a zero reply means accepted. Any other reply
  // turns into PV5C_EARG with the server's reason as the message. For example, rc PV5C_OK with r
  // -1 gives PV5C_EARG.
  if (rc != PV5C_OK || r == 0) return rc;
  return pv5c_fail(h, PV5C_EARG, "%s", pv5c_reason(h));
}

int made(pv5c *h, int wnum, int rc, int32_t r, int32_t num, pv5c_axes **out) {
  rc = refused(h, rc, r);
  if (rc != PV5C_OK) return rc;
  // The refusal is checked before allocating, so a refused creation leaves *out untouched and
  // allocates nothing.
  pv5c_axes *ax = static_cast<pv5c_axes *>(calloc(1, sizeof *ax));
  if (!ax) return pv5c_fail(h, PV5C_ESYS, "out of memory");
  ax->h = h;
  ax->wnum = wnum;
  ax->num = num;
  // With every limit NaN, the first xlim call sends NaN for y, which leaves y automatic until ylim
  // is called.
  for (double &v : ax->lim) v = NAN;
  *out = ax;
  return PV5C_OK;
}

// The cached log flags and limits change only after the server accepts them. After a failure they
// still hold what was last accepted, and later calls resend that.
int send_limits(pv5c_axes *ax, int log, const double lim[4]) {
  int32_t r = 0;
  int rc = pv5c_ax_limits(ax->h, ax->wnum, ax->num, log, lim, &r);
  rc = refused(ax->h, rc, r);
  if (rc != PV5C_OK) return rc;
  ax->log = log;
  memcpy(ax->lim, lim, sizeof ax->lim);
  return PV5C_OK;
}

// i selects the pair: 0 writes lim[0] and lim[1] (x), and 1 writes lim[2] and lim[3] (y). The
// other pair is copied from the cache.
int set_lim(pv5c_axes *ax, int i, double lo, double hi) {
  if (!ax) return PV5C_EARG;
  double lim[4];
  memcpy(lim, ax->lim, sizeof lim);
  lim[2 * i] = lo;
  lim[2 * i + 1] = hi;
  return send_limits(ax, ax->log, lim);
}

}  // namespace

// This is the grid form with one row and one column, taking cell 0, 0.
int pv5c_axes_new(pv5c *h, int wnum, pv5c_axes **out) {
  return pv5c_axes_new_grid(h, wnum, 1, 1, 0, 0, out);
}

int pv5c_axes_new_box(pv5c *h, int wnum, double left, double bottom, double right, double top,
                      pv5c_axes **out) {
  if (!h || !out) return PV5C_EARG;
  int32_t num = -1, r = 0;
  int rc = pv5c_ax_box(h, wnum, left, bottom, right, top, &num, &r);
  return made(h, wnum, rc, r, num, out);
}

int pv5c_axes_new_grid(pv5c *h, int wnum, int rows, int cols, int row, int col, pv5c_axes **out) {
  if (!h || !out) return PV5C_EARG;
  int32_t num = -1, r = 0;
  int rc = pv5c_ax_grid(h, wnum, rows, cols, row, col, &num, &r);
  return made(h, wnum, rc, r, num, out);
}

// Nothing is sent. A zero reply is passed in, so made() only allocates, and num is not checked
// against the server here.
int pv5c_axes_attach(pv5c *h, int wnum, int num, pv5c_axes **out) {
  if (!h || !out) return PV5C_EARG;
  return made(h, wnum, PV5C_OK, 0, num, out);
}

// Only the client-side struct is freed. The server's axes and the pv5c handle are left as they
// are.
void pv5c_axes_free(pv5c_axes *ax) { free(ax); }

int pv5c_axes_window(const pv5c_axes *ax) { return ax ? ax->wnum : -1; }
int pv5c_axes_number(const pv5c_axes *ax) { return ax ? ax->num : -1; }

// Each call resends all four limits, taking the other axis's pair from the cache.
int pv5c_axes_xlim(pv5c_axes *ax, double lo, double hi) { return set_lim(ax, 0, lo, hi); }
int pv5c_axes_ylim(pv5c_axes *ax, double lo, double hi) { return set_lim(ax, 1, lo, hi); }

// The flags replace both axes' settings at once, so pv5c_axes_log(ax, 1, 0) also clears
// PV5C_AX_YLOG. The cached limits are resent with the new flags.
int pv5c_axes_log(pv5c_axes *ax, int xlog, int ylog) {
  if (!ax) return PV5C_EARG;
  return send_limits(ax, (xlog ? PV5C_AX_XLOG : 0) | (ylog ? PV5C_AX_YLOG : 0), ax->lim);
}

// Each non-null text is its own record, with its index used as the role (0 x label, 1 y label, 2
// title). Null texts are skipped.
int pv5c_axes_labels(pv5c_axes *ax, const char *xlabel, const char *ylabel, const char *title,
                     int32_t *reply) {
  if (!ax) return PV5C_EARG;
  const char *t[3] = {xlabel, ylabel, title};
  if (reply) *reply = 0;
  for (int role = 0; role < 3; role++) {
    if (!t[role]) continue;
    int32_t r = 0;
    int rc = pv5c_ax_label(ax->h, ax->wnum, ax->num, role, t[role], &r);
    if (reply) *reply = r;
    // The loop stops at the first transport failure or refusal, and later labels are not sent. A
    // refusal returns PV5C_OK with the nonzero reply left in *reply.
    if (rc != PV5C_OK || r != 0) return rc;
  }
  return PV5C_OK;
}

int pv5c_axes_plot(pv5c_axes *ax, size_t n, const double *x, const double *y, float width,
                   int style, const float rgb[3], int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  // Styles are numbered as "st" numbers them (1 solid), the record's from 0.
  if (style < 1 || style > 6) return pv5c_fail(ax->h, PV5C_EARG, "style: %d is not 1..6", style);
  return pv5c_ax_series(ax->h, ax->wnum, ax->num, PV5C_AX_CURVE, style - 1, width, rgb, n, x, y,
                        series, reply);
}

int pv5c_axes_errorbar(pv5c_axes *ax, size_t n, const double *x, const double *y, const double *ylo,
                       const double *yhi, const double *xlo, const double *xhi, float capsize,
                       float width, int style, const float rgb[3], int32_t *series,
                       int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (style < 1 || style > 6) return pv5c_fail(ax->h, PV5C_EARG, "style: %d is not 1..6", style);
  return pv5c_ax_errorbar(ax->h, ax->wnum, ax->num, n, x, y, ylo, yhi, xlo, xhi, capsize, width,
                          style - 1, rgb, series, reply);
}

int pv5c_axes_marks(pv5c_axes *ax, size_t n, const double *x, const double *y, int marker,
                    float size, const float rgb[3], int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  // The marker number and size travel in the record's style and width slots. Unlike curves, no
  // 1..6 range check is made here.
  return pv5c_ax_series(ax->h, ax->wnum, ax->num, PV5C_AX_MARKERS, marker, size, rgb, n, x, y,
                        series, reply);
}

int pv5c_axes_scatter(pv5c_axes *ax, size_t n, const double *x, const double *y, int marker,
                      float size, const float rgb[3], int flags, const float edge[3],
                      const float *sizes, const float *values, int ncolors, const float *cmap,
                      double vmin, double vmax, int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_scatter(ax->h, ax->wnum, ax->num, marker, size, rgb, n, x, y, flags, edge, sizes,
                         values, ncolors, cmap, vmin, vmax, series, reply);
}

int pv5c_axes_fill(pv5c_axes *ax, size_t n, const double *x, const double *y, const float rgb[3],
                   int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  // A fill carries no style or width, so both slots are sent as 0.
  return pv5c_ax_series(ax->h, ax->wnum, ax->num, PV5C_AX_FILL, 0, 0, rgb, n, x, y, series, reply);
}

int pv5c_axes_image(pv5c_axes *ax, int iw, int ih, const float *z, const double extent[4],
                    int ncolors, const float *rgb, double vmin, double vmax, int colorbar,
                    int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_image(ax->h, ax->wnum, ax->num, iw, ih, z, extent, ncolors, rgb, vmin, vmax,
                       colorbar, series, reply);
}

int pv5c_axes_contour(pv5c_axes *ax, int iw, int ih, const float *z, const double extent[4],
                      int filled, int nlevels, const double *levels, int count, int ncolors,
                      const float *rgb, int style, float width, int32_t *series, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  // Styles are numbered as "st" numbers them (1 solid), the record's from 0.
  if (style < 1 || style > 6) return pv5c_fail(ax->h, PV5C_EARG, "style: %d is not 1..6", style);
  return pv5c_ax_contour(ax->h, ax->wnum, ax->num, iw, ih, z, extent, filled, nlevels, levels,
                         count, ncolors, rgb, style - 1, width, series, reply);
}

int pv5c_axes_set_data(pv5c_axes *ax, int series, size_t n, const double *x, const double *y,
                       int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_set_data(ax->h, ax->wnum, ax->num, series, n, x, y, reply);
}

int pv5c_axes_set_data_fl(pv5c_axes *ax, int series, size_t n, const double *x, const double *y,
                          int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_set_data_fl(ax->h, ax->wnum, ax->num, series, n, x, y, reply);
}

int pv5c_axes_text(pv5c_axes *ax, double x, double y, float size, float angle, float just,
                   const float rgb[3], const char *text, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_text(ax->h, ax->wnum, ax->num, x, y, size, angle, just, rgb, text, reply);
}

int pv5c_axes_view(pv5c_axes *ax, double lim[4], int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_view(ax->h, ax->wnum, ax->num, lim, reply);
}

int pv5c_axes_label_series(pv5c_axes *ax, int series, const char *label, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_series_label(ax->h, ax->wnum, ax->num, series, label, reply);
}

int pv5c_axes_legend(pv5c_axes *ax, const char *loc, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  // Only -2 is refused on the client side. Any other value from pv5c_legend_loc goes to the server
  // unchanged.
  int k = pv5c_legend_loc(loc);
  if (k == -2)
    return pv5c_fail(ax->h, PV5C_EARG, "loc: \"%s\" is not one of " PV5C_LEGEND_NAMES, loc);
  return pv5c_ax_legend(ax->h, ax->wnum, ax->num, k, reply);
}

int pv5c_axes_grid_lines(pv5c_axes *ax, int on, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  return pv5c_ax_gridlines(ax->h, ax->wnum, ax->num, on, reply);
}

namespace {

// vertical 0 draws a horizontal rule at data y, and 1 a vertical one at data x. Style is shifted
// to the record's numbering from 0, like the series calls.
int rule(pv5c_axes *ax, int vertical, double v, float width, int style, const float rgb[3],
         int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (style < 1 || style > 6) return pv5c_fail(ax->h, PV5C_EARG, "style: %d is not 1..6", style);
  return pv5c_ax_line(ax->h, ax->wnum, ax->num, vertical, v, style - 1, width, rgb, reply);
}

}  // namespace

int pv5c_axes_hline(pv5c_axes *ax, double y, float width, int style, const float rgb[3],
                    int32_t *reply) {
  return rule(ax, 0, y, width, style, rgb, reply);
}

int pv5c_axes_vline(pv5c_axes *ax, double x, float width, int style, const float rgb[3],
                    int32_t *reply) {
  return rule(ax, 1, x, width, style, rgb, reply);
}

int pv5c_axes_cursor(pv5c_axes *ax, int opts, int timeout_ms, double *x, double *y, int32_t *ch,
                     int32_t *reply) {
  if (!ax) return PV5C_EARG;
  float px, py;
  int32_t r = 0;
  // Only bit 0 of opts is passed on. The returned px and py are not used, because data coordinates
  // are read back from the buffer by pv5c_cc_where.
  int rc = pv5c_cc(ax->h, opts & 1, 0, 0, timeout_ms, &px, &py, ch, &r);
  if (reply) *reply = r;
  if (rc != PV5C_OK) return rc;
  int32_t where = -1;
  double dx = NAN, dy = NAN;
  // where stays -1 when the server refused, so both coordinates come out NaN in that case.
  if (r == 0) pv5c_cc_where(ax->h, &where, &dx, &dy);
  // A click over other axes, or outside any axes, yields NaN. The call still returns PV5C_OK, so
  // callers must check x, y and *reply.
  if (where != ax->num) dx = dy = NAN;
  if (x) *x = dx;
  if (y) *y = dy;
  return PV5C_OK;
}

int pv5c_cc_where(pv5c *h, int32_t *axes, double *x, double *y) {
  if (!h) return PV5C_EARG;
  int32_t a = -1;
  double d[2] = {NAN, NAN};
  // The axes number and two doubles are read at fixed offsets, and memcpy avoids misaligned or
  // aliased loads. With no buffer, or one shorter than PV5_CC_AXES_SIZE, the results are -1 and
  // NaN.
  if (h->buf && h->size >= PV5_CC_AXES_SIZE) {
    const unsigned char *b = static_cast<const unsigned char *>(h->buf);
    memcpy(&a, b + PV5_CC_AXES_OFF, sizeof a);
    memcpy(d, b + PV5_CC_DATA_OFF, sizeof d);
  }
  if (axes) *axes = a;
  if (x) *x = d[0];
  if (y) *y = d[1];
  return PV5C_OK;
}

int pv5c_cmap(const char *name, int n, float *rgb) {
  // The scratch array holds 256 RGB triples, so n is limited to 1..256. Each byte is scaled to
  // 0..1; for example, 255 gives 1.0 and 128 about 0.502.
  if (!rgb || n < 1 || n > 256) return PV5C_EARG;
  unsigned char b[3 * 256];
  // An unknown name, or any other cmapfill failure, is reported as PV5C_EARG with rgb left
  // unwritten.
  if (!cmapfill(name, n, b)) return PV5C_EARG;
  for (int i = 0; i < 3 * n; i++) rgb[i] = b[i] / 255.0f;
  return PV5C_OK;
}

const char *pv5c_cmap_name(int k) { return cmapname(k); }
