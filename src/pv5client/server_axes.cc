// Axes that the server keeps (pv5axes.h, pv5c_ax_*): thin encoders of the
// "ax", "al", "ab", "as", "ad", "ai", "ae", "ag" and "aq" records.  The server lays the axes
// out and maps the data; the library only splits long series into pieces
// that fit the buffer.
#include <math.h>
#include <string.h>

#include "client_internal.h"
#include "pv5axes.h"

namespace {

unsigned char *bytes(pv5c *h) { return static_cast<unsigned char *>(h->buf); }

template <class T>
void put(pv5c *h, size_t off, const T &v) {
  memcpy(bytes(h) + off, &v, sizeof v);
}

int32_t slot_s32(pv5c *h) {
  int32_t v;
  memcpy(&v, bytes(h) + PV5_SLOT1_OFF, sizeof v);
  return v;
}

// Points a record with a head of off bytes carries at most.
size_t piece_points(pv5c *h, size_t off) { return h->size > off ? (h->size - off) / 16 : 0; }

void put_points(pv5c *h, size_t off, size_t n, const double *x, const double *y) {
  if (!n) return;
  memcpy(bytes(h) + off, x, n * 8);
  memcpy(bytes(h) + off + n * 8, y, n * 8);
}

// The rest of a series after its first piece, appended piece by piece;
// stops at the first reply that is not 0.  replace goes with the first
// piece, last (PV5_AD_FLUSH or 0) with the last.
int send_rest(pv5c *h, int wnum, int axes, int series, int replace, size_t n, const double *x,
              const double *y, int32_t *reply, int32_t last = 0) {
  size_t per = piece_points(h, sizeof(pv5ad));
  if (per == 0) return pv5c_fail(h, PV5C_EARG, "the buffer holds no point of a series");
  size_t done = 0;
  do {
    size_t k = n - done < per ? n - done : per;
    int rc = pv5c_begin_record(h, "ad", wnum, PV5_AD_SIZE(k));
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5ad, axes), int32_t(axes));
    put(h, offsetof(pv5ad, series), int32_t(series));
    int32_t more = done + k < n ? PV5_AD_MORE : last;
    put(h, offsetof(pv5ad, replace), int32_t(done == 0 ? replace : 0) | more);
    put(h, offsetof(pv5ad, n), int32_t(k));
    put_points(h, sizeof(pv5ad), k, x + done, y + done);
    int32_t r;
    rc = pv5c_command(h, PV5_AD_SIZE(k), &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    if (r != 0) return PV5C_OK;
    done += k;
  } while (done < n);
  return PV5C_OK;
}

int new_axes(pv5c *h, int wnum, int rows, int cols, int row, int col, const double box[4],
             int32_t *axes, int32_t *reply) {
  int rc = pv5c_begin_record(h, "ax", wnum, sizeof(pv5ax));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ax, rows), int32_t(rows));
  put(h, offsetof(pv5ax, cols), int32_t(cols));
  put(h, offsetof(pv5ax, row), int32_t(row));
  put(h, offsetof(pv5ax, col), int32_t(col));
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5ax, box) + 8 * size_t(i), box[i]);
  int32_t r;
  rc = pv5c_command(h, sizeof(pv5ax), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (axes) *axes = r == 0 ? slot_s32(h) : -1;
  return PV5C_OK;
}

}  // namespace

int pv5c_ax_grid(pv5c *h, int wnum, int rows, int cols, int row, int col, int32_t *axes,
                 int32_t *reply) {
  if (rows < 1) return pv5c_fail(h, PV5C_EARG, "rows: %d is below 1", rows);
  const double none[4] = {0, 0, 0, 0};
  return new_axes(h, wnum, rows, cols, row, col, none, axes, reply);
}

int pv5c_ax_box(pv5c *h, int wnum, double left, double bottom, double right, double top,
                int32_t *axes, int32_t *reply) {
  const double box[4] = {left, bottom, right, top};
  return new_axes(h, wnum, 0, 0, 0, 0, box, axes, reply);
}

int pv5c_ax_limits(pv5c *h, int wnum, int axes, int log, const double lim[4], int32_t *reply) {
  int rc = pv5c_begin_record(h, "al", wnum, sizeof(pv5al));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5al, axes), int32_t(axes));
  put(h, offsetof(pv5al, log), int32_t(log));
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5al, lim) + 8 * size_t(i), lim ? lim[i] : NAN);
  return pv5c_command(h, sizeof(pv5al), reply);
}

int pv5c_ax_label(pv5c *h, int wnum, int axes, int role, const char *text, int32_t *reply) {
  if (!text) text = "";
  size_t len = offsetof(pv5ab, text) + strlen(text) + 1;
  int rc = pv5c_begin_record(h, "ab", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ab, axes), int32_t(axes));
  put(h, offsetof(pv5ab, role), int32_t(role));
  memcpy(bytes(h) + offsetof(pv5ab, text), text, strlen(text) + 1);
  return pv5c_command(h, len, reply);
}

