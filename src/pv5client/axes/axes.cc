// The axes handle: limits, scales, viewport and labels, the frame, text
// and the cursor in data units.  The layout is worked out once it is
// needed (the frame, the first drawing, a question about the viewport) and
// kept, so everything drawn afterwards uses the same mapping.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "axes_internal.h"

namespace {

// Adapter stored in ax->measure with the client handle as ctx, so the layout measures text through
// the server's "tm" call; a transport failure returns its own code, while a nonzero server reply
// becomes PV5C_EARG naming the text.
int server_measure(void *ctx, float height, const char *text, float *w, float *h, float *d) {
  pv5c *c = static_cast<pv5c *>(ctx);
  int32_t r = 0;
  int rc = pv5c_tm(c, height, text, w, h, d, &r);
  if (rc != PV5C_OK) return rc;
  if (r != 0) return pv5c_fail(c, PV5C_EARG, "measuring \"%s\": reply %d", text, int(r));
  return PV5C_OK;
}

// Indexed by axis number (0 is x, 1 is y) and used only to name the axis in messages.
const char *kAxisName[2] = {"xlim", "ylim"};

// Rejects limits that are not finite, that are equal, or that are not above 0 on a logarithmic
// axis; reversed limits such as (10, 0) pass.
int check_limits(pv5c *h, const char *what, double lo, double hi, bool log) {
  if (!isfinite(lo) || !isfinite(hi))
    return pv5c_fail(h, PV5C_EARG, "%s: limits must be finite (%g, %g)", what, lo, hi);
  if (lo == hi) return pv5c_fail(h, PV5C_EARG, "%s: limits are equal (%g and %g)", what, lo, hi);
  if (log && (lo <= 0 || hi <= 0))
    return pv5c_fail(h, PV5C_EARG, "%s: limits of a logarithmic axis must be above 0 (%g, %g)",
                     what, lo, hi);
  return PV5C_OK;
}

// A refused pair leaves the stored limits as they were; success clears laid so the next
// axes_ensure_laid redoes layout and maps with the new limits.
int set_lim(pv5c_axes *ax, int i, double lo, double hi) {
  if (!ax) return PV5C_EARG;
  int rc = check_limits(ax->h, kAxisName[i], lo, hi, ax->setup.ax[i].log);
  if (rc != PV5C_OK) return rc;
  ax->setup.ax[i].lo = lo;
  ax->setup.ax[i].hi = hi;
  ax->laid = false;
  return PV5C_OK;
}

// Sends lines of 2 and more points as "dr" groups of width 1.
int draw_segments(pv5c_axes *ax, const std::vector<double> &segs, int32_t *reply) {
  // segs holds four doubles per segment (x0 y0 x1 y1); they are regrouped so each line's x pair
  // sits at p and its y pair at p + 2, and xy must outlive the pv5c_dr call because lines point
  // into it.
  size_t n = segs.size() / 4;
  std::vector<float> xy(segs.size());
  std::vector<pv5c_line> lines(n);
  for (size_t i = 0; i < n; i++) {
    float *p = &xy[4 * i];
    p[0] = float(segs[4 * i]), p[1] = float(segs[4 * i + 2]);      // x0 x1
    p[2] = float(segs[4 * i + 1]), p[3] = float(segs[4 * i + 3]);  // y0 y1
    // Two points, width 1 and style 1, in the axes colour.
    lines[i] = {2, 1, 1, ax->color, p, p + 2};
  }
  return pv5c_dr(ax->h, int(n), lines.data(), reply);
}

// Sends texts from index first on and stops at the first transport failure or nonzero reply;
// *reply then holds that reply while the return can still be PV5C_OK, so callers look at both.
int draw_texts(pv5c_axes *ax, const std::vector<axes_text> &texts, size_t first, int32_t *reply) {
  for (size_t i = first; i < texts.size(); i++) {
    const axes_text &t = texts[i];
    int32_t r = 0;
    int rc = pv5c_tx(ax->h, float(t.x), float(t.y), t.angle, ax->setup.th, t.just, ax->color,
                     t.text.c_str(), &r);
    if (reply) *reply = r;
    if (rc != PV5C_OK || r != 0) return rc;
  }
  return PV5C_OK;
}

// b is left, bottom, right, top; the outline returns to its start, e.g. {0.1, 0.1, 0.9, 0.6} gives
// (0.1,0.1) (0.9,0.1) (0.9,0.6) (0.1,0.6) (0.1,0.1).
int draw_box(pv5c_axes *ax, const double b[4], int32_t *reply) {
  float x[5] = {float(b[0]), float(b[2]), float(b[2]), float(b[0]), float(b[0])};
  float y[5] = {float(b[1]), float(b[1]), float(b[3]), float(b[3]), float(b[1])};
  pv5c_line l = {5, 1, 1, ax->color, x, y};
  return pv5c_dr(ax->h, 1, &l, reply);
}

}  // namespace

