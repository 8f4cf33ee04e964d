// The dispatcher: one row per opcode, a bounds check in front of every
// operation, and the processor-time accounting around each command.
//
// The client can write anything into the buffer, so every handler first
// proves that the whole record it is about to read (every group, every count)
// and the whole reply it is about to write lie inside the mapped size; only
// then does it read fields and call the operation.  A record that fails the
// proof changes nothing and is answered -1.  The buffer is page-aligned (or,
// in tests, 4-byte aligned), so float arrays are handed on in place.
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <vector>

#include "axes/axes.h"
#include "cursor.h"
#include "figure/figure.h"
#include "orphan.h"
#include "raster.h"
#include "refusal.h"
#include "server.h"
#include "style.h"
#include "window.h"

namespace {

// The processor-time sums: command time, time between commands, and the
// total at the end of the last command.
float dt, dtsys, tout;

// What AppEventHandler executes and posts: the transmit buffer and the
// semaphore (null in tests that post nothing).
unsigned char *shmbuf;
size_t shmsize;
sem_t *sem;

// The first n bytes of the record or group at p, copied into its struct and
// read by name from there; the rest of the struct (a data area the handlers
// never read through it) stays undefined.
template <class T>
T decode(const unsigned char *p, size_t n = sizeof(T)) {
  T r;
  memcpy(&r, p, n);
  return r;
}

void put_f32(unsigned char *p, float v) { memcpy(p, &v, sizeof v); }

const float *floats(const unsigned char *p) { return reinterpret_cast<const float *>(p); }

// True when need bytes fit; otherwise says so on stderr.
bool fits(const char *op, size_t need, size_t size) {
  if (need <= size) return true;
  plat_diag("Record \"%s\" needs %zu bytes, more than the %zu-byte transmit buffer", op, need,
            size);
  return false;
}

bool count_ok(const char *op, int32_t n) {
  if (n >= 0) return true;
  plat_diag("Record \"%s\" has a negative count %d", op, n);
  return false;
}

// Walks the groups of a "dr" (G = pv5drg) or "fi" (G = pv5fig) record, each
// its head and then 8 bytes a point, and hands each group's head and its x
// and y arrays (in place) to fn, once the group is proved to lie inside the
// buffer.  Answers false at the first group that does not, having said so.
// Run first with a fn that does nothing, so that a record that does not fit
// draws nothing.
template <class G, class F>
bool each_group(const char *op, const pv5hdr &h, const unsigned char *buf, size_t size, F fn) {
  int32_t ngroups = h.npts;
  if (!count_ok(op, ngroups)) return false;
  size_t off = sizeof(pv5hdr);
  for (int32_t i = 0; i < ngroups; i++) {
    if (!fits(op, off + sizeof(G), size)) return false;
    G g = decode<G>(buf + off);
    if (!count_ok(op, g.npts)) return false;
    const float *x = floats(buf + off + sizeof(G));
    off += PV5_GROUP_SIZE(sizeof(G), g.npts);
    if (!fits(op, off, size)) return false;
    fn(g, x, x + g.npts);
  }
  return true;
}

template <class G>
bool groups_fit(const char *op, const pv5hdr &h, const unsigned char *buf, size_t size) {
  return each_group<G>(op, h, buf, size, [](const G &, const float *, const float *) {});
}

// The pen of a text in colour number color: the line colour table's entry,
// entry 0 for a number outside it, black without a table.  The line state
// itself is left as it is.
line_pen text_pen(int32_t color) {
  line_pen p = style_pen();
  float rgb[3] = {0, 0, 0};
  if (!style_color(color, rgb)) style_color(0, rgb);
  p.r = rgb[0], p.g = rgb[1], p.b = rgb[2];
  return p;
}

int32_t do_cr(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("cr", sizeof(pv5cr), size)) return -1;
  pv5cr r = decode<pv5cr>(buf);
  int32_t st = create(r.hdr.wnum, true, r.coords[0], r.coords[1], r.coords[2], r.coords[3]);
  window_make_current(r.hdr.wnum);  // also for a number outside the table, as the client asked
  return st;
}

int32_t do_de(const pv5hdr &h, unsigned char *, size_t) { return destroy(h.wnum); }

int32_t do_st(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("st", offsetof(pv5st, data), size)) return -1;
  pv5st r = decode<pv5st>(buf, offsetof(pv5st, data));
  int32_t nc = r.nctable;
  if (!count_ok("st", nc)) return -1;
  if (nc > PV5_ST_MAXCOLORS) {
    plat_diag("Record \"st\" has %d colours, more than %d", nc, PV5_ST_MAXCOLORS);
    return -1;
  }
  // Only the colours named are read, so a short buffer may carry a short table.
  if (nc > 0 && !fits("st", PV5_ST_SIZE(nc), size)) return -1;
  return style(r.lstyle, r.lwidth, r.lfcolor, nc, floats(buf + offsetof(pv5st, data)));
}

int32_t do_er(const pv5hdr &h, unsigned char *, size_t) {
  window_make_current(h.wnum);
  setactive(h.wnum);
  return erase(h.wnum);
}

int32_t do_fl(const pv5hdr &, unsigned char *, size_t) { return flush(window_current()); }

int32_t do_dr(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!groups_fit<pv5drg>("dr", h, buf, size)) return -1;
  if (!window_valid(window_current())) return -1;
  each_group<pv5drg>("dr", h, buf, size, [](const pv5drg &g, const float *x, const float *y) {
    style(g.style, g.width, g.color, 0, nullptr);
    fig_line(window_current(), style_pen(), g.npts, x, y);
  });
  return 0;
}

int32_t do_fi(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!groups_fit<pv5fig>("fi", h, buf, size)) return -1;
  if (!window_valid(window_current())) return -1;
  each_group<pv5fig>("fi", h, buf, size, [](const pv5fig &g, const float *x, const float *y) {
    fig_fill(window_current(), style_fill(g.color), g.npts, x, y);
  });
  return 0;
}