int pv5c_ax_series(pv5c *h, int wnum, int axes, int kind, int style, float width,
                   const float rgb[3], size_t n, const double *x, const double *y, int32_t *series,
                   int32_t *reply) {
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  size_t per = piece_points(h, sizeof(pv5as));
  size_t k = n < per ? n : per;
  int rc = pv5c_begin_record(h, "as", wnum, PV5_AS_SIZE(k));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5as, axes), int32_t(axes));
  put(h, offsetof(pv5as, kind), int32_t(kind));
  put(h, offsetof(pv5as, style), int32_t(style));
  put(h, offsetof(pv5as, width), width);
  for (int i = 0; i < 3; i++) put(h, offsetof(pv5as, rgb) + 4 * size_t(i), rgb ? rgb[i] : 0.0f);
  put(h, offsetof(pv5as, n), int32_t(k));
  put_points(h, sizeof(pv5as), k, x, y);
  int32_t r;
  rc = pv5c_command(h, PV5_AS_SIZE(k), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  int32_t s = r == 0 ? slot_s32(h) : -1;
  if (series) *series = s;
  if (r != 0 || k == n) return PV5C_OK;
  return send_rest(h, wnum, axes, s, 0, n - k, x + k, y + k, reply);
}

int pv5c_ax_set_data(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                     const double *y, int32_t *reply) {
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  return send_rest(h, wnum, axes, series, 1, n, x, y, reply);
}

int pv5c_ax_set_data_fl(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                        const double *y, int32_t *reply) {
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  return send_rest(h, wnum, axes, series, 1, n, x, y, reply, PV5_AD_FLUSH);
}

int pv5c_ax_image(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                  const double extent[4], int ncolors, const float *rgb, double vmin, double vmax,
                  int colorbar, int32_t *series, int32_t *reply) {
  if (series) *series = -1;
  if (iw < 0 || ih < 0) return pv5c_fail(h, PV5C_EARG, "iw x ih: %d x %d", iw, ih);
  size_t total = size_t(iw) * size_t(ih);
  if (total && !z) return pv5c_fail(h, PV5C_EARG, "z: null with %zu samples", total);
  if (!extent) return pv5c_fail(h, PV5C_EARG, "extent: null");
  if (!rgb || ncolors < 0 || ncolors > PV5_AI_MAXCOLORS)
    return pv5c_fail(h, PV5C_EARG, "rgb: %d colours, 2..%d needed", ncolors, PV5_AI_MAXCOLORS);
  // The server checks every field; the library only cuts the samples to
  // the buffer: as many as fit after the colours, the rest in "ae" pieces.
  size_t head = PV5_AI_SIZE(ncolors, 0);
  size_t k = h->size > head ? (h->size - head) / 4 : 0;
  if (k > total) k = total;
  int rc = pv5c_begin_record(h, "ai", wnum, PV5_AI_SIZE(ncolors, k));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ai, axes), int32_t(axes));
  put(h, offsetof(pv5ai, iw), int32_t(iw));
  put(h, offsetof(pv5ai, ih), int32_t(ih));
  put(h, offsetof(pv5ai, ncolors), int32_t(ncolors));
  put(h, offsetof(pv5ai, colorbar), int32_t(colorbar != 0));
  put(h, offsetof(pv5ai, n), int32_t(k));
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5ai, extent) + 8 * size_t(i), extent[i]);
  put(h, offsetof(pv5ai, vmin), vmin);
  put(h, offsetof(pv5ai, vmax), vmax);
  if (ncolors) memcpy(bytes(h) + sizeof(pv5ai), rgb, 12 * size_t(ncolors));
  if (k) memcpy(bytes(h) + head, z, 4 * k);
  int32_t r;
  rc = pv5c_command(h, PV5_AI_SIZE(ncolors, k), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r != 0) return PV5C_OK;
  int32_t s = slot_s32(h);
  if (series) *series = s;
  size_t per = h->size > sizeof(pv5ae) ? (h->size - sizeof(pv5ae)) / 4 : 0;
  if (k < total && per == 0)
    return pv5c_fail(h, PV5C_EARG, "the buffer holds no sample of an image");
  for (size_t done = k; done < total;) {
    size_t m = total - done < per ? total - done : per;
    rc = pv5c_begin_record(h, "ae", wnum, PV5_AE_SIZE(m));
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5ae, axes), int32_t(axes));
    put(h, offsetof(pv5ae, series), s);
    put(h, offsetof(pv5ae, offset), int32_t(done));
    put(h, offsetof(pv5ae, n), int32_t(m));
    memcpy(bytes(h) + sizeof(pv5ae), z + done, 4 * m);
    rc = pv5c_command(h, PV5_AE_SIZE(m), &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    if (r != 0) return PV5C_OK;
    done += m;
  }
  return PV5C_OK;
}