// Unset limits are NaN (as pv5c_axes_new leaves them); x is checked first, so with both unset the
// message names xlim.
int axes_need_limits(pv5c_axes *ax) {
  for (int i = 0; i < 2; i++)
    if (isnan(ax->setup.ax[i].lo))
      return pv5c_fail(ax->h, PV5C_EARG,
                       "%s: limits not set (give them, or autoscale from data first)",
                       kAxisName[i]);
  return PV5C_OK;
}

// laid caches the layout; every setter clears it. laid is set only after limits, layout and maps
// all succeed, so a failure leaves the work to be redone on the next call.
int axes_ensure_laid(pv5c_axes *ax) {
  if (ax->laid) return PV5C_OK;
  int rc = axes_need_limits(ax);
  if (rc != PV5C_OK) return rc;
  rc = axes_lay_out(ax->setup, ax->measure, &ax->lay);
  if (rc != PV5C_OK) return rc;
  axes_maps(ax->setup.ax, ax->lay.vp, ax->map);
  ax->laid = true;
  return PV5C_OK;
}

// Each step runs only while the previous one returned PV5C_OK with reply 0; segments are skipped
// when there are none. Serves both the axes frame and the colour bar's frame.
int axes_draw_frame_of(pv5c_axes *ax, const axes_layout &lay, const double box[4], int32_t *reply) {
  int32_t r = 0;
  int rc = draw_box(ax, box, &r);
  if (rc == PV5C_OK && r == 0 && !lay.segs.empty()) rc = draw_segments(ax, lay.segs, &r);
  if (rc == PV5C_OK && r == 0) rc = draw_texts(ax, lay.texts, 0, &r);
  if (reply) *reply = r;
  return rc;
}

// Queries the display width and the window's ratio before allocating, so an absent window or a
// zero size refuses the call with no handle made.
int pv5c_axes_new(pv5c *h, int wnum, pv5c_axes **out) {
  if (!h) return PV5C_EARG;
  if (!out) return pv5c_fail(h, PV5C_EARG, "no place for the axes");
  *out = nullptr;
  float dispw = 0, ratio = 0, dr = 0;
  int32_t r = 0;
  int rc = pv5c_gd(h, &dispw, &dr, &r);
  if (rc != PV5C_OK) return rc;
  rc = pv5c_gr(h, wnum, &ratio, &r);
  if (rc != PV5C_OK) return rc;
  // The server's words for a window that is not there ("window 1 was
  // closed", "no window 3"), as every other call gives them.
  if (r != 0) return pv5c_fail(h, PV5C_EARG, "%s", pv5c_reason(h));
  // The negated form also refuses a NaN ratio or width.
  if (!(ratio > 0) || !(dispw > 0))
    return pv5c_fail(h, PV5C_EARG, "window %d has no size to lay axes out in", wnum);
  pv5c_axes *ax = new (std::nothrow) pv5c_axes();
  if (!ax) return pv5c_fail(h, PV5C_ESYS, "out of memory");
  ax->h = h;
  ax->wnum = wnum;
  ax->dispw = dispw;
  // NaN limits mark an axis as unset for autoscaling and axes_need_limits.
  for (int i = 0; i < 2; i++) ax->setup.ax[i] = {NAN, NAN, false};
  ax->setup.ratio = ratio;
  ax->setup.vp[0] = ax->setup.vp[2] = 0;
  ax->setup.vp[1] = ax->setup.vp[3] = 0;
  ax->setup.th = 0.022f;
  ax->setup.colorbar = false;
  ax->color = 0;
  // Text is measured through this client handle.
  ax->measure = {server_measure, h};
  *out = ax;
  return PV5C_OK;
}

