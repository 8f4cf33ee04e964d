// Images in data units and the colour bar.  The image goes out as one
// raster whose grid rectangle is the whole image and whose image rectangle
// is only the part inside the viewport: the server then resamples just
// that part, so the image is clipped to the box without cutting the grid.
// The server wraps values beyond its colour table around, so the samples
// are clamped to vmin..vmax here first.
#include <math.h>

#include "axes_internal.h"
#include "cmap.h"

namespace {

int fail(pv5c_axes *ax, const char *fmt, double a = 0, double b = 0) {
  return pv5c_fail(ax->h, PV5C_EARG, fmt, a, b);
}

// The raster colour table: n colours at levels spread from lo to hi.
std::vector<float> level_table(int n, const float *rgb, double lo, double hi) {
  std::vector<float> t(size_t(n) * 4);
  for (int i = 0; i < n; i++) {
    t[size_t(4 * i)] = float(lo + (hi - lo) * i / (n - 1));
    for (int c = 0; c < 3; c++) t[size_t(4 * i + 1 + c)] = rgb[3 * i + c];
  }
  return t;
}

int draw_colorbar(pv5c_axes *ax, int n, const float *rgb, double lo, double hi, int32_t *reply) {
  double box[4];
  axes_colorbar_box(ax->lay, ax->setup.th, box);
  const int kSteps = 256;
  std::vector<float> z(size_t(2 * kSteps));
  for (int i = 0; i < kSteps; i++)
    z[size_t(2 * i)] = z[size_t(2 * i + 1)] = float(lo + (hi - lo) * i / (kSteps - 1));
  std::vector<float> ctab = level_table(n, rgb, float(lo), float(hi));
  float rect[4] = {float(box[0]), float(box[1]), float(box[2]), float(box[3])};
  int32_t r = 0;
  int rc = pv5c_grid(ax->h, ax->wnum, 0, 2, kSteps, rect, rect, n, ctab.data(), z.data(), &r);
  if (reply) *reply = r;
  if (rc != PV5C_OK || r != 0) return rc;
  axes_layout bar;
  rc = axes_lay_out_bar(box, lo, hi, ax->setup.th, ax->measure, &bar);
  if (rc != PV5C_OK) return rc;
  return axes_draw_frame_of(ax, bar, box, reply);
}

}  // namespace

int pv5c_axes_image(pv5c_axes *ax, int iw, int ih, const float *z, const double extent[4],
                    int ncolors, const float *rgb, double vmin, double vmax, int colorbar,
                    int32_t *reply) {
  if (!ax) return PV5C_EARG;
  if (!z || iw < 2 || ih < 2)
    return pv5c_fail(ax->h, PV5C_EARG, "z: %d x %d samples, at least 2 x 2 needed", iw, ih);
  if (size_t(iw) * size_t(ih) > size_t(INT32_MAX))
    return pv5c_fail(ax->h, PV5C_EARG, "z: grid too large");
  if (!extent) return pv5c_fail(ax->h, PV5C_EARG, "extent: none given");
  if (!rgb || ncolors < 2 || ncolors > 256)
    return pv5c_fail(ax->h, PV5C_EARG, "cmap: %d colours, 2..256 needed", ncolors);
  for (int i = 0; i < 4; i++)
    if (!isfinite(extent[i])) return fail(ax, "extent: not finite (%g)", extent[i]);
  if (extent[0] == extent[1] || extent[2] == extent[3])
    return fail(ax, "extent: the image has no width or height (%g, %g)", extent[1] - extent[0],
                extent[3] - extent[2]);
  if (!isnan(vmin) && !isfinite(vmin)) return fail(ax, "vmin: not finite (%g)", vmin);
  if (!isnan(vmax) && !isfinite(vmax)) return fail(ax, "vmax: not finite (%g)", vmax);
  if (!isnan(vmin) && !isnan(vmax) && vmin >= vmax)
    return fail(ax, "vmin, vmax: %g is not below %g", vmin, vmax);
  size_t total = size_t(iw) * size_t(ih);
  double lo = INFINITY, hi = -INFINITY;
  for (size_t i = 0; i < total; i++)
    if (isfinite(z[i])) lo = fmin(lo, z[i]), hi = fmax(hi, z[i]);
  if (isnan(vmin) || isnan(vmax)) {
    if (!(lo <= hi)) return fail(ax, "z: no finite sample to scale the colours by");
    if (!isnan(vmin)) lo = vmin;
    if (!isnan(vmax)) hi = vmax;
    if (lo >= hi) {  // one value (or limits that cross it): a range around it
      double d = lo == 0 ? 1 : fabs(lo) * 0.1;
      if (!isnan(vmin))
        hi = lo + 2 * d;
      else if (!isnan(vmax))
        lo = hi - 2 * d;
      else
        lo -= d, hi += d;
    }
  } else {
    lo = vmin;
    hi = vmax;
  }
  int rc = axes_ensure_laid(ax);
  if (rc != PV5C_OK) return rc;
  double gx0 = axes_fwd(ax->map[0], extent[0]), gx1 = axes_fwd(ax->map[0], extent[1]);
  double gy0 = axes_fwd(ax->map[1], extent[2]), gy1 = axes_fwd(ax->map[1], extent[3]);
  if (!isfinite(gx0) || !isfinite(gx1) || !isfinite(gy0) || !isfinite(gy1))
    return fail(ax, "extent: a logarithmic axis needs it above 0 (%g, %g)",
                fmin(extent[0], extent[1]), fmin(extent[2], extent[3]));
  if (reply) *reply = 0;
  const double *vp = ax->lay.vp;
  float pix[4] = {float(fmax(fmin(gx0, gx1), vp[0])), float(fmax(fmin(gy0, gy1), vp[1])),
                  float(fmin(fmax(gx0, gx1), vp[2])), float(fmin(fmax(gy0, gy1), vp[3]))};
  if (pix[0] < pix[2] && pix[1] < pix[3]) {
    std::vector<float> s(z, z + total);
    // A NaN sample fails every comparison and would reach the server as
    // NaN, which colours it at the top of the table: it is put at vmin, the
    // lowest colour, as the Python package draws NaN samples.
    for (float &v : s)
      if (!(v >= lo))
        v = float(lo);
      else if (v > hi)
        v = float(hi);
    std::vector<float> ctab = level_table(ncolors, rgb, lo, hi);
    // The grid rectangle runs from the first sample to the last, reversed
    // where an axis (or the extent) is.
    float dat[4] = {float(gx0), float(gy0), float(gx1), float(gy1)};
    int32_t r = 0;
    rc = pv5c_grid(ax->h, ax->wnum, 0, iw, ih, pix, dat, ncolors, ctab.data(), s.data(), &r);
    if (reply) *reply = r;
    if (rc != PV5C_OK || r != 0) return rc;
  }
  if (colorbar) return draw_colorbar(ax, ncolors, rgb, lo, hi, reply);
  return PV5C_OK;
}

int pv5c_cmap(const char *name, int n, float *rgb) {
  if (!rgb || n < 1 || n > 256) return PV5C_EARG;
  unsigned char b[3 * 256];
  if (!cmapfill(name, n, b)) return PV5C_EARG;
  for (int i = 0; i < 3 * n; i++) rgb[i] = b[i] / 255.0f;
  return PV5C_OK;
}

const char *pv5c_cmap_name(int k) { return cmapname(k); }