// The text of a "tx", "tm" or "sv" record runs from off to its 0 byte, which
// must lie inside the buffer.  Answers the text's length, or -1 with a
// "pv5:" line.
ssize_t text_at(const char *op, const unsigned char *buf, size_t off, size_t size) {
  const void *end = off < size ? memchr(buf + off, 0, size - off) : nullptr;
  if (!end) {
    plat_diag("Record \"%s\" has no 0 byte ending its text within the %zu-byte transmit buffer", op,
              size);
    return -1;
  }
  // A label or a path, not a book: a text the size of a large buffer would
  // hold the server in the font machinery for a long time.
  ssize_t len = static_cast<const unsigned char *>(end) - (buf + off);
  const ssize_t kMaxText = 65536;
  if (len <= kMaxText) return len;
  plat_diag("Record \"%s\" has a text of %zd bytes, more than %zd", op, len, kMaxText);
  return -1;
}

// A text height the font machinery can take: above 0 and at most ten
// window widths (beyond that nothing of a glyph could show).
bool height_ok(const char *op, float height) {
  if (height > 0 && height <= 10) return true;
  plat_diag("Record \"%s\" has height %g: it must be above 0 and at most 10", op, double(height));
  return false;
}

int32_t do_tx(const pv5hdr &, unsigned char *buf, size_t size) {
  ssize_t len = text_at("tx", buf, offsetof(pv5tx, text), size);
  if (len < 0) return -1;
  int32_t wix = window_current();
  if (!window_valid(wix)) return -1;
  pv5tx r = decode<pv5tx>(buf, offsetof(pv5tx, text));
  if (!height_ok("tx", r.height)) return -1;
  // Far out, a glyph's outline would leave cairo's fixed-point range.
  const float kFar = 1e4f;
  if (!(fabsf(r.x) <= kFar && fabsf(r.y) <= kFar && fabsf(r.angle) <= 1e6f &&
        fabsf(r.just) <= kFar)) {
    plat_diag("Record \"tx\" has a position, angle or justification too large or not finite");
    return -1;
  }
  if (len == 0) return 0;
  fig_text *t =
      fig_new_text(r.x, r.y, r.angle, r.height, r.just, text_pen(r.color),
                   reinterpret_cast<const char *>(buf + offsetof(pv5tx, text)), size_t(len));
  if (!t) return -1;
  fig_put_text(wix, t);
  return 0;
}

int32_t do_tm(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("tm", PV5_SLOT3_OFF + 4, size)) return -1;
  ssize_t len = text_at("tm", buf, offsetof(pv5tm, text), size);
  if (len < 0) return -1;
  pv5tm r = decode<pv5tm>(buf, offsetof(pv5tm, text));
  if (!height_ok("tm", r.height)) return -1;
  char *s =
      fig_text_valid(reinterpret_cast<const char *>(buf + offsetof(pv5tm, text)), size_t(len));
  if (!s) return -1;
  float w, th, d;
  fig_text_measure(r.height, s, &w, &th, &d);
  free(s);
  put_f32(buf + PV5_SLOT1_OFF, w);
  put_f32(buf + PV5_SLOT2_OFF, th);
  put_f32(buf + PV5_SLOT3_OFF, d);
  return 0;
}

int32_t do_sv(const pv5hdr &h, unsigned char *buf, size_t size) {
  ssize_t len = text_at("sv", buf, offsetof(pv5sv, path), size);
  if (len < 0) return -1;
  pv5sv r = decode<pv5sv>(buf, offsetof(pv5sv, path));
  return fig_save(h.wnum, r.scale, axes_dpi(),
                  reinterpret_cast<const char *>(buf + offsetof(pv5sv, path)), "Record \"sv\"");
}

int32_t do_sp(const pv5hdr &h, unsigned char *buf, size_t size) {
  ssize_t len = text_at("sp", buf, offsetof(pv5sp, path), size);
  if (len < 0) return -1;
  pv5sp r = decode<pv5sp>(buf, offsetof(pv5sp, path));
  for (int i = 0; i < 2; i++)
    if (!(r.size[i] >= 0.1 && r.size[i] <= 200)) {
      plat_diag("Record \"sp\" has size[%d] %g inches, outside 0.1..200", i, r.size[i]);
      return -1;
    }
  return fig_save_page(h.wnum, r.scale, axes_dpi(), r.size[0], r.size[1],
                       reinterpret_cast<const char *>(buf + offsetof(pv5sp, path)),
                       "Record \"sp\"");
}

int32_t do_rh(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("rh", offsetof(pv5rh, data), size)) return -1;
  pv5rh r = decode<pv5rh>(buf, offsetof(pv5rh, data));
  // raster refuses a table size outside 1..256 by itself; within it, the
  // table it copies must be here.
  if (r.nctab >= 1 && r.nctab <= PV5_RH_MAXCOLORS && !fits("rh", PV5_RH_SIZE(r.nctab), size))
    return -1;
  raster_rec rec{};
  rec.head = &r;
  rec.table = floats(buf + offsetof(pv5rh, data));
  return raster(r.hdr.wnum, true, &rec);
}

int32_t do_rd(const pv5hdr &h, unsigned char *buf, size_t size) {
  // A negative count goes on to raster, which refuses it.
  if (h.npts >= 0 && !fits("rd", PV5_RD_SIZE(h.npts), size)) return -1;
  raster_rec rec{};
  rec.npts = h.npts;
  rec.samples = floats(buf + sizeof(pv5rd));
  return raster(h.wnum, false, &rec);
}