// Releases only the client-side handle; nothing is sent to the server.
void pv5c_axes_free(pv5c_axes *ax) { delete ax; }

int pv5c_axes_xlim(pv5c_axes *ax, double lo, double hi) { return set_lim(ax, 0, lo, hi); }
int pv5c_axes_ylim(pv5c_axes *ax, double lo, double hi) { return set_lim(ax, 1, lo, hi); }

// Both requests are checked before either flag changes, so a refused call leaves both axes as they
// were; axes with unset limits skip the check.
int pv5c_axes_log(pv5c_axes *ax, int xlog, int ylog) {
  if (!ax) return PV5C_EARG;
  int want[2] = {xlog, ylog};
  for (int i = 0; i < 2; i++) {
    const axes_axis &a = ax->setup.ax[i];
    if (want[i] && !isnan(a.lo) && (a.lo <= 0 || a.hi <= 0))
      return pv5c_fail(ax->h, PV5C_EARG,
                       "%s: limits of a logarithmic axis must be above 0 (%g, %g)", kAxisName[i],
                       a.lo, a.hi);
  }
  for (int i = 0; i < 2; i++) ax->setup.ax[i].log = want[i] != 0;
  ax->laid = false;
  return PV5C_OK;
}

// Fills only axes whose limits are unset and keeps the others; results are stored only after both
// axes succeed, so a failure on y leaves x unset as well.
int pv5c_axes_autoscale(pv5c_axes *ax, size_t n, const double *x, const double *y) {
  if (!ax) return PV5C_EARG;
  static const char *kName[2] = {"x", "y"};
  const double *v[2] = {x, y};
  if (!y) return pv5c_fail(ax->h, PV5C_EARG, "y: no data");
  if (n == 0) return pv5c_fail(ax->h, PV5C_EARG, "%s: no data (empty array)", x ? "x" : "y");
  double lo[2], hi[2];
  for (int i = 0; i < 2; i++) {
    const axes_axis &a = ax->setup.ax[i];
    if (!isnan(a.lo)) continue;
    double mn = INFINITY, mx = -INFINITY;
    // With no x the indices serve, e.g. n = 5 gives 0..4 before nice limits.
    if (!v[i]) {
      mn = 0;
      mx = double(n - 1);
    } else {
      for (size_t k = 0; k < n; k++) {
        double d = v[i][k];
        // E.g. on a logarithmic axis {-1, 0, 2, 8} gives the range 2..8.
        if (!isfinite(d) || (a.log && d <= 0)) continue;
        if (d < mn) mn = d;
        if (d > mx) mx = d;
      }
    }
    // True when no value was kept, as mn is still INFINITY.
    if (!(mn <= mx))
      return pv5c_fail(
          ax->h, PV5C_EARG,
          a.log ? "%s: no value above 0 for a logarithmic axis" : "%s: no finite value", kName[i]);
    axes_nice_limits(&mn, &mx, a.log);
    lo[i] = mn;
    hi[i] = mx;
  }
  for (int i = 0; i < 2; i++)
    if (isnan(ax->setup.ax[i].lo)) ax->setup.ax[i].lo = lo[i], ax->setup.ax[i].hi = hi[i];
  ax->laid = false;
  return PV5C_OK;
}

