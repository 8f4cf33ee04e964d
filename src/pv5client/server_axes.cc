// Axes that the server keeps (pv5axes.h, pv5c_ax_*): thin encoders of the
// "ax", "al", "ab", "as", "ad", "ai", "ae", "ac", "am", "ag", "ar" and "aq"
// records.  The server lays the axes out and maps the data; the library
// only splits long series into pieces that fit the buffer.
#include <math.h>
#include <string.h>
#include <strings.h>

#include "client_internal.h"
#include "pv5axes.h"

namespace {

// The shared buffer as raw bytes. Every encoder here writes its record at offset 0 of it and reads
// the reply's slots back from the same memory.
unsigned char *bytes(pv5c *h) { return static_cast<unsigned char *>(h->buf); }

// Copies v unaligned at offset off, so the width written is v's C++ type. This is why callers cast
// each field to int32_t, float or double: passing a plain int or size_t would write the wrong
// number of bytes.
template <class T>
void put(pv5c *h, size_t off, const T &v) {
  memcpy(bytes(h) + off, &v, sizeof v);
}

// Result slot 1 read as a 32-bit integer. Every caller reads it only after a reply of 0, where it
// holds the number of the new axes or series.
int32_t slot_s32(pv5c *h) {
  int32_t v;
  memcpy(&v, bytes(h) + PV5_SLOT1_OFF, sizeof v);
  return v;
}

// Points a record with a head of off bytes carries at most.
size_t piece_points(pv5c *h, size_t off) {
  // Gives 0 when the buffer is no larger than the head. Each caller turns that into an error or a
  // record of no points before sending.
  return h->size > off ? (h->size - off) / PV5_AX_POINT_SIZE : 0;
}

// The n x values go first as 8-byte doubles, then all n y values, not as pairs. Nothing is copied
// for n of 0, so null x and y are harmless then.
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
  // With per of 0 the loop below could never advance, so it is refused before any record goes out.
  size_t per = piece_points(h, sizeof(pv5ad));
  if (per == 0) return pv5c_fail(h, PV5C_EARG, "the buffer holds no point of a series");
  size_t done = 0;
  // do-while sends at least one record, so n of 0 still sends one empty "ad" carrying replace and
  // last.
  do {
    // Example: n 1000 with per 300 sends pieces of 300, 300, 300 and 100 points.
    size_t k = n - done < per ? n - done : per;
    int rc = pv5c_begin_record(h, "ad", wnum, PV5_AD_SIZE(k));
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5ad, axes), int32_t(axes));
    put(h, offsetof(pv5ad, series), int32_t(series));
    int32_t more = done + k < n ? PV5_AD_MORE : last;
    // replace goes only into the first piece, and every piece but the final one carries
    // PV5_AD_MORE. In the example the flags run replace|MORE, MORE, MORE, then last.
    put(h, offsetof(pv5ad, replace), int32_t(done == 0 ? replace : 0) | more);
    put(h, offsetof(pv5ad, n), int32_t(k));
    put_points(h, sizeof(pv5ad), k, x + done, y + done);
    int32_t r;
    rc = pv5c_command(h, PV5_AD_SIZE(k), &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    // A refusal returns PV5C_OK with the non-zero reply and leaves the rest unsent. A transport
    // failure above returns its status instead, with reply untouched.
    if (r != 0) return PV5C_OK;
    done += k;
  } while (done < n);
  return PV5C_OK;
}

// pv5c_ax_grid and pv5c_ax_box both end here in one "ax" record. Each fills the part it does not
// use with zeros: a zero box for a grid cell, zero grid fields for a box.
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
  // On refusal axes is set to -1, so no caller keeps a number read from a stale slot.
  if (axes) *axes = r == 0 ? slot_s32(h) : -1;
  return PV5C_OK;
}

}  // namespace

int pv5c_ax_grid(pv5c *h, int wnum, int rows, int cols, int row, int col, int32_t *axes,
                 int32_t *reply) {
  // Only rows is checked here; cols, row and col go out as given. pv5c_ax_box sends rows of 0 with
  // its box.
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
  // A null lim sends four NaNs in place of the limits.
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5al, lim) + 8 * size_t(i), lim ? lim[i] : NAN);
  return pv5c_command(h, sizeof(pv5al), reply);
}