// The axes under a cursor's answer and its data point, after the slots.
// The answer is in plot units of the window's width: x from the content's
// left, y from its bottom, both fractions of the width.
void put_axes_point(int32_t wix, unsigned char *buf) {
  float ax, ay;
  memcpy(&ax, buf + PV5_SLOT1_OFF, 4);
  memcpy(&ay, buf + PV5_SLOT2_OFF, 4);
  int32_t a = -1;
  double xy[2] = {NAN, NAN};
  plat_window *w = window_valid(wix) ? window_at(wix) : nullptr;
  if (w) {
    plat_rect rc;
    plat_window_content_bounds(w, &rc);
    double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    if (!axes_data_point(wix, ax * cw, ch - ay * cw, &a, &xy[0], &xy[1])) a = -1;
  }
  memcpy(buf + PV5_CC_AXES_OFF, &a, sizeof a);
  memcpy(buf + PV5_CC_DATA_OFF, xy, sizeof xy);
}

int32_t do_cursor(bool string, const char *op, unsigned char *buf, size_t size) {
  if (!fits(op, sizeof(pv5cc), size)) return -1;
  if (!window_valid(window_current())) return -1;
  pv5cc r = decode<pv5cc>(buf);
  int32_t wix = window_current();
  int32_t st = cursor(
      string, r.opts, r.pos[0], r.pos[1], reinterpret_cast<float *>(buf + PV5_SLOT1_OFF),
      reinterpret_cast<float *>(buf + PV5_SLOT2_OFF), buf + PV5_SLOT3_OFF, size - PV5_SLOT3_OFF);
  // "ct"'s text runs on from slot 3, so only "cc" says which axes.
  if (st == 0 && !string && size >= PV5_CC_AXES_SIZE) put_axes_point(wix, buf);
  return st;
}

int32_t do_cc(const pv5hdr &, unsigned char *buf, size_t size) {
  return do_cursor(false, "cc", buf, size);
}
int32_t do_ct(const pv5hdr &, unsigned char *buf, size_t size) {
  return do_cursor(true, "ct", buf, size);
}

int32_t do_gd(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("gd", PV5_SLOT2_OFF + 4, size)) return -1;
  return getratio(reinterpret_cast<float *>(buf + PV5_SLOT1_OFF));
}

int32_t do_gr(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("gr", PV5_SLOT1_OFF + 4, size)) return -1;
  return getrootsize(h.wnum, reinterpret_cast<float *>(buf + PV5_SLOT1_OFF));
}

int32_t do_ru(const pv5hdr &, unsigned char *buf, size_t size) {
  if (!fits("ru", PV5_SLOT3_OFF + 4, size)) return -1;
  struct rusage r;
  getrusage(RUSAGE_SELF, &r);
  double total = ((r.ru_utime.tv_sec + r.ru_utime.tv_usec * 1e-6) + r.ru_stime.tv_sec) +
                 r.ru_stime.tv_usec * 1e-6;
  put_f32(buf + PV5_SLOT1_OFF, (float)total);
  put_f32(buf + PV5_SLOT2_OFF, dt);
  put_f32(buf + PV5_SLOT3_OFF, dtsys);
  return 0;
}

// ------------------------------------------------ axes

void put_s32(unsigned char *p, int32_t v) { memcpy(p, &v, sizeof v); }

// An axes or series count field: 0 up to max - 1.
bool index_ok(const char *op, const char *field, int32_t v, int32_t max) {
  if (v >= 0 && v < max) return true;
  plat_diag("Record \"%s\" has %s %d, outside 0..%d", op, field, v, max - 1);
  return false;
}

// A grid's rows or columns: 1 up to max (compared, never offset, so the
// most negative count is refused rather than overflowing).
bool count_ok(const char *op, const char *field, int32_t v, int32_t max) {
  if (v >= 1 && v <= max) return true;
  plat_diag("Record \"%s\" has %s %d, outside 1..%d", op, field, v, max);
  return false;
}

// The points of an "as" or "ad" record: n of them, x then y doubles, from
// off; all of them inside the buffer.
bool points_ok(const char *op, int32_t n, size_t off, size_t size) {
  if (n < 0) {
    plat_diag("Record \"%s\" has n %d: it must be 0 or more", op, n);
    return false;
  }
  size_t need = off + PV5_AX_POINT_SIZE * size_t(n);
  if (need <= size) return true;
  plat_diag(
      "Record \"%s\" has n %d: its points need %zu bytes, more than the %zu-byte transmit "
      "buffer",
      op, n, need, size);
  return false;
}

int32_t do_ax(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ax", PV5_SLOT1_OFF + 4 > sizeof(pv5ax) ? PV5_SLOT1_OFF + 4 : sizeof(pv5ax), size))
    return -1;
  pv5ax r = decode<pv5ax>(buf);
  if (r.rows != 0) {
    if (!count_ok("ax", "rows", r.rows, PV5_AX_MAXGRID) ||
        !count_ok("ax", "cols", r.cols, PV5_AX_MAXGRID) || !index_ok("ax", "row", r.row, r.rows) ||
        !index_ok("ax", "col", r.col, r.cols))
      return -1;
  } else {
    const double *b = r.box;
    for (int i = 0; i < 4; i++)
      if (!(b[i] >= 0 && b[i] <= 1)) {
        plat_diag("Record \"ax\" has box[%d] %g, outside 0..1", i, b[i]);
        return -1;
      }
    if (!(b[0] < b[2] && b[1] < b[3])) {
      plat_diag("Record \"ax\" has an empty box (%g, %g, %g, %g): left < right and bottom < top",
                b[0], b[1], b[2], b[3]);
      return -1;
    }
  }
  int32_t num;
  if (axes_new(h.wnum, r.rows, r.cols, r.row, r.col, r.box, &num) != 0) return -1;
  put_s32(buf + PV5_SLOT1_OFF, num);
  return 0;
}