// Each edge must be a finite fraction of the window in 0..1; a refused call keeps the old
// viewport.
int pv5c_axes_viewport(pv5c_axes *ax, float left, float bottom, float right, float top) {
  if (!ax) return PV5C_EARG;
  float v[4] = {left, bottom, right, top};
  for (float f : v)
    if (!isfinite(f) || f < 0 || f > 1)
      return pv5c_fail(ax->h, PV5C_EARG,
                       "box: edges are fractions of the window, 0..1 (%g, %g, %g, %g)", left,
                       bottom, right, top);
  for (int i = 0; i < 4; i++) ax->setup.vp[i] = v[i];
  ax->laid = false;
  return PV5C_OK;
}

// Before the frame the labels are only stored (a null one keeps the old) for the next layout.
// After it, a copy of the setup is laid out around the frame's own viewport and only the given,
// non-empty labels are drawn.
int pv5c_axes_labels(pv5c_axes *ax, const char *xlabel, const char *ylabel, const char *title,
                     int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (reply) *reply = 0;
  const char *t[3] = {xlabel, ylabel, title};
  if (!ax->framed) {
    for (int i = 0; i < 3; i++)
      if (t[i]) ax->setup.label[i] = t[i];
    ax->laid = false;
    return PV5C_OK;
  }
  // The frame is up: its viewport stays, the labels go around it.
  axes_setup s = ax->setup;
  for (int i = 0; i < 3; i++)
    if (t[i]) s.label[i] = t[i];
  const double *vp = ax->lay.vp;
  // lay.vp holds y in plot units, where the window top is ratio; dividing gives back the fraction,
  // e.g. ratio 0.75 and vp[1] 0.15 give 0.2.
  s.vp[0] = vp[0], s.vp[1] = vp[1] / s.ratio, s.vp[2] = vp[2], s.vp[3] = vp[3] / s.ratio;
  axes_layout lay;
  int rc = axes_lay_out(s, ax->measure, &lay);
  if (rc != PV5C_OK) return rc;
  static const char *const kLabelName[3] = {"xlabel", "ylabel", "title"};
  std::vector<axes_text> only;
  for (const axes_text &x : lay.texts) {
    int k = x.role;  // the label's number, or a tick label's -1
    if (k < 0 || !t[k] || !*t[k]) continue;
    // The frame left room only for the labels it knew of: one that would
    // fall off the window is refused rather than drawn where nobody sees it.
    const double e = 1e-9;
    // The window spans 0..1 across and 0..ratio up; e allows for rounding.
    if (x.box[0] < -e || x.box[1] < -e || x.box[2] > 1 + e || x.box[3] > s.ratio + e)
      return pv5c_fail(ax->h, PV5C_EARG,
                       "%s: no room for it around the frame drawn already (give it before "
                       "the frame, or a box that leaves room)",
                       kLabelName[k]);
    only.push_back(x);
  }
  // Stored only after every label fitted; laid is left alone so the frame's layout and maps stay
  // in use.
  ax->setup.label[0] = s.label[0], ax->setup.label[1] = s.label[1], ax->setup.label[2] = s.label[2];
  return draw_texts(ax, only, 0, reply);
}

// A textheight of 0 keeps the current height; NaN fails the negated test.
int pv5c_axes_style(pv5c_axes *ax, int color, float textheight) {
  if (!ax) return PV5C_EARG;
  if (!pv5_fits16(color))
    return pv5c_fail(ax->h, PV5C_EARG, "color: index %d does not fit 16 bits", color);
  if (!(textheight >= 0 && textheight < 1))
    return pv5c_fail(ax->h, PV5C_EARG, "textheight: %g is not a height in plot units (0..1)",
                     textheight);
  ax->color = color;
  if (textheight > 0) ax->setup.th = textheight;
  ax->laid = false;
  return PV5C_OK;
}

int pv5c_axes_colorbar_room(pv5c_axes *ax, int on) {
  if (!ax) return PV5C_EARG;
  ax->setup.colorbar = on != 0;
  ax->laid = false;
  return PV5C_OK;
}