int pv5c_ax_label(pv5c *h, int wnum, int axes, int role, const char *text, int32_t *reply) {
  // A null label goes as the empty text. len counts the text and its 0 byte, so the record ends
  // right after them.
  if (!text) text = "";
  size_t len = offsetof(pv5ab, text) + strlen(text) + 1;
  int rc = pv5c_begin_record(h, "ab", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ab, axes), int32_t(axes));
  put(h, offsetof(pv5ab, role), int32_t(role));
  memcpy(bytes(h) + offsetof(pv5ab, text), text, strlen(text) + 1);
  return pv5c_command(h, len, reply);
}

// The first points travel in the "as" record that makes the series. Once slot 1 names the series,
// send_rest appends the rest in "ad" pieces with replace 0. Example: 1000 points, with room for
// 300 after either head, go as 300 in "as", then 300, 300 and 100 in "ad".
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
  // s is -1 on refusal, and *series gets that value too.
  int32_t s = r == 0 ? slot_s32(h) : -1;
  if (series) *series = s;
  // Ends here on a refusal, or when every point fit the first record. This includes n of 0, which
  // pv5c_ax_scatter uses to make an empty series.
  if (r != 0 || k == n) return PV5C_OK;
  return send_rest(h, wnum, axes, s, 0, n - k, x + k, y + k, reply);
}

int pv5c_ax_set_data(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                     const double *y, int32_t *reply) {
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  // replace 1 marks the first "ad" piece, so these points replace the series' old ones. Later
  // pieces append to them.
  return send_rest(h, wnum, axes, series, 1, n, x, y, reply);
}

namespace {

// Error bars in "ar" records: the first to series (-1: a new one, whose
// number the reply gives), replacing its points when replace; each
// further piece appended; every piece but the last marked PV5_AD_MORE.
int send_errorbars(pv5c *h, int wnum, int axes, int series, int replace, size_t n, const double *x,
                   const double *y, const double *ylo, const double *yhi, const double *xlo,
                   const double *xhi, float capsize, float width, int style, const float rgb[3],
                   int32_t *out, int32_t *reply) {
  // out stays -1 on every early failure or refusal. It takes the series' number only once the
  // first piece is accepted.
  if (out) *out = -1;
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  // has is built from the lo arrays alone, so at least one of ylo and xlo is required.
  if (!ylo && !xlo) return pv5c_fail(h, PV5C_EARG, "ylo, xlo: no errors given");
  // A missing upper error is the lower one: symmetric bars.
  if (!yhi) yhi = ylo;
  if (!xhi) xhi = xlo;
  // Example: with only ylo given, yhi becomes ylo and the copy below writes four columns: x, y,
  // ylo and ylo again.
  const int has = (ylo ? PV5_AR_Y : 0) | (xlo ? PV5_AR_X : 0);
  const size_t values = size_t(PV5_AR_VALUES(has));
  // per is the points whose values columns of 8 bytes each fit after the head.
  size_t per = h->size > sizeof(pv5ar) ? (h->size - sizeof(pv5ar)) / (8 * values) : 0;
  if (per == 0) return pv5c_fail(h, PV5C_EARG, "the buffer holds no point of error bars");
  size_t done = 0;
  // As in send_rest, n of 0 still sends one record, and with series -1 that record asks for a new
  // series.
  do {
    size_t k = n - done < per ? n - done : per;
    int rc = pv5c_begin_record(h, "ar", wnum, PV5_AR_SIZE(has, k));
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5ar, axes), int32_t(axes));
    put(h, offsetof(pv5ar, series), int32_t(series));
    int32_t more = done + k < n ? PV5_AD_MORE : 0;
    put(h, offsetof(pv5ar, replace), int32_t(done == 0 ? replace : 0) | more);
    put(h, offsetof(pv5ar, has), int32_t(has));
    put(h, offsetof(pv5ar, capsize), capsize);
    put(h, offsetof(pv5ar, width), width);
    for (int i = 0; i < 3; i++) put(h, offsetof(pv5ar, rgb) + 4 * size_t(i), rgb ? rgb[i] : 0.0f);
    put(h, offsetof(pv5ar, style), int32_t(style));
    put(h, offsetof(pv5ar, n), int32_t(k));
    put(h, offsetof(pv5ar, unused), int32_t(0));
    // Each present column is laid out whole, in this order, after the last. A null column is
    // skipped and takes no room.
    const double *cols[6] = {x, y, ylo, yhi, xlo, xhi};
    size_t off = sizeof(pv5ar);
    for (int c = 0; c < 6; c++) {
      if (!cols[c] || !k) continue;
      memcpy(bytes(h) + off, cols[c] + done, 8 * k);
      off += 8 * k;
    }
    int32_t r;
    rc = pv5c_command(h, PV5_AR_SIZE(has, k), &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    if (r != 0) return PV5C_OK;
    // Only the first accepted piece's slot 1 is read. Every later piece is sent to that number,
    // which matters when series was -1.
    if (done == 0) {
      series = slot_s32(h);
      if (out) *out = series;
    }
    done += k;
  } while (done < n);
  return PV5C_OK;
}

}  // namespace