int32_t do_al(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("al", sizeof(pv5al), size)) return -1;
  pv5al r = decode<pv5al>(buf);
  if (r.log & ~PV5_AX_ALLBITS) {
    plat_diag(
        "Record \"al\" has log %d: only bits 1, 2 (log x, y), 4, 8 (time x, y) and 16 "
        "(equal aspect) are known",
        r.log);
    return -1;
  }
  for (int i = 0; i < 2; i++)
    if ((r.log & (PV5_AX_XLOG << i)) && (r.log & (PV5_AX_XTIME << i))) {
      plat_diag("Record \"al\" has log %d: the %s axis cannot be both log and time", r.log,
                i ? "y" : "x");
      return -1;
    }
  if ((r.log & PV5_AX_EQUAL) && (r.log & (PV5_AX_XLOG | PV5_AX_YLOG))) {
    plat_diag("Record \"al\" has log %d: equal aspect takes two linear axes", r.log);
    return -1;
  }
  for (int i = 0; i < 4; i++)
    if (isinf(r.lim[i]) || fabs(r.lim[i]) > 1e300) {
      plat_diag("Record \"al\" has lim[%d] %g: a limit is finite (NaN: automatic)", i, r.lim[i]);
      return -1;
    }
  for (int i = 0; i < 4; i += 2)
    if (!isnan(r.lim[i]) && r.lim[i] == r.lim[i + 1]) {
      plat_diag("Record \"al\" has lim[%d] equal to lim[%d] (%g): the %s axis would be empty", i,
                i + 1, r.lim[i], i ? "y" : "x");
      return -1;
    }
  return axes_set_limits(h.wnum, r.axes, r.log, r.lim);
}

int32_t do_ab(const pv5hdr &h, unsigned char *buf, size_t size) {
  ssize_t len = text_at("ab", buf, offsetof(pv5ab, text), size);
  if (len < 0) return -1;
  pv5ab r = decode<pv5ab>(buf, offsetof(pv5ab, text));
  if (!index_ok("ab", "role", r.role, 4)) return -1;
  return axes_set_label(h.wnum, r.axes, r.role,
                        reinterpret_cast<const char *>(buf + offsetof(pv5ab, text)), size_t(len));
}

int32_t do_as(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("as", sizeof(pv5as), size)) return -1;
  pv5as r = decode<pv5as>(buf);
  if (!index_ok("as", "kind", r.kind, 3)) return -1;
  if (!index_ok("as", "style", r.style, r.kind == PV5_SERIES_MARKERS ? PV5_MARKER_SHAPES : 6))
    return -1;
  if (!(r.width >= 0 && r.width <= 100)) {
    plat_diag("Record \"as\" has width %g points, outside 0..100", double(r.width));
    return -1;
  }
  for (int i = 0; i < 3; i++)
    if (!(r.rgb[i] >= 0 && r.rgb[i] <= 1)) {
      plat_diag("Record \"as\" has rgb[%d] %g, outside 0..1", i, double(r.rgb[i]));
      return -1;
    }
  if (!points_ok("as", r.n, sizeof(pv5as), size)) return -1;
  int32_t num;
  if (axes_add_series(h.wnum, r.axes, r.kind, r.style, r.width, r.rgb, r.n, buf + sizeof(pv5as),
                      &num) != 0)
    return -1;
  put_s32(buf + PV5_SLOT1_OFF, num);
  return 0;
}

int32_t do_ad(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ad", sizeof(pv5ad), size)) return -1;
  pv5ad r = decode<pv5ad>(buf);
  if (!index_ok("ad", "replace", r.replace, 8)) return -1;
  if (!points_ok("ad", r.n, sizeof(pv5ad), size)) return -1;
  bool more = (r.replace & PV5_AD_MORE) != 0;
  if (axes_series_data(h.wnum, r.axes, r.series, r.replace & 1, more, r.n, buf + sizeof(pv5ad)) !=
      0)
    return -1;
  // A frame of live data and its flush in one record: the client waits for
  // one reply a frame rather than two.  The flush waits for the last piece.
  return (r.replace & PV5_AD_FLUSH) && !more ? flush(h.wnum) : 0;
}

// Image samples of an "ai" or "ae" record: n floats from off, all inside
// the buffer.
bool samples_ok(const char *op, int32_t n, size_t off, size_t size) {
  if (n < 0) {
    plat_diag("Record \"%s\" has n %d: it must be 0 or more", op, n);
    return false;
  }
  size_t need = off + PV5_AX_SAMPLE_SIZE * size_t(n);
  if (need <= size) return true;
  plat_diag(
      "Record \"%s\" has n %d: its samples need %zu bytes, more than the %zu-byte "
      "transmit buffer",
      op, n, need, size);
  return false;
}

