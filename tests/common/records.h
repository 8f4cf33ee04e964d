// Records for tests, built field by field in native byte order: the one
// encoder that the unit tests hand to the dispatcher and the integration tests
// send raw through the client library.  Fields are appended in wire order
// rather than poked into the protocol's structs, so a layout mistake there
// shows as a failing test.
#ifndef PV5_TEST_RECORDS_H
#define PV5_TEST_RECORDS_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "protocol.h"

struct Rec {
  std::vector<unsigned char> b;
  // The header: up to four opcode bytes (the rest 0), wnum and npts.
  explicit Rec(const char *op, int16_t wnum = 0, int16_t npts = 0) {
    char o[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && op[i]; i++) o[i] = op[i];
    raw(o, 4);
    s16(wnum).s16(npts);
  }
  Rec &raw(const void *p, size_t n) {
    b.insert(b.end(), (const unsigned char *)p, (const unsigned char *)p + n);
    return *this;
  }
  Rec &s16(int16_t v) { return raw(&v, 2); }
  Rec &s32(int32_t v) { return raw(&v, 4); }
  Rec &f32(float v) { return raw(&v, 4); }
  Rec &f64(double v) { return raw(&v, 8); }
  Rec &floats(const std::vector<float> &v) {
    for (float f : v) f32(f);
    return *this;
  }
  Rec &pad_to(size_t n) {
    if (b.size() < n) b.resize(n, 0);
    return *this;
  }
  // Overwrites n bytes at off (for deliberately bad fields).
  Rec &put(size_t off, const void *p, size_t n) {
    pad_to(off + n);
    memcpy(b.data() + off, p, n);
    return *this;
  }
  Rec &put_s16(size_t off, int16_t v) { return put(off, &v, 2); }
  size_t size() const { return b.size(); }
  const unsigned char *data() const { return b.data(); }
  unsigned char *data() { return b.data(); }
  std::string op() const { return std::string((const char *)b.data(), 2); }
};

// One polyline or polygon of a "dr" or "fi" record.
struct Group {
  int16_t width, style, color;
  std::vector<float> x, y;
};

inline Rec dr(const std::vector<Group> &gs, int16_t wnum = 0) {
  Rec r("dr", wnum, (int16_t)gs.size());
  for (const Group &g : gs)
    r.s16((int16_t)g.x.size()).s16(g.width).s16(g.style).s16(g.color).floats(g.x).floats(g.y);
  return r;
}

inline Rec fi(const std::vector<Group> &gs, int16_t wnum = 0) {
  Rec r("fi", wnum, (int16_t)gs.size());
  for (const Group &g : gs) r.s16(g.color).s16((int16_t)g.x.size()).floats(g.x).floats(g.y);
  return r;
}

// "st" padded to the record's full size, as the client sends it.
inline Rec st(int16_t lstyle, int16_t lwidth, int16_t lfcolor,
              const std::vector<float> &rgb_planar) {
  Rec r("st");
  r.s16(lstyle).s16(lwidth).s16(lfcolor).s16((int16_t)(rgb_planar.size() / 3)).floats(rgb_planar);
  return r.pad_to(sizeof(pv5st));
}

inline Rec cr(int16_t wnum, float top, float left, float right, float bottom) {
  return Rec("cr", wnum).f32(top).f32(left).f32(right).f32(bottom);
}

// "rh" exactly as long as the dispatcher guarantees: the fixed part and the
// nctab entries (nctab -1: as many as ctab holds).  pix and dat are
// left, bottom, right, top in plot coordinates; ctab holds level, red,
// green, blue per entry.
inline Rec rh(int16_t wnum, int32_t iw, int32_t ih, const float pix[4], const float dat[4],
              const std::vector<float> &ctab, int32_t nctab = -1) {
  if (nctab < 0) nctab = (int32_t)(ctab.size() / 4);
  Rec r("rh", wnum);
  r.s32(0).s32(iw).s32(ih);
  for (int i = 0; i < 4; i++) r.f32(pix[i]);
  for (int i = 0; i < 4; i++) r.f32(dat[i]);
  return r.s32(nctab).floats(ctab);
}