int pv5c_ax_errorbar(pv5c *h, int wnum, int axes, size_t n, const double *x, const double *y,
                     const double *ylo, const double *yhi, const double *xlo, const double *xhi,
                     float capsize, float width, int style, const float rgb[3], int32_t *series,
                     int32_t *reply) {
  // series -1 and replace 0: the first "ar" record asks for a new series, and its look fields go
  // with it.
  return send_errorbars(h, wnum, axes, -1, 0, n, x, y, ylo, yhi, xlo, xhi, capsize, width, style,
                        rgb, series, reply);
}

int pv5c_ax_errorbar_data(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                          const double *y, const double *ylo, const double *yhi, const double *xlo,
                          const double *xhi, int32_t *reply) {
  // -1 would ask for a new series, so negative numbers are refused here. The look fields go as
  // zeros and out is null, so no number is reported back.
  if (series < 0) return pv5c_fail(h, PV5C_EARG, "series: %d is not a series' number", series);
  return send_errorbars(h, wnum, axes, series, 1, n, x, y, ylo, yhi, xlo, xhi, 0, 0, 0, nullptr,
                        nullptr, reply);
}

namespace {

// Samples k.. of an image's or a grid's total (what) after its first
// record, in "ae" pieces to series s; stops at the first reply that is not
// 0.
int send_samples(pv5c *h, int wnum, int axes, int32_t s, const float *z, size_t k, size_t total,
                 const char *what, int32_t *reply) {
  // k samples went in the first record, so the loop starts at k. per is checked only when samples
  // remain, so k == total sends nothing and never fails.
  size_t per = h->size > sizeof(pv5ae) ? (h->size - sizeof(pv5ae)) / PV5_AX_SAMPLE_SIZE : 0;
  if (k < total && per == 0)
    return pv5c_fail(h, PV5C_EARG, "the buffer holds no sample of %s", what);
  for (size_t done = k; done < total;) {
    size_t m = total - done < per ? total - done : per;
    int rc = pv5c_begin_record(h, "ae", wnum, PV5_AE_SIZE(m));
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5ae, axes), int32_t(axes));
    put(h, offsetof(pv5ae, series), s);
    // offset is the index of the piece's first sample. Example: total 10000, k 2000 and per 3000
    // send 3000 at 2000, 3000 at 5000, then 2000 at 8000.
    put(h, offsetof(pv5ae, offset), int32_t(done));
    put(h, offsetof(pv5ae, n), int32_t(m));
    memcpy(bytes(h) + sizeof(pv5ae), z + done, PV5_AX_SAMPLE_SIZE * m);
    int32_t r;
    rc = pv5c_command(h, PV5_AE_SIZE(m), &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    if (r != 0) return PV5C_OK;
    done += m;
  }
  return PV5C_OK;
}

}  // namespace

int pv5c_ax_set_data_fl(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                        const double *y, int32_t *reply) {
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  // Same as pv5c_ax_set_data, except the last piece carries PV5_AD_FLUSH instead of 0.
  return send_rest(h, wnum, axes, series, 1, n, x, y, reply, PV5_AD_FLUSH);
}