int32_t do_ai(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ai", sizeof(pv5ai), size)) return -1;
  pv5ai r = decode<pv5ai>(buf);
  if (r.iw < 2 || r.ih < 2) {
    plat_diag("Record \"ai\" has iw x ih %d x %d: an image has 2 samples or more each way", r.iw,
              r.ih);
    return -1;
  }
  if (int64_t(r.iw) * int64_t(r.ih) > INT32_MAX) {
    plat_diag("Record \"ai\" has iw x ih %d x %d: more than %d samples", r.iw, r.ih, INT32_MAX);
    return -1;
  }
  if (r.ncolors < 2 || r.ncolors > PV5_AI_MAXCOLORS) {
    plat_diag("Record \"ai\" has ncolors %d, outside 2..%d", r.ncolors, PV5_AI_MAXCOLORS);
    return -1;
  }
  if (!index_ok("ai", "colorbar", r.colorbar, 2)) return -1;
  for (int i = 0; i < 4; i++)
    if (!(fabs(r.extent[i]) <= 1e300)) {
      plat_diag("Record \"ai\" has extent[%d] %g: an extent is finite", i, r.extent[i]);
      return -1;
    }
  for (int i = 0; i < 4; i += 2)
    if (r.extent[i] == r.extent[i + 1]) {
      plat_diag("Record \"ai\" has extent[%d] equal to extent[%d] (%g): the image would be empty",
                i, i + 1, r.extent[i]);
      return -1;
    }
  if (isinf(r.vmin) || isinf(r.vmax) || (!isnan(r.vmin) && !isnan(r.vmax) && r.vmin >= r.vmax)) {
    plat_diag("Record \"ai\" has vmin %g, vmax %g: each finite or NaN, vmin below vmax", r.vmin,
              r.vmax);
    return -1;
  }
  size_t off = sizeof(pv5ai) + PV5_AX_RGB_SIZE * size_t(r.ncolors);
  if (off > size) {
    plat_diag(
        "Record \"ai\" has ncolors %d: its colours need %zu bytes, more than the %zu-byte "
        "transmit buffer",
        r.ncolors, off, size);
    return -1;
  }
  for (int32_t i = 0; i < 3 * r.ncolors; i++) {
    float v;
    memcpy(&v, buf + sizeof(pv5ai) + 4 * size_t(i), 4);
    if (!(v >= 0 && v <= 1)) {
      plat_diag("Record \"ai\" has rgb[%d] %g, outside 0..1", i, double(v));
      return -1;
    }
  }
  if (!samples_ok("ai", r.n, off, size)) return -1;
  if (int64_t(r.n) > int64_t(r.iw) * int64_t(r.ih)) {
    plat_diag("Record \"ai\" has n %d: the image has only %d x %d samples", r.n, r.iw, r.ih);
    return -1;
  }
  int32_t num;
  if (axes_add_image(h.wnum, r.axes, r.iw, r.ih, r.extent, r.ncolors, buf + sizeof(pv5ai), r.vmin,
                     r.vmax, r.colorbar == 1, r.n, buf + off, &num) != 0)
    return -1;
  put_s32(buf + PV5_SLOT1_OFF, num);
  return 0;
}

int32_t do_ae(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ae", sizeof(pv5ae), size)) return -1;
  pv5ae r = decode<pv5ae>(buf);
  if (!samples_ok("ae", r.n, sizeof(pv5ae), size)) return -1;
  return axes_image_data(h.wnum, r.axes, r.series, r.offset, r.n, buf + sizeof(pv5ae));
}

// "ac": a contour series.  Every field is proved here; the levels are
// copied out of the buffer (finite and increasing), the colours and the
// samples handed on in place.
int32_t do_ac(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ac", sizeof(pv5ac), size)) return -1;
  pv5ac r = decode<pv5ac>(buf);
  if (r.iw < 2 || r.ih < 2) {
    plat_diag("Record \"ac\" has iw x ih %d x %d: a grid has 2 samples or more each way", r.iw,
              r.ih);
    return -1;
  }
  if (int64_t(r.iw) * int64_t(r.ih) > INT32_MAX) {
    plat_diag("Record \"ac\" has iw x ih %d x %d: more than %d samples", r.iw, r.ih, INT32_MAX);
    return -1;
  }
  if (!index_ok("ac", "filled", r.filled, 4)) return -1;
  if (r.filled == PV5_AC_COLORBAR) {
    plat_diag("Record \"ac\" has filled 2: a colour bar goes with bands (3), not lines");
    return -1;
  }
  if (r.nlevels < 0 || r.nlevels > PV5_AC_MAXLEVELS) {
    plat_diag("Record \"ac\" has nlevels %d, outside 0..%d", r.nlevels, PV5_AC_MAXLEVELS);
    return -1;
  }
  if (r.nlevels == 0 && !count_ok("ac", "count", r.count, PV5_AC_MAXLEVELS)) return -1;
  if (r.filled && r.nlevels == 1) {
    plat_diag("Record \"ac\" has nlevels 1: bands lie between two levels or more");
    return -1;
  }
  if (r.ncolors < 1 || r.ncolors > PV5_AI_MAXCOLORS) {
    plat_diag("Record \"ac\" has ncolors %d, outside 1..%d", r.ncolors, PV5_AI_MAXCOLORS);
    return -1;
  }
  if (!index_ok("ac", "style", r.style, 6)) return -1;
  if (!(r.width >= 0 && r.width <= 100)) {
    plat_diag("Record \"ac\" has width %g points, outside 0..100", double(r.width));
    return -1;
  }
  for (int i = 0; i < 4; i++)
    if (!(fabs(r.extent[i]) <= 1e300)) {
      plat_diag("Record \"ac\" has extent[%d] %g: an extent is finite", i, r.extent[i]);
      return -1;
    }
  for (int i = 0; i < 4; i += 2)
    if (r.extent[i] == r.extent[i + 1]) {
      plat_diag("Record \"ac\" has extent[%d] equal to extent[%d] (%g): the grid would be empty", i,
                i + 1, r.extent[i]);
      return -1;
    }
  size_t lev = sizeof(pv5ac), col = lev + 8 * size_t(r.nlevels);
  size_t off = col + PV5_AX_RGB_SIZE * size_t(r.ncolors);
  if (off > size) {
    plat_diag(
        "Record \"ac\" has nlevels %d and ncolors %d: they need %zu bytes, more than the "
        "%zu-byte transmit buffer",
        r.nlevels, r.ncolors, off, size);
    return -1;
  }
  std::vector<double> levels(static_cast<size_t>(r.nlevels));
  for (int32_t i = 0; i < r.nlevels; i++) {
    memcpy(&levels[size_t(i)], buf + lev + 8 * size_t(i), 8);
    if (!(fabs(levels[size_t(i)]) <= 1e300)) {
      plat_diag("Record \"ac\" has level[%d] %g: a level is finite", i, levels[size_t(i)]);
      return -1;
    }
    if (i > 0 && !(levels[size_t(i)] > levels[size_t(i) - 1])) {
      plat_diag("Record \"ac\" has level[%d] %g after %g: levels increase", i, levels[size_t(i)],
                levels[size_t(i) - 1]);
      return -1;
    }
  }
  for (int32_t i = 0; i < 3 * r.ncolors; i++) {
    float v;
    memcpy(&v, buf + col + 4 * size_t(i), 4);
    if (!(v >= 0 && v <= 1)) {
      plat_diag("Record \"ac\" has rgb[%d] %g, outside 0..1", i, double(v));
      return -1;
    }
  }
  if (!samples_ok("ac", r.n, off, size)) return -1;
  if (int64_t(r.n) > int64_t(r.iw) * int64_t(r.ih)) {
    plat_diag("Record \"ac\" has n %d: the grid has only %d x %d samples", r.n, r.iw, r.ih);
    return -1;
  }
  int32_t num;
  if (axes_add_contour(h.wnum, r.axes, r.iw, r.ih, r.extent, r.filled, r.nlevels, levels.data(),
                       r.count, r.ncolors, buf + col, r.style, r.width, r.n, buf + off, &num) != 0)
    return -1;
  put_s32(buf + PV5_SLOT1_OFF, num);
  return 0;
}