// "rd" with n samples from z (none when z is null).
inline Rec rd(int16_t wnum, const float *z, int16_t n) {
  Rec r("rd", wnum, n);
  for (int i = 0; z && i < n; i++) r.f32(z[i]);
  return r;
}

// "tx", "tm" and "sv": their fixed fields, then the text (or path) and its
// 0 byte.
inline Rec tx_rec(float x, float y, float angle, float height, float just, int32_t color,
                  const std::string &text) {
  Rec r("tx");
  r.f32(x).f32(y).f32(angle).f32(height).f32(just).s32(color);
  return r.raw(text.c_str(), text.size() + 1);
}

inline Rec tm_rec(float height, const std::string &text) {
  return Rec("tm").f32(height).raw(text.c_str(), text.size() + 1);
}

inline Rec sv_rec(int16_t wnum, int32_t scale, const std::string &path) {
  return Rec("sv", wnum).s32(scale).raw(path.c_str(), path.size() + 1);
}

// The axes records: "ax" in a grid cell (rows > 0) or a box (l, b, r, t).
inline Rec ax_rec(int16_t wnum, int32_t rows, int32_t cols, int32_t row, int32_t col,
                  const double box[4] = nullptr) {
  Rec r("ax", wnum);
  r.s32(rows).s32(cols).s32(row).s32(col);
  for (int i = 0; i < 4; i++) r.f64(box ? box[i] : 0);
  return r;
}

inline Rec al_rec(int16_t wnum, int32_t axes, int32_t log, const double lim[4]) {
  Rec r("al", wnum);
  r.s32(axes).s32(log);
  for (int i = 0; i < 4; i++) r.f64(lim[i]);
  return r;
}

inline Rec ab_rec(int16_t wnum, int32_t axes, int32_t role, const std::string &text) {
  Rec r("ab", wnum);
  r.s32(axes).s32(role);
  return r.raw(text.c_str(), text.size() + 1);
}

// "as": a series of x.size() points (n given, not -1, when it must differ).
inline Rec as_rec(int16_t wnum, int32_t axes, int32_t kind, int32_t style, float width,
                  const std::vector<double> &x, const std::vector<double> &y, int32_t n = -1) {
  Rec r("as", wnum);
  r.s32(axes).s32(kind).s32(style).f32(width).f32(0).f32(0).f32(1);
  r.s32(n == -1 ? int32_t(x.size()) : n);
  for (double v : x) r.f64(v);
  for (double v : y) r.f64(v);
  return r;
}

inline Rec ad_rec(int16_t wnum, int32_t axes, int32_t series, int32_t replace,
                  const std::vector<double> &x, const std::vector<double> &y, int32_t n = -1) {
  Rec r("ad", wnum);
  r.s32(axes).s32(series).s32(replace).s32(n == -1 ? int32_t(x.size()) : n);
  for (double v : x) r.f64(v);
  for (double v : y) r.f64(v);
  return r;
}

// The look of error bars in an "ar" record: cap length and width in
// points, dash style, and a red part of their colour.
struct ArLook {
  float capsize = 3, width = 1;
  int32_t style = 0;
  float red = 0;
};

// "ar": error bars of axes (series -1: a new series), x, y, then the
// columns of errors that has names (ylo, yhi, then xlo, xhi); n given when
// it must differ from x's length.
inline Rec ar_rec(int16_t wnum, int32_t axes, int32_t series, int32_t replace, int32_t has,
                  const std::vector<double> &x, const std::vector<double> &y,
                  const std::vector<std::vector<double>> &errs, ArLook look = ArLook(),
                  int32_t n = -1) {
  Rec r("ar", wnum);
  r.s32(axes).s32(series).s32(replace).s32(has).f32(look.capsize).f32(look.width);
  r.f32(look.red).f32(0).f32(0).s32(look.style).s32(n == -1 ? int32_t(x.size()) : n).s32(0);
  for (double v : x) r.f64(v);
  for (double v : y) r.f64(v);
  for (const auto &e : errs)
    for (double v : e) r.f64(v);
  return r;
}