int pv5c_ax_text(pv5c *h, int wnum, int axes, double x, double y, float size, float angle,
                 float just, const float rgb[3], const char *text, int32_t *reply) {
  if (!text) text = "";
  size_t len = offsetof(pv5at, text) + strlen(text) + 1;
  int rc = pv5c_begin_record(h, "at", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5at, axes), int32_t(axes));
  put(h, offsetof(pv5at, size), size);
  put(h, offsetof(pv5at, angle), angle);
  put(h, offsetof(pv5at, just), just);
  for (int i = 0; i < 3; i++) put(h, offsetof(pv5at, rgb) + 4 * size_t(i), rgb ? rgb[i] : 0.0f);
  put(h, offsetof(pv5at, unused), int32_t(0));
  put(h, offsetof(pv5at, x), x);
  put(h, offsetof(pv5at, y), y);
  memcpy(bytes(h) + offsetof(pv5at, text), text, strlen(text) + 1);
  return pv5c_command(h, len, reply);
}

int pv5c_ax_view(pv5c *h, int wnum, int axes, double lim[4], int32_t *reply) {
  int rc = pv5c_begin_record(h, "aq", wnum, PV5_AQ_REPLY_SIZE);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5aq, axes), int32_t(axes));
  int32_t r;
  rc = pv5c_command(h, sizeof(pv5aq), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r == 0 && lim) memcpy(lim, bytes(h) + PV5_AQ_LIM_OFF, 4 * sizeof(double));
  return PV5C_OK;
}

int pv5c_save_page(pv5c *h, int wnum, int scale, double width_in, double height_in,
                   const char *path, int32_t *reply) {
  if (!path) return pv5c_fail(h, PV5C_EARG, "path: null");
  size_t len = offsetof(pv5sp, path) + strlen(path) + 1;
  int rc = pv5c_begin_record(h, "sp", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5sp, scale), int32_t(scale));
  put(h, offsetof(pv5sp, unused), int32_t(0));
  put(h, offsetof(pv5sp, size), width_in);
  put(h, offsetof(pv5sp, size) + 8, height_in);
  memcpy(bytes(h) + offsetof(pv5sp, path), path, strlen(path) + 1);
  return pv5c_command(h, len, reply);
}

namespace {

// An "ag" record: what, arg, a line's width, colour and value, and text.
int guide(pv5c *h, int wnum, int axes, int what, int arg, float width, const float rgb[3],
          double value, const char *text, int32_t *reply) {
  if (!text) text = "";
  size_t len = offsetof(pv5ag, text) + strlen(text) + 1;
  int rc = pv5c_begin_record(h, "ag", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ag, axes), int32_t(axes));
  put(h, offsetof(pv5ag, what), int32_t(what));
  put(h, offsetof(pv5ag, arg), int32_t(arg));
  put(h, offsetof(pv5ag, width), width);
  for (int i = 0; i < 3; i++) put(h, offsetof(pv5ag, rgb) + 4 * size_t(i), rgb ? rgb[i] : 0.0f);
  put(h, offsetof(pv5ag, unused), int32_t(0));
  put(h, offsetof(pv5ag, value), value);
  memcpy(bytes(h) + offsetof(pv5ag, text), text, strlen(text) + 1);
  return pv5c_command(h, len, reply);
}

}  // namespace

int pv5c_legend_loc(const char *name) {
  static const char *const names[] = {"best",       "upper left",  "upper right",
                                      "lower left", "lower right", "outside right"};
  if (!name || strcmp(name, "off") == 0) return PV5C_LEGEND_OFF;
  for (int i = 0; i < 6; i++)
    if (strcmp(name, names[i]) == 0) return i;
  return -2;
}

int pv5c_ax_series_label(pv5c *h, int wnum, int axes, int series, const char *label,
                         int32_t *reply) {
  return guide(h, wnum, axes, PV5_AG_LABEL, series, 0, nullptr, 0, label, reply);
}

int pv5c_ax_legend(pv5c *h, int wnum, int axes, int loc, int32_t *reply) {
  return guide(h, wnum, axes, PV5_AG_LEGEND, loc, 0, nullptr, 0, "", reply);
}

int pv5c_ax_gridlines(pv5c *h, int wnum, int axes, int on, int32_t *reply) {
  return guide(h, wnum, axes, PV5_AG_GRID, on ? 1 : 0, 0, nullptr, 0, "", reply);
}

int pv5c_ax_line(pv5c *h, int wnum, int axes, int vertical, double v, int style, float width,
                 const float rgb[3], int32_t *reply) {
  return guide(h, wnum, axes, vertical ? PV5_AG_VLINE : PV5_AG_HLINE, style, width, rgb, v, "",
               reply);
}