// "am": a markers series' look and its points' sizes and values.
int32_t do_am(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("am", sizeof(pv5am), size)) return -1;
  pv5am r = decode<pv5am>(buf);
  if (r.flags & ~PV5_AM_ALLBITS) {
    plat_diag(
        "Record \"am\" has flags %d: only bits 1 (open), 2 (edge colour), 4 (sizes), 8 "
        "(values), 16 (colour bar) and 32 (more pieces) are known",
        r.flags);
    return -1;
  }
  const bool sized = r.flags & PV5_AM_SIZES, valued = r.flags & PV5_AM_VALUES;
  if ((r.flags & PV5_AM_COLORBAR) && !valued) {
    plat_diag("Record \"am\" has flags %d: a colour bar (16) needs values (8)", r.flags);
    return -1;
  }
  if (valued ? r.ncolors < 2 || r.ncolors > PV5_AI_MAXCOLORS : r.ncolors != 0) {
    plat_diag("Record \"am\" has ncolors %d: 2..%d with values (flag 8), else 0", r.ncolors,
              PV5_AI_MAXCOLORS);
    return -1;
  }
  for (int i = 0; i < 3; i++)
    if (!(r.edge[i] >= 0 && r.edge[i] <= 1)) {
      plat_diag("Record \"am\" has edge[%d] %g, outside 0..1", i, double(r.edge[i]));
      return -1;
    }
  if (isinf(r.vmin) || isinf(r.vmax) || (!isnan(r.vmin) && !isnan(r.vmax) && r.vmin >= r.vmax)) {
    plat_diag("Record \"am\" has vmin %g, vmax %g: each finite or NaN, vmin below vmax", r.vmin,
              r.vmax);
    return -1;
  }
  if (r.offset < 0 || r.n < 0) {
    plat_diag("Record \"am\" has offset %d, n %d: each 0 or more", r.offset, r.n);
    return -1;
  }
  if (!sized && !valued && (r.offset != 0 || r.n != 0)) {
    plat_diag("Record \"am\" has offset %d, n %d without sizes or values: both 0", r.offset, r.n);
    return -1;
  }
  if (int64_t(r.offset) + int64_t(r.n) > INT32_MAX) {
    plat_diag("Record \"am\" has offset %d, n %d: past %d points", r.offset, r.n, INT32_MAX);
    return -1;
  }
  size_t need = PV5_AM_SIZE(r.ncolors, r.n, int(sized) + int(valued));
  if (need > size) {
    plat_diag(
        "Record \"am\" has n %d: its colours, sizes and values need %zu bytes, more than the "
        "%zu-byte transmit buffer",
        r.n, need, size);
    return -1;
  }
  const unsigned char *rgb = buf + sizeof(pv5am);
  for (int32_t i = 0; i < 3 * r.ncolors; i++) {
    float v;
    memcpy(&v, rgb + 4 * size_t(i), 4);
    if (!(v >= 0 && v <= 1)) {
      plat_diag("Record \"am\" has rgb[%d] %g, outside 0..1", i, double(v));
      return -1;
    }
  }
  const unsigned char *sizes = rgb + PV5_AX_RGB_SIZE * size_t(r.ncolors);
  const unsigned char *values = sizes + (sized ? PV5_AX_SAMPLE_SIZE * size_t(r.n) : 0);
  if (sized)
    for (int32_t i = 0; i < r.n; i++) {
      float v;
      memcpy(&v, sizes + 4 * size_t(i), 4);
      if (!(v >= 0 && v <= 100)) {
        plat_diag("Record \"am\" has size[%d] %g points, outside 0..100", i, double(v));
        return -1;
      }
    }
  return axes_set_marks(h.wnum, r.axes, r.series, r.flags, r.edge, r.ncolors, rgb, r.vmin, r.vmax,
                        r.offset, r.n, sizes, values);
}

int32_t do_at(const pv5hdr &h, unsigned char *buf, size_t size) {
  ssize_t len = text_at("at", buf, offsetof(pv5at, text), size);
  if (len < 0) return -1;
  pv5at r = decode<pv5at>(buf, offsetof(pv5at, text));
  if (!(r.size > 0 && r.size <= 500)) {
    plat_diag("Record \"at\" has size %g points, outside 0..500 (above 0)", double(r.size));
    return -1;
  }
  if (!(fabsf(r.angle) <= 1e6f && fabsf(r.just) <= 1e4f)) {
    plat_diag("Record \"at\" has an angle or just too large or not finite");
    return -1;
  }
  for (int i = 0; i < 3; i++)
    if (!(r.rgb[i] >= 0 && r.rgb[i] <= 1)) {
      plat_diag("Record \"at\" has rgb[%d] %g, outside 0..1", i, double(r.rgb[i]));
      return -1;
    }
  if (!isfinite(r.x) || !isfinite(r.y)) {
    plat_diag("Record \"at\" has x or y not finite");
    return -1;
  }
  return axes_add_text(h.wnum, r.axes, r.x, r.y, r.size, r.angle, r.just, r.rgb,
                       reinterpret_cast<const char *>(buf + offsetof(pv5at, text)), size_t(len));
}