// "ai": an image of iw x ih samples (z holds the first n of them, n given
// when it must differ), colours rgb (r, g, b triples).
inline Rec ai_rec(int16_t wnum, int32_t axes, int32_t iw, int32_t ih, const double extent[4],
                  const std::vector<float> &rgb, double vmin, double vmax, int32_t colorbar,
                  const std::vector<float> &z, int32_t n = -1, int32_t ncolors = -1) {
  Rec r("ai", wnum);
  r.s32(axes).s32(iw).s32(ih).s32(ncolors == -1 ? int32_t(rgb.size() / 3) : ncolors);
  r.s32(colorbar).s32(n == -1 ? int32_t(z.size()) : n);
  for (int i = 0; i < 4; i++) r.f64(extent[i]);
  r.f64(vmin).f64(vmax);
  return r.floats(rgb).floats(z);
}

// "ae": samples of image series written from offset on.
inline Rec ae_rec(int16_t wnum, int32_t axes, int32_t series, int32_t offset,
                  const std::vector<float> &z, int32_t n = -1) {
  Rec r("ae", wnum);
  r.s32(axes).s32(series).s32(offset).s32(n == -1 ? int32_t(z.size()) : n);
  return r.floats(z);
}

// "ac": contour lines (filled 0) or bands of an iw x ih grid (z the first
// n samples), at levels (none: count round ones), colours rgb (r, g, b
// triples), lines solid and width points.
inline Rec ac_rec(int16_t wnum, int32_t axes, int32_t iw, int32_t ih, const double extent[4],
                  int32_t filled, const std::vector<double> &levels, int32_t count,
                  const std::vector<float> &rgb, const std::vector<float> &z, int32_t n = -1,
                  float width = 1, int32_t nlevels = -1) {
  Rec r("ac", wnum);
  r.s32(axes).s32(iw).s32(ih).s32(filled);
  r.s32(nlevels == -1 ? int32_t(levels.size()) : nlevels).s32(count);
  r.s32(int32_t(rgb.size() / 3)).s32(0).f32(width).s32(n == -1 ? int32_t(z.size()) : n);
  for (int i = 0; i < 4; i++) r.f64(extent[i]);
  for (double v : levels) r.f64(v);
  return r.floats(rgb).floats(z);
}

// "am": the look of markers series (flags PV5_AM_*, edge colour black),
// its colours rgb and sizes and values from offset on, each array sent when
// its flag is set; n (when not -1) is written in place of their length.
inline Rec am_rec(int16_t wnum, int32_t axes, int32_t series, int32_t flags,
                  const std::vector<float> &rgb, const std::vector<float> &sizes,
                  const std::vector<float> &values, int32_t offset = 0, double vmin = NAN,
                  double vmax = NAN, int32_t n = -1) {
  Rec r("am", wnum);
  int32_t k = int32_t((flags & PV5_AM_SIZES) ? sizes.size() : values.size());
  r.s32(axes).s32(series).s32(flags).s32(int32_t(rgb.size() / 3)).f32(0).f32(0).f32(0);
  r.s32(offset).s32(n == -1 ? k : n).s32(0).f64(vmin).f64(vmax).floats(rgb);
  if (flags & PV5_AM_SIZES) r.floats(sizes);
  if (flags & PV5_AM_VALUES) r.floats(values);
  return r;
}

// "at": black text at data point (x, y).
inline Rec at_rec(int16_t wnum, int32_t axes, double x, double y, float size,
                  const std::string &text) {
  Rec r("at", wnum);
  r.s32(axes).f32(size).f32(0).f32(0).f32(0).f32(0).f32(0).s32(0).f64(x).f64(y);
  return r.raw(text.c_str(), text.size() + 1);
}

// "ag": a guide of axes (what PV5_AG_*), a black line's style, width and
// value, and its text.
inline Rec ag_rec(int16_t wnum, int32_t axes, int32_t what, int32_t arg, float width = 1,
                  double value = 0, const std::string &text = "", float red = 0) {
  Rec r("ag", wnum);
  r.s32(axes).s32(what).s32(arg).f32(width).f32(red).f32(0).f32(0).s32(0).f64(value);
  return r.raw(text.c_str(), text.size() + 1);
}

// "aq" with room for its answer.
inline Rec aq_rec(int16_t wnum, int32_t axes) {
  Rec r("aq", wnum);
  r.s32(axes);
  return r.pad_to(PV5_AQ_REPLY_SIZE);
}

#endif