int pv5c_ax_image(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                  const double extent[4], int ncolors, const float *rgb, double vmin, double vmax,
                  int colorbar, int32_t *series, int32_t *reply) {
  // *series stays -1 until the "ai" record is accepted.
  if (series) *series = -1;
  if (iw < 0 || ih < 0) return pv5c_fail(h, PV5C_EARG, "iw x ih: %d x %d", iw, ih);
  size_t total = size_t(iw) * size_t(ih);
  if (total && !z) return pv5c_fail(h, PV5C_EARG, "z: null with %zu samples", total);
  if (!extent) return pv5c_fail(h, PV5C_EARG, "extent: null");
  // rgb must be non-null even with 0 colours. The count is only bounded by 0..PV5_AI_MAXCOLORS
  // here.
  if (!rgb || ncolors < 0 || ncolors > PV5_AI_MAXCOLORS)
    return pv5c_fail(h, PV5C_EARG, "rgb: %d colours, 2..%d needed", ncolors, PV5_AI_MAXCOLORS);
  // The server checks every field; the library only cuts the samples to
  // the buffer: as many as fit after the colours, the rest in "ae" pieces.
  size_t head = PV5_AI_SIZE(ncolors, 0);
  // k is the samples that fit after the head and the colours, capped at total. Samples from index
  // k on go through send_samples in "ae" pieces.
  size_t k = h->size > head ? (h->size - head) / PV5_AX_SAMPLE_SIZE : 0;
  if (k > total) k = total;
  int rc = pv5c_begin_record(h, "ai", wnum, PV5_AI_SIZE(ncolors, k));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ai, axes), int32_t(axes));
  put(h, offsetof(pv5ai, iw), int32_t(iw));
  put(h, offsetof(pv5ai, ih), int32_t(ih));
  put(h, offsetof(pv5ai, ncolors), int32_t(ncolors));
  // Any non-zero colorbar goes out as 1.
  put(h, offsetof(pv5ai, colorbar), int32_t(colorbar != 0));
  put(h, offsetof(pv5ai, n), int32_t(k));
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5ai, extent) + 8 * size_t(i), extent[i]);
  put(h, offsetof(pv5ai, vmin), vmin);
  put(h, offsetof(pv5ai, vmax), vmax);
  // The colours sit right after the fixed head. The samples start at head, which PV5_AI_SIZE with
  // 0 samples puts just past the colours.
  if (ncolors) memcpy(bytes(h) + sizeof(pv5ai), rgb, PV5_AX_RGB_SIZE * size_t(ncolors));
  if (k) memcpy(bytes(h) + head, z, PV5_AX_SAMPLE_SIZE * k);
  int32_t r;
  rc = pv5c_command(h, PV5_AI_SIZE(ncolors, k), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r != 0) return PV5C_OK;
  int32_t s = slot_s32(h);
  if (series) *series = s;
  return send_samples(h, wnum, axes, s, z, k, total, "an image", reply);
}