// framed is set whenever the call returns PV5C_OK, whatever the server replied.
int pv5c_axes_frame(pv5c_axes *ax, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  rc = axes_draw_frame_of(ax, ax->lay, ax->lay.vp, reply);
  if (rc == PV5C_OK) ax->framed = true;
  return rc;
}

int pv5c_axes_text(pv5c_axes *ax, double x, double y, float angle, float height, float just,
                   int color, const char *text, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (!text) return pv5c_fail(ax->h, PV5C_EARG, "text: none given");
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  double px, py;
  if (pv5c_axes_to_plot(ax, x, y, &px, &py) != PV5C_OK)
    return pv5c_fail(ax->h, PV5C_EARG, "x, y: (%g, %g) cannot be placed on these axes", x, y);
  if (!pv5_fits16(color))
    return pv5c_fail(ax->h, PV5C_EARG, "color: index %d does not fit 16 bits", color);
  // A height of 0, below 0 or NaN falls back to the axes text height.
  if (!(height > 0)) height = ax->setup.th;
  return pv5c_tx(ax->h, float(px), float(py), angle, height, just, color, text, reply);
}

int pv5c_axes_cursor(pv5c_axes *ax, int opts, double ax_x, double ax_y, int timeout_ms, double *x,
                     double *y, int32_t *ch, int32_t *reply) {
  if (!ax) return PV5C_EARG;
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  double px = 0, py = 0;
  // Bit 2 of opts asks for an anchor, mapped to plot units; without it 0, 0 is sent.
  if ((opts & 2) && pv5c_axes_to_plot(ax, ax_x, ax_y, &px, &py) != PV5C_OK)
    return pv5c_fail(ax->h, PV5C_EARG, "anchor: (%g, %g) cannot be placed on these axes", ax_x,
                     ax_y);
  float fx = 0, fy = 0;
  int32_t r = 0;
  rc = pv5c_cc(ax->h, opts, float(px), float(py), timeout_ms, &fx, &fy, ch, &r);
  if (reply) *reply = r;
  if (rc != PV5C_OK) return rc;
  double dx = NAN, dy = NAN;
  // The position comes back in plot units and is mapped to data units; a nonzero reply leaves x
  // and y NaN while the call still returns PV5C_OK.
  if (r == 0) pv5c_axes_from_plot(ax, fx, fy, &dx, &dy);
  if (x) *x = dx;
  if (y) *y = dy;
  return PV5C_OK;
}

// Needs a layout already made (the handle is const, so it cannot lay out itself); a point that
// maps to a non-finite value is refused and the outputs are left untouched.
int pv5c_axes_to_plot(const pv5c_axes *ax, double x, double y, double *px, double *py) {
  if (!ax || !ax->laid) return PV5C_EARG;
  double X = axes_fwd(ax->map[0], x), Y = axes_fwd(ax->map[1], y);
  if (!isfinite(X) || !isfinite(Y)) return PV5C_EARG;
  if (px) *px = X;
  if (py) *py = Y;
  return PV5C_OK;
}

// Needs a layout; only the plot-unit inputs are checked for being finite.
int pv5c_axes_from_plot(const pv5c_axes *ax, double px, double py, double *x, double *y) {
  if (!ax || !ax->laid || !isfinite(px) || !isfinite(py)) return PV5C_EARG;
  if (x) *x = axes_inv(ax->map[0], px);
  if (y) *y = axes_inv(ax->map[1], py);
  return PV5C_OK;
}

// Limits come out as x lo, x hi, y lo, y hi, NaN while unset, without a layout; asking for the
// viewport lays the axes out and so fails while limits are unset.
int pv5c_axes_get(pv5c_axes *ax, double lim[4], double viewport[4]) {
  if (!ax) return PV5C_EARG;
  if (lim)
    for (int i = 0; i < 2; i++)
      lim[2 * i] = ax->setup.ax[i].lo, lim[2 * i + 1] = ax->setup.ax[i].hi;
  if (!viewport) return PV5C_OK;
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  for (int i = 0; i < 4; i++) viewport[i] = ax->lay.vp[i];
  return PV5C_OK;
}