int32_t do_ag(const pv5hdr &h, unsigned char *buf, size_t size) {
  ssize_t len = text_at("ag", buf, offsetof(pv5ag, text), size);
  if (len < 0) return -1;
  pv5ag r = decode<pv5ag>(buf, offsetof(pv5ag, text));
  if (!index_ok("ag", "what", r.what, PV5_AG_WHATS)) return -1;
  if (r.what == PV5_AG_LEGEND &&
      !(r.arg == PV5_LEGEND_OFF || (r.arg >= 0 && r.arg < PV5_LEGEND_PLACES))) {
    plat_diag(
        "Record \"ag\" has legend place %d: -1 (off), 0 best, 1 upper left, 2 upper right, 3 lower "
        "left, 4 lower right, 5 outside right",
        r.arg);
    return -1;
  }
  if (r.what == PV5_AG_GRID && !index_ok("ag", "grid", r.arg, 2)) return -1;
  if (r.what == PV5_AG_HLINE || r.what == PV5_AG_VLINE) {
    if (!index_ok("ag", "style", r.arg, 6)) return -1;
    if (!(r.width >= 0 && r.width <= 100)) {
      plat_diag("Record \"ag\" has width %g points, outside 0..100", double(r.width));
      return -1;
    }
    for (int i = 0; i < 3; i++)
      if (!(r.rgb[i] >= 0 && r.rgb[i] <= 1)) {
        plat_diag("Record \"ag\" has rgb[%d] %g, outside 0..1", i, double(r.rgb[i]));
        return -1;
      }
    if (!(fabs(r.value) <= 1e300)) {
      plat_diag("Record \"ag\" has value %g: a line's place is finite", r.value);
      return -1;
    }
  }
  return axes_set_guide(h.wnum, r.axes, r.what, r.arg, r.width, r.rgb, r.value,
                        reinterpret_cast<const char *>(buf + offsetof(pv5ag, text)), size_t(len));
}

// "ar": error bars, checked whole before anything is kept: the look, the
// points inside the buffer, and every error 0 or more (NaN: no bar there).
int32_t do_ar(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("ar", sizeof(pv5ar), size)) return -1;
  pv5ar r = decode<pv5ar>(buf);
  if (r.series < -1) {
    plat_diag("Record \"ar\" has series %d: -1 (a new series) or an error-bar series' number",
              r.series);
    return -1;
  }
  if (!index_ok("ar", "replace", r.replace, 4)) return -1;
  if (r.series == -1 && (r.replace & 1)) {
    plat_diag("Record \"ar\" has replace %d with series -1: a new series has nothing to replace",
              r.replace);
    return -1;
  }
  if (!(r.has >= 1 && r.has <= (PV5_AR_Y | PV5_AR_X))) {
    plat_diag("Record \"ar\" has has %d: 1 (y errors), 2 (x errors) or 3 (both)", r.has);
    return -1;
  }
  if (!index_ok("ar", "style", r.style, 6)) return -1;
  if (!(r.width >= 0 && r.width <= 100)) {
    plat_diag("Record \"ar\" has width %g points, outside 0..100", double(r.width));
    return -1;
  }
  if (!(r.capsize >= 0 && r.capsize <= 100)) {
    plat_diag("Record \"ar\" has capsize %g points, outside 0..100", double(r.capsize));
    return -1;
  }
  for (int i = 0; i < 3; i++)
    if (!(r.rgb[i] >= 0 && r.rgb[i] <= 1)) {
      plat_diag("Record \"ar\" has rgb[%d] %g, outside 0..1", i, double(r.rgb[i]));
      return -1;
    }
  if (r.n < 0) {
    plat_diag("Record \"ar\" has n %d: it must be 0 or more", r.n);
    return -1;
  }
  size_t need = PV5_AR_SIZE(r.has, r.n);
  if (need > size) {
    plat_diag(
        "Record \"ar\" has n %d: its points need %zu bytes, more than the %zu-byte transmit "
        "buffer",
        r.n, need, size);
    return -1;
  }
  const unsigned char *data = buf + sizeof(pv5ar);
  static const char *const kErr[4] = {"ylo", "yhi", "xlo", "xhi"};
  size_t n = size_t(r.n), column = 2;
  for (int e = 0; e < 4; e++) {
    if (!(r.has & (e < 2 ? PV5_AR_Y : PV5_AR_X))) continue;
    for (size_t k = 0; k < n; k++) {
      double v;
      memcpy(&v, data + 8 * (column * n + k), sizeof v);
      if (!isnan(v) && !(v >= 0 && v <= 1e300)) {
        plat_diag("Record \"ar\" has %s[%zu] %g: an error is finite and 0 or more (NaN: none)",
                  kErr[e], k, v);
        return -1;
      }
    }
    column++;
  }
  int32_t num;
  if (axes_error_bars(h.wnum, r.axes, r.series, (r.replace & 1) != 0,
                      (r.replace & PV5_AD_MORE) != 0, r.has, r.capsize, r.width, r.rgb, r.style,
                      r.n, data, &num) != 0)
    return -1;
  put_s32(buf + PV5_SLOT1_OFF, num);
  return 0;
}