int pv5c_ax_contour(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                    const double extent[4], int filled, int nlevels, const double *levels,
                    int count, int ncolors, const float *rgb, int style, float width,
                    int32_t *series, int32_t *reply) {
  if (series) *series = -1;
  if (iw < 0 || ih < 0) return pv5c_fail(h, PV5C_EARG, "iw x ih: %d x %d", iw, ih);
  size_t total = size_t(iw) * size_t(ih);
  if (total && !z) return pv5c_fail(h, PV5C_EARG, "z: null with %zu samples", total);
  if (!extent) return pv5c_fail(h, PV5C_EARG, "extent: null");
  // Levels may be 0, but a contour needs at least 1 colour, where an image accepts 0.
  if (nlevels < 0 || nlevels > PV5_AC_MAXLEVELS || (nlevels && !levels))
    return pv5c_fail(h, PV5C_EARG, "levels: %d of them, 0..%d needed", nlevels, PV5_AC_MAXLEVELS);
  if (!rgb || ncolors < 1 || ncolors > PV5_AI_MAXCOLORS)
    return pv5c_fail(h, PV5C_EARG, "rgb: %d colours, 1..%d needed", ncolors, PV5_AI_MAXCOLORS);
  // The server checks every field; the library only cuts the samples to
  // the buffer, as for an image.
  size_t head = PV5_AC_SIZE(nlevels, ncolors, 0);
  // Example: 4000 bytes free after the head hold 1000 samples. A 50 x 40 grid then sends 1000 here
  // and 1000 in one "ae" piece if the buffer holds that many.
  size_t k = h->size > head ? (h->size - head) / 4 : 0;
  if (k > total) k = total;
  int rc = pv5c_begin_record(h, "ac", wnum, PV5_AC_SIZE(nlevels, ncolors, k));
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5ac, axes), int32_t(axes));
  put(h, offsetof(pv5ac, iw), int32_t(iw));
  put(h, offsetof(pv5ac, ih), int32_t(ih));
  // Any non-zero filled has meant bands; the bar is one bit beside it.
  static_assert(PV5C_CONTOUR_BANDS == PV5_AC_BANDS && PV5C_CONTOUR_COLORBAR == PV5_AC_COLORBAR,
                "the record's bits are the library's");
  int32_t bar = filled & PV5C_CONTOUR_COLORBAR;
  // The colour-bar bit passes through, and any other set bits collapse to the value 1. Example:
  // COLORBAR|6 goes out as COLORBAR|1.
  put(h, offsetof(pv5ac, filled), int32_t(bar | ((filled & ~PV5C_CONTOUR_COLORBAR) != 0)));
  put(h, offsetof(pv5ac, nlevels), int32_t(nlevels));
  put(h, offsetof(pv5ac, count), int32_t(count));
  put(h, offsetof(pv5ac, ncolors), int32_t(ncolors));
  put(h, offsetof(pv5ac, style), int32_t(style));
  put(h, offsetof(pv5ac, width), width);
  put(h, offsetof(pv5ac, n), int32_t(k));
  for (int i = 0; i < 4; i++) put(h, offsetof(pv5ac, extent) + 8 * size_t(i), extent[i]);
  // The levels go first as doubles after the head and the colours follow at col. The samples start
  // at head, which PV5_AC_SIZE with 0 samples places after both.
  size_t col = sizeof(pv5ac) + 8 * size_t(nlevels);
  if (nlevels) memcpy(bytes(h) + sizeof(pv5ac), levels, 8 * size_t(nlevels));
  memcpy(bytes(h) + col, rgb, PV5_AX_RGB_SIZE * size_t(ncolors));
  if (k) memcpy(bytes(h) + head, z, 4 * k);
  int32_t r;
  rc = pv5c_command(h, PV5_AC_SIZE(nlevels, ncolors, k), &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r != 0) return PV5C_OK;
  int32_t s = slot_s32(h);
  if (series) *series = s;
  return send_samples(h, wnum, axes, s, z, k, total, "a grid", reply);
}