int32_t do_aq(const pv5hdr &h, unsigned char *buf, size_t size) {
  if (!fits("aq", PV5_AQ_REPLY_SIZE, size)) return -1;
  pv5aq r = decode<pv5aq>(buf);
  double lim[4];
  if (axes_query(h.wnum, r.axes, lim) != 0) return -1;
  memcpy(buf + PV5_AQ_LIM_OFF, lim, sizeof lim);
  return 0;
}

struct op_row {
  char op[3];
  // h: the record's header, decoded; buf: the whole record, size bytes.
  int32_t (*fn)(const pv5hdr &h, unsigned char *buf, size_t size);
};

// Tried in this order; the first exact two-byte match wins.
const op_row ops[] = {
    {"cr", do_cr},
    {"de", do_de},
    {"st", do_st},
    {"er", do_er},
    {"fl", do_fl},
    {"dr", do_dr},
    {"fi", do_fi},
    {"rh", do_rh},
    {"rd", do_rd},
    {"cc", do_cc},
    {"ct", do_ct},
    {"gd", do_gd},
    {"gr", do_gr},
    {"ru", do_ru},
    // Since windows became figures: text, its measure, saving.
    {"tx", do_tx},
    {"tm", do_tm},
    {"sv", do_sv},
    // Axes that pv5 keeps and lays out.
    {"ax", do_ax},
    {"al", do_al},
    {"ab", do_ab},
    {"as", do_as},
    {"ad", do_ad},
    {"ai", do_ai},
    {"ae", do_ae},
    {"ac", do_ac},
    {"at", do_at},
    {"aq", do_aq},
    {"ag", do_ag},
    {"ar", do_ar},
    // Rich markers: open shapes, edge colours, sizes and colours per point.
    {"am", do_am},
    {"sp", do_sp},
};

// T(r): user plus system time in seconds, the integer parts summed first.
double cputime(const struct rusage &r) {
  return (double)(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         (double)(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

void accounting_reset() { dt = dtsys = tout = 0; }

void accounting_query(float *cmd, float *between, float *total) {
  *cmd = dt;
  *between = dtsys;
  *total = tout;
}

void dispatch_attach(unsigned char *buf, size_t size, sem_t *post) {
  shmbuf = buf;
  shmsize = size;
  sem = post;
}

int32_t dispatch(unsigned char *buf, size_t size) {
  if (size < sizeof(pv5hdr)) {
    plat_diag("Transmit buffer of %zu bytes cannot hold a record", size);
    int32_t r = -1;
    if (size >= sizeof r) memcpy(buf, &r, sizeof r);
    return r;
  }
  pv5hdr h = decode<pv5hdr>(buf);
  int32_t r = -1;
  plat_diag_reason_clear();
  const op_row *row = nullptr;
  for (const op_row &o : ops)
    if (strncmp(h.op, o.op, 2) == 0) {
      row = &o;
      break;
    }
  if (row) {
    r = row->fn(h, buf, size);
  } else {
    // Each byte as a signed char: 0x80 and up print as ffffff80 and so on.
    int b0 = (signed char)h.op[0], b1 = (signed char)h.op[1];
    plat_diag("Protocol botch: %c%c(%1x%1x) %d %d", b0, b1, (unsigned)b0, (unsigned)b1, h.wnum,
              h.npts);
  }
  // A refusal carries its reason after the result slots, cut to the
  // buffer; a client that does not look for it is not disturbed.
  char why[PV5_REASON_MAX];
  refusal_explain(h, buf, size, r, why, sizeof why);
  if (r != 0 && size > PV5_REASON_OFF) {
    size_t n = strnlen(why, size - PV5_REASON_OFF - 1);
    memcpy(buf + PV5_REASON_OFF, why, n);
    buf[PV5_REASON_OFF + n] = 0;
  }
  memcpy(buf + PV5_REPLY_OFF, &r, sizeof r);
  return r;
}

int32_t AppEventHandler(const plat_event *ev, void *) {
  // The stopping signals: each ends the loop, and the normal stop removes
  // the names.  Ctrl-C, a closed terminal and Ctrl-\ stop as SIGTERM does.
  if (ev->cls == kPlatClassSignal &&
      (ev->kind == SIGTERM || ev->kind == SIGINT || ev->kind == SIGHUP || ev->kind == SIGQUIT)) {
    plat_quit_app_loop();
    return kPlatHandled;
  }
  if (ev->cls == kPlatClassClient && ev->kind == kPlatClientGone) {
    client_lost();
    return kPlatHandled;
  }
  if (ev->cls != kPlatClassWork || ev->kind != PV5_MSG_WORK) return kPlatNotHandled;

  // The reading that starts a command: a new one, or, when the loop has
  // done nothing since the previous command ended but receive this one's
  // message, the reading that ended that command.  The receive's own time
  // then counts to this command instead of to the time between, and a
  // round trip makes one system call fewer; dt + dtsys is still tout.
  static struct rusage last_end;
  static bool have_end = false;
  struct rusage r0, r1;
  if (have_end && plat_straight_receive())
    r0 = last_end;
  else
    getrusage(RUSAGE_SELF, &r0);
  dtsys = (float)((double)dtsys + (cputime(r0) - (double)tout));
  dispatch(shmbuf, shmsize);
  if (sem) sem_post(sem);
  // The command's own time, with the post: the client may already run.
  getrusage(RUSAGE_SELF, &r1);
  long ds =
      (long)((r1.ru_utime.tv_sec - r0.ru_utime.tv_sec) + (r1.ru_stime.tv_sec - r0.ru_stime.tv_sec));
  long dus = (long)((r1.ru_utime.tv_usec - r0.ru_utime.tv_usec) +
                    (r1.ru_stime.tv_usec - r0.ru_stime.tv_usec));
  dt = (float)((double)dt + ((double)ds + (double)dus * 1e-6));
  tout = (float)cputime(r1);
  last_end = r1, have_end = true;
  return kPlatHandled;
}