int pv5c_ax_marks(pv5c *h, int wnum, int axes, int series, int flags, const float edge[3], size_t n,
                  const float *sizes, const float *values, int ncolors, const float *rgb,
                  double vmin, double vmax, int32_t *reply) {
  // Only the four PV5C_MK_* bits are accepted. Any other bit is refused before a byte is written.
  if (flags & ~(PV5C_MK_OPEN | PV5C_MK_EDGE | PV5C_MK_COLORBAR | PV5C_MK_MORE))
    return pv5c_fail(h, PV5C_EARG, "flags: %d has bits other than PV5C_MK_*", flags);
  if (values && (!rgb || ncolors < 2 || ncolors > PV5_AI_MAXCOLORS))
    return pv5c_fail(h, PV5C_EARG, "rgb: %d colours, 2..%d needed", ncolors, PV5_AI_MAXCOLORS);
  // n goes into 32-bit offset and count fields, so larger counts are refused.
  if (n > size_t(INT32_MAX)) return pv5c_fail(h, PV5C_EARG, "n: %zu points, too many", n);
  // Without values no colour table is sent. With neither array there is nothing per point, so n
  // drops to 0 and one record carries the look alone.
  if (!values) ncolors = 0;
  if (!sizes && !values) n = 0;
  // look is the caller's flags without PV5C_MK_MORE, plus bits naming which arrays follow.
  int32_t look = flags & ~PV5C_MK_MORE;
  if (sizes) look |= PV5_AM_SIZES;
  if (values) look |= PV5_AM_VALUES;
  const int arrays = (sizes ? 1 : 0) + (values ? 1 : 0);
  // The server checks every field; the library only cuts the arrays to the
  // buffer, after the colours, each piece marked but the last.
  size_t head = PV5_AM_SIZE(ncolors, 0, 0);
  // With no arrays per is n, so the loop runs once. Example: both arrays and 4000 free bytes give
  // 4000/8 = 500 points a record.
  size_t per = arrays && h->size > head ? (h->size - head) / (4 * size_t(arrays)) : n;
  if (n && per == 0) return pv5c_fail(h, PV5C_EARG, "the buffer holds no point's size or value");
  size_t done = 0;
  do {
    size_t k = n - done < per ? n - done : per;
    bool last = done + k == n;
    size_t len = PV5_AM_SIZE(ncolors, k, arrays);
    int rc = pv5c_begin_record(h, "am", wnum, len);
    if (rc != PV5C_OK) return rc;
    put(h, offsetof(pv5am, axes), int32_t(axes));
    put(h, offsetof(pv5am, series), int32_t(series));
    // Every piece but the last carries PV5_AM_MORE. The last carries the caller's PV5C_MK_MORE,
    // which pv5c_ax_scatter sets when points are still to come.
    put(h, offsetof(pv5am, flags), look | (last ? (flags & PV5C_MK_MORE) : PV5_AM_MORE));
    put(h, offsetof(pv5am, ncolors), int32_t(ncolors));
    for (int i = 0; i < 3; i++)
      put(h, offsetof(pv5am, edge) + 4 * size_t(i), edge ? edge[i] : 0.0f);
    put(h, offsetof(pv5am, offset), int32_t(done));
    put(h, offsetof(pv5am, n), int32_t(k));
    put(h, offsetof(pv5am, unused), int32_t(0));
    put(h, offsetof(pv5am, vmin), vmin);
    put(h, offsetof(pv5am, vmax), vmax);
    // Each piece repeats the whole colour table, then this piece's sizes, then its values,
    // matching len from PV5_AM_SIZE.
    unsigned char *p = bytes(h) + sizeof(pv5am);
    if (ncolors)
      memcpy(p, rgb, PV5_AX_RGB_SIZE * size_t(ncolors)), p += PV5_AX_RGB_SIZE * size_t(ncolors);
    if (sizes && k) memcpy(p, sizes + done, 4 * k), p += 4 * k;
    if (values && k) memcpy(p, values + done, 4 * k);
    int32_t r;
    rc = pv5c_command(h, len, &r);
    if (rc != PV5C_OK) return rc;
    if (reply) *reply = r;
    if (r != 0) return PV5C_OK;
    done += k;
  } while (done < n);
  return PV5C_OK;
}

int pv5c_ax_scatter(pv5c *h, int wnum, int axes, int marker, float size, const float rgb[3],
                    size_t n, const double *x, const double *y, int flags, const float edge[3],
                    const float *sizes, const float *values, int ncolors, const float *cmap,
                    double vmin, double vmax, int32_t *series, int32_t *reply) {
  if (series) *series = -1;
  if (n && (!x || !y)) return pv5c_fail(h, PV5C_EARG, "x, y: null with %zu points", n);
  // The series made empty, its look and its points' sizes and colours
  // given, and the points last: the window is drawn once, with all of it.
  int32_t s, r;
  // n of 0 makes pv5c_ax_series send only the "as" record, leaving the series empty.
  int rc = pv5c_ax_series(h, wnum, axes, PV5C_AX_MARKERS, marker, size, rgb, 0, nullptr, nullptr,
                          &s, &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r != 0) return PV5C_OK;
  if (series) *series = s;
  // With points to come, the marks' last record carries PV5C_MK_MORE. The points then go in "ad"
  // pieces to s with replace 0.
  rc = pv5c_ax_marks(h, wnum, axes, s, flags | (n ? PV5C_MK_MORE : 0), edge, n, sizes, values,
                     ncolors, cmap, vmin, vmax, &r);
  if (rc != PV5C_OK) return rc;
  if (reply) *reply = r;
  if (r != 0 || n == 0) return PV5C_OK;
  return send_rest(h, wnum, axes, s, 0, n, x, y, reply);
}

int pv5c_ax_text(pv5c *h, int wnum, int axes, double x, double y, float size, float angle,
                 float just, const float rgb[3], const char *text, int32_t *reply) {
  // A null text goes as the empty text, as in pv5c_ax_label.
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
  // The room checked is PV5_AQ_REPLY_SIZE, though only sizeof(pv5aq) is sent. The buffer must hold
  // the reply's four limits, read from PV5_AQ_LIM_OFF only after a reply of 0, and lim is
  // untouched otherwise.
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
  // Unlike the label and text calls, a null path is refused.
  if (!path) return pv5c_fail(h, PV5C_EARG, "path: null");
  size_t len = offsetof(pv5sp, path) + strlen(path) + 1;
  int rc = pv5c_begin_record(h, "sp", wnum, len);
  if (rc != PV5C_OK) return rc;
  put(h, offsetof(pv5sp, scale), int32_t(scale));
  put(h, offsetof(pv5sp, unused), int32_t(0));
  put(h, offsetof(pv5sp, size), width_in);
  // The width and height sit 8 bytes apart, starting at size.
  put(h, offsetof(pv5sp, size) + 8, height_in);
  memcpy(bytes(h) + offsetof(pv5sp, path), path, strlen(path) + 1);
  return pv5c_command(h, len, reply);
}

namespace {

// An "ag" record: what, arg, a line's width, colour and value, and text.
int guide(pv5c *h, int wnum, int axes, int what, int arg, float width, const float rgb[3],
          double value, const char *text, int32_t *reply) {
  // Every "ag" caller comes through here. A null text goes as the empty text, and unused width,
  // colour and value go as zeros.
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

// The index in names is the shape's number. Letters must match exactly, while words ignore case:
// "CIRCLE" gives 0, but "O" gives -1. Null or unknown names give -1.
int pv5c_marker(const char *name) {
  // By number: the letter, then the word.  "." is a point (a small circle).
  static const char *const names[][2] = {
      {"o", "circle"},         {"s", "square"},      {"+", "plus"},          {"x", "cross"},
      {".", "point"},          {"^", "triangle_up"}, {"v", "triangle_down"}, {"<", "triangle_left"},
      {">", "triangle_right"}, {"d", "diamond"},     {"p", "pentagon"},      {"h", "hexagon"},
      {"*", "star"},           {"|", "vline"},       {"_", "hline"}};
  static_assert(sizeof names / sizeof names[0] == PV5_MARKER_SHAPES, "a name for every shape");
  if (!name) return -1;
  for (int i = 0; i < PV5_MARKER_SHAPES; i++)
    if (strcmp(name, names[i][0]) == 0 || strcasecmp(name, names[i][1]) == 0) return i;
  return -1;
}

// The index in names is the location's number; example: "upper right" gives 2. Matching is
// case-sensitive. Null or "off" gives PV5C_LEGEND_OFF, and any other name gives -2.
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
  // The series' number travels in arg.
  return guide(h, wnum, axes, PV5_AG_LABEL, series, 0, nullptr, 0, label, reply);
}

int pv5c_ax_legend(pv5c *h, int wnum, int axes, int loc, int32_t *reply) {
  return guide(h, wnum, axes, PV5_AG_LEGEND, loc, 0, nullptr, 0, "", reply);
}

int pv5c_ax_gridlines(pv5c *h, int wnum, int axes, int on, int32_t *reply) {
  // Any non-zero on goes out as 1.
  return guide(h, wnum, axes, PV5_AG_GRID, on ? 1 : 0, 0, nullptr, 0, "", reply);
}

int pv5c_ax_line(pv5c *h, int wnum, int axes, int vertical, double v, int style, float width,
                 const float rgb[3], int32_t *reply) {
  // vertical picks the line's direction, style travels in arg and v in value.
  return guide(h, wnum, axes, vertical ? PV5_AG_VLINE : PV5_AG_HLINE, style, width, rgb, v, "",
               reply);
}
