// The axes a window keeps: their settings and data in data units, their
// layout (made anew for every drawing, from the canvas's size in window
// pixels and the screen's dots per inch), and their drawing through the
// canvas's device, so the screen, PNG, PDF and SVG agree.
//
// Layout works in window pixels, y down from the content's top-left: a
// point is dpi / 72 of them.  Each axes is laid out inside its cell (a grid
// cell or its box), its tick labels, axis labels and title included, so the
// cells of a grid never overlap and nothing leaves the window.
#include "axes/axes.h"
#include "axes/contour_series.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clip.h"
#include "platform/platform.h"
#include "protocol.h"
#include "ticks.h"

struct ax_textbox {
  double x, y;  // anchor on the baseline, window pixels
  double size;  // font size, pixels
  float angle, just;
  std::string s;
  double box[4];  // l, t, r, b, window pixels
  int role;       // 0 a tick label, 1 x label, 2 y label or the colour bar's, 3 title
};

struct ax_lay {
  double frame[4];  // l, t, r, b, window pixels
  double lim[4];
  bool log[2];
  std::vector<double> ticks[2], minor[2];
  std::vector<ax_textbox> texts;
  // The colour bar, when an image asks for one: its box (l, t, r, b), the
  // series whose colours it shows, their range and its ticks.
  int bar = -1;
  double barbox[4], barlim[2];
  std::vector<double> barticks;
  // The legend, when shown with labelled series: its size (pixels), the
  // series it lists in order, their labels laid out from the box's top-left
  // corner, and (outside right) its box; inside the frame its corner is
  // chosen when drawn, from the data then.
  std::vector<int> legs;
  std::vector<ax_textbox> legtexts;
  double legw = 0, legh = 0, legbox[4] = {0, 0, 0, 0};
};

// An image's samples and colours (kind PV5_SERIES_IMAGE).
struct ax_image {
  int32_t iw = 0, ih = 0;
  size_t filled = 0;       // samples written from the first on; drawn when all are
  std::vector<float> z;    // iw x ih, row 0 (the bottom) first
  double extent[4];        // the first and last samples' centres: x0, x1, y0, y1
  std::vector<float> rgb;  // 3 x ncolors
  double vmin, vmax;       // NaN: from the finite samples
  bool colorbar;
  // The cells coloured, top row first, and the range they were coloured
  // for: made again only after the samples change, so a redraw of an axes
  // with a large image costs its drawing, not its colouring.
  bool stale = true;
  double lo = 0, hi = 1;
  std::vector<uint32_t> cells;
};

// A series' x or y values in an array of their own.  A long series is
// mapped from the system in its own pages, asked to be huge ones, and grown
// by remapping: it is then written once as its pieces come in, never copied
// at a growth, and its pages cost a fault per 2 MiB, not per 4 KiB (faults
// on fresh pages cost more than the points' copy here).  Short ones live in
// malloc's memory.
struct ax_values {
  double *v = nullptr;
  size_t n = 0, cap = 0;
  bool mapped = false;
  static constexpr size_t kMapFrom = size_t(1) << 20;  // bytes
  static constexpr size_t kHuge = size_t(2) << 20;
  ax_values() = default;
  ax_values(const ax_values &o) = delete;
  ax_values &operator=(const ax_values &o) = delete;
  ax_values(ax_values &&o) noexcept { swap(o); }
  ax_values &operator=(ax_values &&o) noexcept {
    swap(o);
    return *this;
  }
  ~ax_values() { release(); }
  void release() {
    if (mapped)
      munmap(v, cap * sizeof(double));
    else
      free(v);
    v = nullptr, n = cap = 0, mapped = false;
  }
  size_t size() const { return n; }
  double operator[](size_t i) const { return v[i]; }
  void swap(ax_values &o) {
    std::swap(v, o.v), std::swap(n, o.n), std::swap(cap, o.cap), std::swap(mapped, o.mapped);
  }
  // Room for k values in all, the ones there kept; false when out of memory.
  bool room(size_t k) {
    if (k <= cap) return true;
    size_t bytes = k * sizeof(double);
    if (bytes < kMapFrom) {
      double *p = static_cast<double *>(realloc(v, bytes));
      if (!p) return false;
      v = p, cap = k;
      return true;
    }
    bytes = (bytes + kHuge - 1) / kHuge * kHuge;
    void *p;
    if (mapped) {
      p = mremap(v, cap * sizeof(double), bytes, MREMAP_MAYMOVE);
    } else {
      p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) {
        if (n) memcpy(p, v, n * sizeof(double));
        free(v);
      }
    }
    if (p == MAP_FAILED) return false;
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint: refused, the pages are small ones
    v = static_cast<double *>(p), cap = bytes / sizeof(double), mapped = true;
    return true;
  }
  // k values from src at the end; false when out of memory.
  bool append(const unsigned char *src, size_t k) {
    if (n + k > cap && !room(std::max(n + k, cap + cap / 2))) return false;
    if (k) memcpy(v + n, src, k * sizeof(double));
    n += k;
    return true;
  }
  void cut(size_t k) { n = k < n ? k : n; }
};

// An error-bar series' errors (kind PV5_SERIES_ERRORBAR), one of each kind
// it has for each of its points: below and above y (PV5_AR_Y), left and
// right of x (PV5_AR_X); 0 or more, NaN for no bar on that side.
struct ax_errs {
  int32_t has;
  float capsize;           // points across
  ax_values lo[2], hi[2];  // [0] x, [1] y
};

// A markers series' look beyond "as" ("am"): open shapes, an edge colour,
// and sizes and values of its own for each point from the first (a point
// past them takes the series' size and colour), the values coloured
// through a colour map as an image's samples are.
struct ax_marks {
  bool open = false, edge_given = false, colorbar = false;
  float edge[3] = {0, 0, 0};
  std::vector<float> size;   // points
  std::vector<float> value;  // NaN: the marker is not drawn
  std::vector<float> rgb;    // 3 x ncolors, when values are given
  double vmin = NAN, vmax = NAN;
  float most = 0;  // the largest size
  // The values' colour range, made again after they change.
  bool stale = true;
  double lo = 0, hi = 1;
};

struct ax_series {
  int32_t kind, style;
  float width;  // points: a curve's width, a marker's size
  float rgb[3];
  ax_values x, y;
  std::shared_ptr<ax_image> image;            // kind PV5_SERIES_IMAGE
  std::shared_ptr<ax_errs> err = nullptr;     // kind PV5_SERIES_ERRORBAR
  std::shared_ptr<ax_marks> marks = nullptr;  // kind PV5_SERIES_MARKERS, after "am"
  // The range of x (0) and y (1), kept as the data comes in so that limits,
  // worked out on every layout, cost nothing per point: the finite values'
  // lowest and highest, and the lowest above 0 (a log axis's).
  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  double pos[2] = {INFINITY, INFINITY};
  std::shared_ptr<ax_contour> contour = nullptr;  // kind PV5_SERIES_CONTOUR
};

struct ax_note {
  double x, y;
  float size, angle, just;
  float rgb[3];
  std::string s;
};

// A line across the frame at a data value ("ag" hline, vline).
struct ax_rule {
  bool vertical;
  int32_t style;
  float width, rgb[3];
  double v;
};

struct ax_axes {
  int32_t wix;
  int32_t rows, cols, row, col;
  double box[4];  // l, b, r, t fractions, when rows is 0
  double lim[4];  // the client's: x0, x1, y0, y1, NaN automatic
  bool log[2];
  bool time[2];          // seconds since 1970 UTC, ticked at calendar steps
  bool equal;            // one data unit as long on x as on y: the frame shrinks to fit
  bool zoomed;           // the user's view, until home
  double view[4];        // x0, x1, y0, y1
  std::string label[4];  // x, y, title, the colour bar's
  std::vector<ax_series> series;

  std::vector<ax_note> notes;  // text at data points
  // Guides: the series' labels (by series number, "" none), the legend's
  // place (PV5_LEGEND_*), grid lines, and lines across the frame.
  std::vector<std::string> labels;
  int32_t legend = PV5_LEGEND_OFF;
  bool grid = false;
  std::vector<ax_rule> rules;
  // The last layout and what it was made for: text is measured again only
  // when the content's size, the limits, the labels or the dpi change, so
  // an animation's frames cost their data, not the frame's text.
  bool laid;
  double laid_for[11];  // cw, ch, dpi, lim[4], labels' generation, colour bar
  ax_lay lay;
  double gen;    // labels' generation
  bool pending;  // pieces of a series came in and are not drawn yet
};

namespace {

double dpi = kAxesDefaultDpi;

// Sizes in points.
const double kTickFont = 10, kLabelFont = 10, kTitleFont = 12;
const double kTickLen = 3.5, kPad = 4, kGap = 3, kFrameWidth = 0.8;
const double kBarWidth = 10, kBarGap = 8;  // a colour bar and its room from the frame
// The legend: its text, the sample's length, the room inside its frame and
// between its rows, and its margin from the axes' frame.
const double kLegendFont = 9, kLegendSample = 20, kLegendPad = 4, kLegendRow = 2;
const double kLegendMargin = 5;
const float kGridGrey = 0.85f;
const double kGridWidth = 0.5;

// The a-th axes of window wix, or null.
ax_axes *find(int32_t wix, int32_t a) {
  size_t n;
  const fig_op *ops = fig_ops(wix, &n);
  int32_t k = 0;
  for (size_t i = 0; i < n; i++)
    if (ops[i].kind == FIG_AXES && k++ == a) return ops[i].axes;
  return nullptr;
}

int32_t count(int32_t wix) {
  size_t n;
  const fig_op *ops = fig_ops(wix, &n);
  int32_t k = 0;
  for (size_t i = 0; i < n; i++) k += ops[i].kind == FIG_AXES;
  return k;
}

// Window wix as the records need it: there, and remembering its picture.
bool window_ok(const char *op, int32_t wix) {
  if (!window_valid(wix)) {
    plat_diag("Record \"%s\": there is no window %d", op, wix);
    return false;
  }
  if (!fig_remembers(wix)) {
    plat_diag("Record \"%s\": window %d has forgotten its picture (past --keep) until its erase",
              op, wix);
    return false;
  }
  return true;
}

ax_axes *axes_ok(const char *op, int32_t wix, int32_t a) {
  if (!window_ok(op, wix)) return nullptr;
  ax_axes *ax = find(wix, a);
  if (!ax) plat_diag("Record \"%s\": axes %d is not in window %d", op, a, wix);
  return ax;
}

// Series sn of axes an (a), or null with the reason when there is none.
ax_series *series_ok(const char *op, ax_axes &a, int32_t an, int32_t sn) {
  if (sn >= 0 && size_t(sn) < a.series.size()) return &a.series[size_t(sn)];
  plat_diag("Record \"%s\": series %d is not in axes %d", op, sn, an);
  return nullptr;
}

// The window's content size in pixels.
void content_size(plat_window *w, double *cw, double *ch) {
  plat_rect r;
  plat_window_content_bounds(w, &r);
  *cw = r.right > r.left ? double(r.right - r.left) : 1.0;
  *ch = r.bottom > r.top ? double(r.bottom - r.top) : 1.0;
}

// ------------------------------------------------ limits

double fwd(double v, bool log) { return log ? (v > 0 ? log10(v) : NAN) : v; }
double back(double v, bool log) { return log ? pow(10.0, v) : v; }

// The outer edges of image m's cells along axis i (0 x, 1 y) in the axis's
// own scale (log10 on a log axis, where the samples are evenly spaced):
// half a cell beyond the first and last samples' centres.  False when the
// extent has no place on a log axis.
bool image_edges(const ax_image &m, int i, bool log, double *e0, double *e1) {
  double c0 = fwd(m.extent[2 * i], log), c1 = fwd(m.extent[2 * i + 1], log);
  if (!isfinite(c0) || !isfinite(c1)) return false;
  double half = (c1 - c0) / ((i ? m.ih : m.iw) - 1) / 2;
  *e0 = c0 - half, *e1 = c1 + half;
  return true;
}

// The range of every series' data on axis i (0 x, 1 y); false when none.
// An image counts with its cells' edges, so the whole of it shows.
bool data_range(const ax_axes &a, int i, double *lo, double *hi) {
  bool any = false;
  double l = INFINITY, h = -INFINITY;
  for (const ax_series &s : a.series) {
    double e0, e1;
    if (s.image && image_edges(*s.image, i, a.log[i], &e0, &e1)) {
      e0 = back(e0, a.log[i]), e1 = back(e1, a.log[i]);
      any = true;
      l = fmin(l, fmin(e0, e1)), h = fmax(h, fmax(e0, e1));
    }
    if (s.contour) {
      double c0 = s.contour->extent[2 * i], c1 = s.contour->extent[2 * i + 1];
      if (!a.log[i] || (c0 > 0 && c1 > 0)) {
        any = true;
        l = fmin(l, fmin(c0, c1)), h = fmax(h, fmax(c0, c1));
      }
    }
    // A log axis takes the values above 0: from the lowest of them to the
    // highest finite value, which is then above 0 too.
    double sl = a.log[i] ? s.pos[i] : s.lo[i], sh = s.hi[i];
    if (sl <= sh) {
      any = true;
      l = fmin(l, sl), h = fmax(h, sh);
    }
  }
  *lo = l, *hi = h;
  return any;
}

// The limits drawn when the user has not zoomed: the client's, and where it
// left them automatic, all the data's with a margin.
void auto_limits(const ax_axes &a, double lim[4]) {
  for (int i = 0; i < 2; i++) {
    double c0 = a.lim[2 * i], c1 = a.lim[2 * i + 1];
    double lo, hi;
    if (!isnan(c0) && !isnan(c1)) {
      lim[2 * i] = c0, lim[2 * i + 1] = c1;
      continue;
    }
    if (!data_range(a, i, &lo, &hi)) lo = a.log[i] ? 1 : 0, hi = a.log[i] ? 10 : 1;
    ax_nice_limits(&lo, &hi, a.log[i]);
    lim[2 * i] = isnan(c0) ? lo : c0;
    lim[2 * i + 1] = isnan(c1) ? hi : c1;
  }
}

void view_limits(const ax_axes &a, double lim[4]) {
  if (a.zoomed)
    memcpy(lim, a.view, sizeof a.view);
  else
    auto_limits(a, lim);
}

// ------------------------------------------------ images

// The range image m's colours spread over: vmin and vmax, each NaN one from
// the finite samples written; a single value gets a range around it.
// The same for any n values v (a scatter's).
void value_range(const float *v, size_t n, double vmin, double vmax, double *lo, double *hi) {
  double l = 0, h = 1;
  if (isnan(vmin) || isnan(vmax)) {
    double dl = INFINITY, dh = -INFINITY;
    for (size_t i = 0; i < n; i++)
      if (isfinite(v[i])) dl = fmin(dl, v[i]), dh = fmax(dh, v[i]);
    if (dl <= dh) l = dl, h = dh;
  }
  if (!isnan(vmin)) l = vmin;
  if (!isnan(vmax)) h = vmax;
  if (l >= h) {  // one value, or a given end beyond the data: a range by it
    double d = l == 0 ? 1 : fabs(l) * 0.1;
    if (!isnan(vmin))
      h = l + 2 * d;
    else if (!isnan(vmax))
      l = h - 2 * d;
    else
      l -= d, h += d;
  }
  *lo = l, *hi = h;
}

void colour_range(const ax_image &m, double *lo, double *hi) {
  value_range(m.z.data(), m.filled, m.vmin, m.vmax, lo, hi);
}

uint32_t argb(const float *rgb) {
  uint32_t c = 0xff000000u;
  for (int k = 0; k < 3; k++) c |= uint32_t(lroundf(rgb[k] * 255)) << (16 - 8 * k);
  return c;
}

// The colour of value v: ncolors equal bands from lo to hi, the ends
// taking what lies beyond them and NaN the lowest.
inline int band(double v, double lo, double hi, int n) {
  if (!(v > lo)) return 0;
  double k = floor((v - lo) / (hi - lo) * n);
  return k >= n ? n - 1 : int(k);
}

// Image m's cells coloured and its colour range, made again when stale.
void colour_image(const ax_image &cm) {
  ax_image &m = const_cast<ax_image &>(cm);  // the cache only
  if (!m.stale) return;
  colour_range(m, &m.lo, &m.hi);
  int n = int(m.rgb.size() / 3);
  std::vector<uint32_t> table(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) table[size_t(k)] = argb(&m.rgb[3 * size_t(k)]);
  m.cells.resize(m.z.size());
  for (int32_t r = 0; r < m.ih; r++) {
    const float *row = m.z.data() + size_t(r) * size_t(m.iw);
    uint32_t *out = m.cells.data() + size_t(m.ih - 1 - r) * size_t(m.iw);
    for (int32_t c = 0; c < m.iw; c++) out[c] = table[size_t(band(row[c], m.lo, m.hi, n))];
  }
  m.stale = false;
}

// Whether contour series c shows its bands on the colour bar: once its
// samples are all in and it has a band (its levels are made here when
// stale, a cache).
bool contour_has_bar(const ax_contour &cc) {
  if (!cc.colorbar || cc.written < cc.z.size()) return false;
  ax_contour &c = const_cast<ax_contour &>(cc);
  if (c.levels_stale) contour_levels(c);
  return !c.bar.empty();
}

// The series whose colours the axes' colour bar shows (the last that asks
// for one): an image, a scatter with values or filled contours; or -1.
int bar_series(const ax_axes &a) {
  for (size_t i = a.series.size(); i-- > 0;) {
    const ax_series &s = a.series[i];
    if (s.image && s.image->colorbar) return int(i);
    if (s.marks && s.marks->colorbar && !s.marks->value.empty()) return int(i);
    if (s.contour && contour_has_bar(*s.contour)) return int(i);
  }
  return -1;
}

// A scatter's colour range, made again when stale.
void marks_range(const ax_marks &cm) {
  ax_marks &k = const_cast<ax_marks &>(cm);  // the cache only
  if (!k.stale) return;
  value_range(k.value.data(), k.value.size(), k.vmin, k.vmax, &k.lo, &k.hi);
  k.stale = false;
}

// The colours (r, g, b triples, evenly spaced, lowest first) and their
// range of series bar, the one the colour bar shows: an image's, a
// scatter's, or filled contours' from their first level to their last.
const std::vector<float> &bar_colours(const ax_axes &a, int bar, double *lo, double *hi) {
  const ax_series &s = a.series[size_t(bar)];
  if (s.contour) {
    contour_has_bar(*s.contour);  // its levels made, when stale
    *lo = s.contour->levels.front(), *hi = s.contour->levels.back();
    return s.contour->bar;
  }
  if (s.image) {
    colour_image(*s.image);
    *lo = s.image->lo, *hi = s.image->hi;
    return s.image->rgb;
  }
  marks_range(*s.marks);
  *lo = s.marks->lo, *hi = s.marks->hi;
  return s.marks->rgb;
}

// ------------------------------------------------ layout

// Text metrics at size px (pixels): width, ascent, descent.
void measure(const std::string &s, double px, double *w, double *asc, double *desc) {
  float fw, fh, fd;
  fig_text_measure(1.0f, s.c_str(), &fw, &fh, &fd);
  *w = fw * px, *asc = (fh - fd) * px, *desc = fd * px;
}

// One axis's ticks with room for maxn labels (ticks.h: 4 to 10 where the
// range allows) and their labels in one format, with the multiplier or
// offset the axis end shows; none when there is no step.
struct ax_ticks {
  std::vector<double> major, minor;
  std::vector<std::string> label;
  std::string corner;
};
ax_ticks ticks_of(double lo, double hi, bool log, int maxn) {
  ax_ticks t;
  if (ax_axis_ticks(lo, hi, log, maxn, &t.major, &t.minor))
    ax_axis_labels(t.major, log, &t.label, &t.corner);
  else
    t.major.clear(), t.minor.clear();
  if (!log) t.minor.clear();  // a linear axis shows its major ticks only
  return t;
}

// Axis i's ticks: at calendar steps labelled as dates and times on a time
// axis (the first tick's date at the axis end below a day's step), else
// as ticks_of; none when the range has no calendar step.
ax_ticks axis_ticks_of(const ax_axes &a, int i, double lo, double hi, int maxn) {
  if (!a.time[i]) return ticks_of(lo, hi, a.log[i], maxn);
  ax_ticks t;
  if (!ax_time_ticks(lo, hi, maxn < 2 ? 2 : maxn, &t.major, &t.label, &t.corner))
    t.major.clear(), t.label.clear(), t.corner.clear();
  return t;
}

// Shrinks the frame l, t, r, b about its centre so that one data unit of
// lim spans as many pixels on x as on y (equal aspect).
void equal_aspect(const double lim[4], double *l, double *t, double *r, double *b) {
  double dx = fabs(lim[1] - lim[0]), dy = fabs(lim[3] - lim[2]);
  if (!(dx > 0 && dy > 0) || !(*r > *l && *b > *t)) return;
  double s = fmin((*r - *l) / dx, (*b - *t) / dy);
  double cx = (*l + *r) / 2, cy = (*t + *b) / 2;
  *l = cx - s * dx / 2, *r = cx + s * dx / 2;
  *t = cy - s * dy / 2, *b = cy + s * dy / 2;
}

double widest(const ax_ticks &t, double px) {
  double m = 0;
  for (const std::string &s : t.label) {
    double w, a, d;
    measure(s, px, &w, &a, &d);
    if (w > m) m = w;
  }
  return m;
}

ax_textbox text_at(const std::string &s, double px, double x, double y, float angle, float just) {
  ax_textbox t{x, y, px, angle, just, s, {0, 0, 0, 0}, 0};
  double w, asc, desc;
  measure(s, px, &w, &asc, &desc);
  if (angle == 0) {
    t.box[0] = x - just * w, t.box[2] = t.box[0] + w;
    t.box[1] = y - asc, t.box[3] = y + desc;
  } else {  // a quarter turn counter-clockwise: the text reads upward
    t.box[0] = x - asc, t.box[2] = x + desc;
    t.box[3] = y + just * w, t.box[1] = t.box[3] - w;
  }
  return t;
}

// The legend's rows (labelled series, images left out) and its size, its
// labels placed from the box's top-left corner (0, 0).
void lay_out_legend(const ax_axes &a, ax_lay *L) {
  L->legs.clear(), L->legtexts.clear();
  L->legw = L->legh = 0;
  if (a.legend == PV5_LEGEND_OFF) return;
  double pt = dpi / 72.0, px = kLegendFont * pt;
  double w, asc, desc;
  measure("Ag", px, &w, &asc, &desc);
  double row = asc + desc, y = kLegendPad * pt, wide = 0;
  double tx = (kLegendPad + kLegendSample + kLegendPad) * pt;
  for (size_t i = 0; i < a.labels.size() && i < a.series.size(); i++) {
    if (a.labels[i].empty() || a.series[i].image) continue;
    if (!L->legs.empty()) y += kLegendRow * pt;
    L->legs.push_back(int(i));
    L->legtexts.push_back(text_at(a.labels[i], px, tx, y + asc, 0, 0));
    wide = fmax(wide, L->legtexts.back().box[2] - tx);
    y += row;
  }
  if (L->legs.empty()) return;
  L->legw = tx + wide + kLegendPad * pt, L->legh = y + kLegendPad * pt;
}

// Lays axes a out in a cw x ch pixel content.
void lay_out_anew(const ax_axes &a, double cw, double ch, ax_lay *L) {
  double pt = dpi / 72.0;
  double cl, ct, cr, cb;
  if (a.rows > 0) {
    cl = a.col * cw / a.cols, cr = (a.col + 1) * cw / a.cols;
    ct = a.row * ch / a.rows, cb = (a.row + 1) * ch / a.rows;
  } else {
    cl = a.box[0] * cw, cr = a.box[2] * cw;
    ct = (1 - a.box[3]) * ch, cb = (1 - a.box[1]) * ch;
  }
  view_limits(a, L->lim);
  L->log[0] = a.log[0], L->log[1] = a.log[1];
  double tpx = kTickFont * pt, lpx = kLabelFont * pt, hpx = kTitleFont * pt;
  double tw, tasc, tdesc, lasc, ldesc, hasc, hdesc, w;
  measure("0", tpx, &tw, &tasc, &tdesc);
  measure("Ag", lpx, &w, &lasc, &ldesc);
  measure("Ag", hpx, &w, &hasc, &hdesc);
  double th = tasc + tdesc, pad = kPad * pt, gap = kGap * pt, tick = kTickLen * pt;
  const std::string *lab = a.label;
  // A colour bar takes its room right of the frame: a gap, the bar, its
  // ticks and their labels.
  L->bar = bar_series(a);
  if (L->bar >= 0) bar_colours(a, L->bar, &L->barlim[0], &L->barlim[1]);
  ax_ticks bt;
  lay_out_legend(a, L);
  bool outside = a.legend == PV5_LEGEND_OUTSIDE_RIGHT && L->legw > 0;
  // The frame's edges depend on the widest labels, which depend on how many
  // ticks fit the frame: a few rounds settle it.
  double l = cl, t = ct, r = cr, b = cb;
  ax_ticks xt, yt;
  for (int round = 0; round < 3; round++) {
    int ny = int((b - t) / (2.2 * th)) + 1;
    yt = axis_ticks_of(a, 1, L->lim[2], L->lim[3], ny);
    double wy = widest(yt, tpx);
    xt = axis_ticks_of(a, 0, L->lim[0], L->lim[1], 10);
    double wx = widest(xt, tpx);
    // As many x ticks as their labels leave room for, an em apart.
    int nx = int((r - l) / (wx + tpx)) + 1;
    xt = axis_ticks_of(a, 0, L->lim[0], L->lim[1], nx < 10 ? nx : 10);
    wx = widest(xt, tpx);
    double left = pad + (lab[PV5_AX_YLABEL].empty() ? 0 : lasc + ldesc + gap) + wy + gap + tick;
    l = cl + fmax(left, pad + wx / 2);
    r = cr - pad - wx / 2;
    if (L->bar >= 0) {
      bt = ticks_of(L->barlim[0], L->barlim[1], false, ny);
      double room = (kBarGap + kBarWidth) * pt + tick + gap + widest(bt, tpx) +
                    (lab[PV5_AX_BARLABEL].empty() ? 0 : gap + lasc + ldesc);
      r = fmin(r, cr - pad - room - (outside ? L->legw + gap : 0));
    }
    // A legend outside takes its room right of the frame (and its bar).
    if (outside && L->bar < 0) r = fmin(r, cr - pad - L->legw - kBarGap * pt);
    // The x axis's multiplier or offset goes under its labels, the y
    // axis's (and the colour bar's) over the frame: each gets a line of its
    // own.
    b = cb - pad - (lab[PV5_AX_XLABEL].empty() ? 0 : lasc + ldesc + gap) - th - gap - tick -
        (xt.corner.empty() ? 0 : th);
    t = ct + pad + (lab[PV5_AX_TITLE].empty() ? th / 2 : hasc + hdesc + gap) +
        (yt.corner.empty() && bt.corner.empty() ? 0 : th + gap);
    if (a.equal) equal_aspect(L->lim, &l, &t, &r, &b);
  }
  if (r < l + 1) r = l + 1;
  if (b < t + 1) b = t + 1;
  L->frame[0] = l, L->frame[1] = t, L->frame[2] = r, L->frame[3] = b;
  L->ticks[0] = xt.major, L->ticks[1] = yt.major;
  L->minor[0] = xt.minor, L->minor[1] = yt.minor;
  L->barticks = bt.major;
  if (outside) {
    L->legbox[0] = cr - pad - L->legw, L->legbox[2] = cr - pad;
    L->legbox[1] = t, L->legbox[3] = t + L->legh;
  }
  if (L->bar >= 0) {
    L->barbox[0] = r + kBarGap * pt, L->barbox[2] = L->barbox[0] + kBarWidth * pt;
    L->barbox[1] = t, L->barbox[3] = b;
  }
  // The labels first, then the tick labels; a text that would overlap one
  // already placed or leave the cell is left out (the ticks thinned), so
  // nothing of one axes runs into another's cell or off the window.
  std::vector<ax_textbox> cand;
  if (!lab[PV5_AX_TITLE].empty())
    cand.push_back(text_at(lab[PV5_AX_TITLE], hpx, (l + r) / 2, ct + pad + hasc, 0, 0.5f)),
        cand.back().role = 3;
  if (!lab[PV5_AX_XLABEL].empty())
    cand.push_back(text_at(lab[PV5_AX_XLABEL], lpx, (l + r) / 2, cb - pad - ldesc, 0, 0.5f)),
        cand.back().role = 1;
  if (!lab[PV5_AX_YLABEL].empty())
    cand.push_back(text_at(lab[PV5_AX_YLABEL], lpx, cl + pad + lasc, (t + b) / 2, 90, 0.5f)),
        cand.back().role = 2;
  // The colour bar's label reads upward beside its tick labels.
  if (L->bar >= 0 && !lab[PV5_AX_BARLABEL].empty())
    cand.push_back(text_at(lab[PV5_AX_BARLABEL], lpx,
                           L->barbox[2] + tick + gap + widest(bt, tpx) + gap + lasc, (t + b) / 2,
                           90, 0.5f)),
        cand.back().role = 2;
  // A label wider than its frame but not than its cell moves over to fit.
  for (ax_textbox &c : cand) {
    double lo = cl + pad, hi = cr - pad, shift = 0;
    if (c.angle != 0 || c.box[2] - c.box[0] > hi - lo) continue;
    if (c.box[0] < lo) shift = lo - c.box[0];
    if (c.box[2] > hi) shift = hi - c.box[2];
    c.x += shift, c.box[0] += shift, c.box[2] += shift;
  }
  double x0 = fwd(L->lim[0], a.log[0]), x1 = fwd(L->lim[1], a.log[0]);
  double y0 = fwd(L->lim[2], a.log[1]), y1 = fwd(L->lim[3], a.log[1]);
  if (!xt.corner.empty())
    cand.push_back(text_at(xt.corner, tpx, cr - pad, b + tick + gap + tasc + th, 0, 1));
  if (!yt.corner.empty()) cand.push_back(text_at(yt.corner, tpx, l, t - gap - tdesc, 0, 0));
  for (size_t i = 0; i < xt.major.size(); i++) {
    double X = l + (fwd(xt.major[i], a.log[0]) - x0) / (x1 - x0) * (r - l);
    cand.push_back(text_at(xt.label[i], tpx, X, b + tick + gap + tasc, 0, 0.5f));
  }
  for (size_t i = 0; i < yt.major.size(); i++) {
    double Y = b - (fwd(yt.major[i], a.log[1]) - y0) / (y1 - y0) * (b - t);
    cand.push_back(text_at(yt.label[i], tpx, l - tick - gap, Y + tasc / 2, 0, 1));
  }
  if (!bt.corner.empty())
    cand.push_back(text_at(bt.corner, tpx, L->barbox[0], t - gap - tdesc, 0, 0));
  for (size_t i = 0; i < bt.major.size(); i++) {
    double Y = b - (bt.major[i] - L->barlim[0]) / (L->barlim[1] - L->barlim[0]) * (b - t);
    cand.push_back(text_at(bt.label[i], tpx, L->barbox[2] + tick + gap, Y + tasc / 2, 0, 0));
  }
  L->texts.clear();
  double sep = gap / 2;  // the least room between two texts
  for (const ax_textbox &c : cand) {
    const double *q = c.box;
    bool keep = q[0] >= cl && q[1] >= ct && q[2] <= cr && q[3] <= cb;
    for (size_t i = 0; keep && i < L->texts.size(); i++) {
      const double *o = L->texts[i].box;
      keep = q[2] + sep <= o[0] || o[2] + sep <= q[0] || q[3] + sep <= o[1] || o[3] + sep <= q[1];
    }
    if (keep) L->texts.push_back(c);
  }
  // The labels come last, the title at the very end, as they are drawn.
  std::stable_sort(L->texts.begin(), L->texts.end(),
                   [](const ax_textbox &p, const ax_textbox &q) { return p.role < q.role; });
}

void lay_out(const ax_axes &a, double cw, double ch, ax_lay *L) {
  double lim[4];
  view_limits(a, lim);
  // The colour bar's image and range: its colours are made here if stale.
  int bar = bar_series(a);
  double blo = 0, bhi = 0;
  if (bar >= 0) bar_colours(a, bar, &blo, &bhi);
  double key[11] = {cw, ch, dpi, lim[0], lim[1], lim[2], lim[3], a.gen, double(bar), blo, bhi};
  ax_axes &m = const_cast<ax_axes &>(a);  // the cache only; what is drawn stays
  if (!(a.laid && memcmp(key, a.laid_for, sizeof key) == 0 && a.lay.log[0] == a.log[0] &&
        a.lay.log[1] == a.log[1])) {
    lay_out_anew(a, cw, ch, &m.lay);
    memcpy(m.laid_for, key, sizeof key);
    m.laid = true;
  }
  *L = a.lay;
}

// Data to window pixels through a layout.
struct ax_map {
  double ax, bx, ay, by;
  bool lx, ly;
  double X(double v) const { return ax + bx * fwd(v, lx); }
  double Y(double v) const { return ay + by * fwd(v, ly); }
};

ax_map map_of(const ax_lay &L) {
  ax_map m;
  m.lx = L.log[0], m.ly = L.log[1];
  double x0 = fwd(L.lim[0], m.lx), x1 = fwd(L.lim[1], m.lx);
  double y0 = fwd(L.lim[2], m.ly), y1 = fwd(L.lim[3], m.ly);
  m.bx = (L.frame[2] - L.frame[0]) / (x1 - x0), m.ax = L.frame[0] - m.bx * x0;
  m.by = -(L.frame[3] - L.frame[1]) / (y1 - y0), m.ay = L.frame[3] - m.by * y0;
  return m;
}

// ------------------------------------------------ drawing

// Window pixels to the canvas's plot coordinates.
struct ax_place {
  const fig_canvas *c;
  double kx, ky, ch;
  float px(double X) const { return float(X * kx); }
  float py(double Y) const { return float((ch - Y) * ky); }
};

line_pen pen_of(const ax_place &p, const float rgb[3], int32_t style, double width_pt) {
  line_pen pen{&linestyles[style >= 0 && style < 6 ? style : 0], 0, rgb[0], rgb[1], rgb[2]};
  // The pen's width is in the canvas's user units, whole ones.
  double user = width_pt * dpi / 72.0 * p.kx * p.c->t.sx;
  pen.width = int32_t(lround(user));
  return pen;
}

void put_line(const ax_place &p, const line_pen &pen, std::vector<float> &x,
              std::vector<float> &y) {
  if (x.size() >= 2) p.c->dev->line(*p.c, pen, int32_t(x.size()), x.data(), y.data());
}

// A curve's dash pattern, in multiples of its width (at least a point):
// the "dr" records' patterns are in user units, and would shrink with the
// window to fine dots; these keep dashes, dots and gaps apart at any window
// size and in saved files.  Styles as "as" numbers them: 0 solid, 1 dense
// dashes, 2 dash-dot, 3 dashes, 4 dash-dot-dot, 5 dots.
struct ax_dash {
  float seg[6];
  lstyle ls;
};
void curve_dashes(const ax_place &p, int32_t style, double width_pt, ax_dash *d) {
  static const float kPattern[6][6] = {{0},
                                       {3.7f, 1.0f},
                                       {6.4f, 1.6f, 1.0f, 1.6f},
                                       {3.7f, 1.6f},
                                       {6.4f, 1.6f, 1.0f, 1.6f, 1.0f, 1.6f},
                                       {1.0f, 1.65f}};
  static const int kCount[6] = {0, 2, 4, 2, 6, 2};
  int k = style >= 0 && style < 6 ? style : 0;
  double unit = (width_pt > 1 ? width_pt : 1) * dpi / 72.0 * p.kx * p.c->t.sx;
  for (int i = 0; i < kCount[k]; i++) d->seg[i] = float(kPattern[k][i] * unit);
  d->ls = {kCount[k], d->seg};
}

void draw_curve(const ax_place &p, const ax_map &m, const double box[4], const ax_series &s) {
  line_pen pen = pen_of(p, s.rgb, s.style, s.width);
  ax_dash dash;
  curve_dashes(p, s.style, s.width, &dash);
  if (dash.ls.nseg) pen.dash = &dash.ls;
  // The curve in the canvas's units, made in buffers kept from one drawing
  // to the next: a long curve's fresh pages would cost more to map than
  // the points cost to work out.
  // Points are stored by index into buffers grown only when full (ten
  // million push_back calls took a fifth of a long curve's drawing); k of
  // them are the curve.
  static std::vector<float> ox, oy;
  if (ox.size() < s.x.size() + 16) ox.resize(s.x.size() + 16), oy.resize(s.x.size() + 16);
  size_t k = 0;
  auto put = [&](float x, float y) {
    if (k == ox.size()) ox.resize(2 * k), oy.resize(2 * k);
    ox[k] = x, oy[k] = y, k++;
  };
  bool have = false, on = false;
  double qx = 0, qy = 0;
  for (size_t i = 0; i < s.x.size(); i++) {
    double X = m.X(s.x[i]), Y = m.Y(s.y[i]);
    if (!isfinite(X) || !isfinite(Y)) {
      have = on = false;
      continue;
    }
    bool in = clip_detail::inside(box, X, Y);
    if (have && on && in) {
      // The common case, a segment inside the frame: clip_segment would
      // give back its ends as they are.
      put(p.px(X), p.py(Y));
    } else if (have) {
      double ax, ay, bx, by, sa, sb;
      if (clip_segment(box, qx, qy, X, Y, &ax, &ay, &bx, &by, &sa, &sb)) {
        if (!on) {
          if (k) put(NAN, NAN);
          put(p.px(ax), p.py(ay));
        }
        put(p.px(bx), p.py(by));
        on = in;
      } else {
        on = false;
      }
    }
    have = true, qx = X, qy = Y;
  }
  if (k >= 2) p.c->dev->line(*p.c, pen, int32_t(k), ox.data(), oy.data());
}

// The markers inside the frame, as one operation of the canvas's device: one
// shape, sized in points, filled (circle, square, ...) or stroked 1 point
// wide (+, x, |, _ and open shapes) in the series' colour; with "am", an
// edge colour, and sizes and colours (values through the colour map) of
// each point's own.
void draw_markers(const ax_place &p, const ax_map &m, const double box[4], const ax_series &s) {
  const ax_marks *mk = s.marks.get();
  const bool sized = mk && !mk->size.empty(), valued = mk && !mk->value.empty();
  // Buffers kept from one drawing to the next, as draw_curve's: a large
  // scatter's fresh pages would cost more than its points.
  static std::vector<float> mx, my, ms;
  static std::vector<uint16_t> mc;
  mx.clear(), my.clear(), ms.clear(), mc.clear();
  mx.reserve(s.x.size()), my.reserve(s.x.size());
  // Points to the canvas's user units, as pen_of.
  const double user = dpi / 72.0 * p.kx * p.c->t.sx;
  double lo = 0, hi = 1;
  int nc = 0;
  if (valued) {
    marks_range(*mk);
    lo = mk->lo, hi = mk->hi, nc = int(mk->rgb.size() / 3);
  }
  for (size_t i = 0; i < s.x.size(); i++) {
    double X = m.X(s.x[i]), Y = m.Y(s.y[i]);
    if (!isfinite(X) || !isfinite(Y) || !clip_detail::inside(box, X, Y)) continue;
    if (valued) {
      // A point past the values takes the series' own colour, after the map's.
      if (i < mk->value.size()) {
        float v = mk->value[i];
        if (isnan(v)) continue;
        mc.push_back(uint16_t(band(v, lo, hi, nc)));
      } else {
        mc.push_back(uint16_t(nc));
      }
    }
    if (sized) ms.push_back(float((i < mk->size.size() ? mk->size[i] : s.width) * user));
    mx.push_back(p.px(X)), my.push_back(p.py(Y));
  }
  if (mx.empty()) return;
  static_assert(PV5_MARKER_CIRCLE == FIG_MARK_CIRCLE && PV5_MARKER_SQUARE == FIG_MARK_SQUARE &&
                    PV5_MARKER_PLUS == FIG_MARK_PLUS && PV5_MARKER_CROSS == FIG_MARK_CROSS &&
                    PV5_MARKER_SHAPES == FIG_MARK_SHAPES,
                "the record's marker shapes are the figure's");
  fig_markers k{};
  k.n = int32_t(mx.size());
  k.x = mx.data(), k.y = my.data();
  k.shape = s.style >= 0 && s.style < FIG_MARK_SHAPES ? s.style : FIG_MARK_CIRCLE;
  k.size = float(s.width * user);
  k.edge_width = float(1 * user);
  const float rgba[4] = {s.rgb[0], s.rgb[1], s.rgb[2], 1};
  const bool open = fig_mark_stroked(k.shape) || (mk && mk->open);
  const bool edged = mk && mk->edge_given;
  if (edged) memcpy(k.edge, mk->edge, sizeof mk->edge), k.edge[3] = 1;
  if (open) {
    if (!edged) memcpy(k.edge, rgba, sizeof rgba);
  } else {
    memcpy(k.fill, rgba, sizeof rgba);
  }
  // The palette: the map's colours, then the series' own.
  std::vector<float> pal;
  if (valued && !(open && edged)) {
    pal.resize(4 * size_t(nc + 1));
    for (int c = 0; c < nc; c++) {
      memcpy(&pal[4 * size_t(c)], &mk->rgb[3 * size_t(c)], 3 * sizeof(float));
      pal[4 * size_t(c) + 3] = 1;
    }
    memcpy(&pal[4 * size_t(nc)], rgba, sizeof rgba);
    k.colour = mc.data(), k.palette = pal.data(), k.npalette = nc + 1;
    k.colour_edge = open;
  }
  if (sized) k.sizes = ms.data();
  p.c->dev->markers(*p.c, k);
}

void draw_fill(const ax_place &p, const ax_map &m, const double box[4], const ax_series &s) {
  std::vector<double> px, py;
  for (size_t i = 0; i < s.x.size(); i++) {
    double X = m.X(s.x[i]), Y = m.Y(s.y[i]);
    if (isfinite(X) && isfinite(Y)) px.push_back(X), py.push_back(Y);
  }
  clip_polygon(box, &px, &py);
  if (px.size() < 3) return;
  std::vector<float> fx(px.size()), fy(py.size());
  for (size_t i = 0; i < px.size(); i++) fx[i] = p.px(px[i]), fy[i] = p.py(py[i]);
  line_pen pen = pen_of(p, s.rgb, 0, 0);
  p.c->dev->fill(*p.c, pen, int32_t(fx.size()), fx.data(), fy.data());
}

// Image m, once all its samples are in, under the frame's clip.
void draw_image(const ax_place &p, const ax_map &m, const double box[4], const ax_image &im) {
  if (im.filled < im.z.size()) return;
  double e[4];
  if (!image_edges(im, 0, m.lx, &e[0], &e[1]) || !image_edges(im, 1, m.ly, &e[2], &e[3])) return;
  colour_image(im);
  // Edges in the axis's scale, straight to window pixels, then the canvas.
  double place[4] = {p.px(m.ax + m.bx * e[0]), p.py(m.ay + m.by * e[2]), p.px(m.ax + m.bx * e[1]),
                     p.py(m.ay + m.by * e[3])};
  double clip[4] = {p.px(box[0]), p.py(box[3]), p.px(box[2]), p.py(box[1])};
  fig_draw_cells(*p.c, im.cells.data(), im.iw, im.ih, place, clip);
}

// ------------------------------------------------ contours

// A contour series' lines or bands, made from its grid in data units when
// stale, and counted in window wix's budget while the budget has room (past
// it they are made for this drawing and let go).
void draw_contour(const ax_place &p, const ax_map &m, const double box[4], int32_t wix,
                  const ax_contour &cc) {
  if (cc.written < cc.z.size()) return;
  ax_contour &c = const_cast<ax_contour &>(cc);  // the made geometry is a cache
  bool keep = true;
  if (c.stale) {
    fig_unreserve(wix, c.kept);
    size_t bytes = contour_make(c);
    keep = fig_reserve(wix, bytes);
    c.kept = keep ? bytes : 0;
  }
  std::vector<float> ox, oy;
  std::vector<double> px, py;
  for (const ax_contour::piece &pc : c.pieces) {
    ox.clear(), oy.clear();
    if (c.filled) {
      // Each polygon's vertices mapped (on a log axis its edges are drawn
      // straight between them, close enough at a grid's spacing), cut to
      // the frame, and all of the band's pieces filled as one path.
      size_t n = pc.x.size();
      for (size_t i = 0; i <= n; i++) {
        double X = i < n ? m.X(pc.x[i]) : NAN, Y = i < n ? m.Y(pc.y[i]) : NAN;
        if (i < n && !isnan(pc.x[i])) {
          if (isfinite(X) && isfinite(Y)) px.push_back(X), py.push_back(Y);
          continue;
        }
        clip_polygon(box, &px, &py);
        if (px.size() >= 3) {
          if (!ox.empty()) ox.push_back(NAN), oy.push_back(NAN);
          for (size_t k = 0; k < px.size(); k++)
            ox.push_back(p.px(px[k])), oy.push_back(p.py(py[k]));
        }
        px.clear(), py.clear();
      }
      if (!ox.empty())
        fig_fill_pieces(*p.c, pen_of(p, pc.rgb, 0, 0), int32_t(ox.size()), ox.data(), oy.data());
      continue;
    }
    // Lines: each segment cut to the frame, the pieces broken where the
    // data or the frame breaks them.
    bool have = false, on = false;
    double qx = 0, qy = 0;
    for (size_t i = 0; i < pc.x.size(); i++) {
      double X = m.X(pc.x[i]), Y = m.Y(pc.y[i]);
      if (!isfinite(X) || !isfinite(Y)) {
        have = on = false;
        continue;
      }
      double ax, ay, bx, by, sa, sb;
      if (have && clip_segment(box, qx, qy, X, Y, &ax, &ay, &bx, &by, &sa, &sb)) {
        if (!on) {
          if (!ox.empty()) ox.push_back(NAN), oy.push_back(NAN);
          ox.push_back(p.px(ax)), oy.push_back(p.py(ay));
        }
        ox.push_back(p.px(bx)), oy.push_back(p.py(by));
        on = clip_detail::inside(box, X, Y);
      } else {
        on = false;
      }
      have = true, qx = X, qy = Y;
    }
    line_pen pen = pen_of(p, pc.rgb, c.style, c.width);
    ax_dash dash;
    curve_dashes(p, c.style, c.width, &dash);
    if (dash.ls.nseg) pen.dash = &dash.ls;
    put_line(p, pen, ox, oy);
  }
  if (!keep) {  // past the budget: made again for the next drawing
    c.pieces.clear(), c.pieces.shrink_to_fit();
    c.stale = true;
  }
}

void draw_text(const ax_place &p, const ax_textbox &t, const float *rgb = nullptr) {
  line_pen pen{&linestyles[0], 0, rgb ? rgb[0] : 0, rgb ? rgb[1] : 0, rgb ? rgb[2] : 0};
  fig_text ft{p.px(t.x),
              p.py(t.y),
              t.angle,
              float(t.size * p.kx),
              t.just,
              pen,
              const_cast<char *>(t.s.c_str())};
  p.c->dev->text(*p.c, ft);
}

// Grid lines at the major ticks, light and thin, under the data.
void draw_grid(const ax_place &p, const ax_map &m, const ax_lay &L) {
  const float grey[3] = {kGridGrey, kGridGrey, kGridGrey};
  line_pen pen = pen_of(p, grey, 0, kGridWidth);
  const double *f = L.frame;
  std::vector<float> x, y;
  for (double v : L.ticks[0]) {
    double X = m.X(v);
    if (!(X > f[0] && X < f[2])) continue;
    x.insert(x.end(), {NAN, p.px(X), p.px(X)});
    y.insert(y.end(), {NAN, p.py(f[3]), p.py(f[1])});
  }
  for (double v : L.ticks[1]) {
    double Y = m.Y(v);
    if (!(Y > f[1] && Y < f[3])) continue;
    x.insert(x.end(), {NAN, p.px(f[0]), p.px(f[2])});
    y.insert(y.end(), {NAN, p.py(Y), p.py(Y)});
  }
  if (!x.empty()) x.erase(x.begin()), y.erase(y.begin());
  put_line(p, pen, x, y);
}

// A line across the frame at its value, when the value is in view.
void draw_rule(const ax_place &p, const ax_map &m, const double box[4], const ax_rule &r) {
  double V = r.vertical ? m.X(r.v) : m.Y(r.v);
  if (!isfinite(V) || V < (r.vertical ? box[0] : box[1]) || V > (r.vertical ? box[2] : box[3]))
    return;
  line_pen pen = pen_of(p, r.rgb, r.style, r.width);
  ax_dash dash;
  curve_dashes(p, r.style, r.width, &dash);
  if (dash.ls.nseg) pen.dash = &dash.ls;
  std::vector<float> x, y;
  if (r.vertical)
    x = {p.px(V), p.px(V)}, y = {p.py(box[3]), p.py(box[1])};
  else
    x = {p.px(box[0]), p.px(box[2])}, y = {p.py(V), p.py(V)};
  put_line(p, pen, x, y);
}

// ------------------------------------------------ error bars

// The segment (x0, y0)-(x1, y1) of window pixels clipped to box, appended
// to x, y in the canvas's units (a NaN between pieces).
void add_segment(const ax_place &p, const double box[4], double x0, double y0, double x1, double y1,
                 std::vector<float> *x, std::vector<float> *y) {
  double ax, ay, bx, by, sa, sb;
  if (!clip_segment(box, x0, y0, x1, y1, &ax, &ay, &bx, &by, &sa, &sb)) return;
  if (!x->empty()) x->push_back(NAN), y->push_back(NAN);
  x->insert(x->end(), {p.px(ax), p.px(bx)});
  y->insert(y->end(), {p.py(ay), p.py(by)});
}

// Bars and caps in the canvas's units, drawn as two lines: the bars in the
// series' pen and dashes, the caps in its pen, solid.
struct ax_bars {
  std::vector<float> bx, by, cx, cy;
};

// One error bar along axis i (0 x, 1 y) through (X, Y), from end v0 to end
// v1 (window pixels along that axis), each end capped when cap0, cap1, by
// a cap cap pixels across; all clipped to box.
void add_bar(const ax_place &p, const double box[4], int i, double X, double Y, double v0,
             double v1, bool cap0, bool cap1, double cap, ax_bars *b) {
  if (i)
    add_segment(p, box, X, v0, X, v1, &b->bx, &b->by);
  else
    add_segment(p, box, v0, Y, v1, Y, &b->bx, &b->by);
  if (!(cap > 0)) return;
  const double ends[2] = {v0, v1};
  const bool caps[2] = {cap0, cap1};
  for (int k = 0; k < 2; k++) {
    if (!caps[k]) continue;
    if (i)
      add_segment(p, box, X - cap / 2, ends[k], X + cap / 2, ends[k], &b->cx, &b->cy);
    else
      add_segment(p, box, ends[k], Y - cap / 2, ends[k], Y + cap / 2, &b->cx, &b->cy);
  }
}

void put_bars(const ax_place &p, const ax_series &s, ax_bars &b) {
  line_pen pen = pen_of(p, s.rgb, s.style, s.width);
  ax_dash dash;
  curve_dashes(p, s.style, s.width, &dash);
  if (dash.ls.nseg) pen.dash = &dash.ls;
  put_line(p, pen, b.bx, b.by);
  put_line(p, pen_of(p, s.rgb, 0, s.width), b.cx, b.cy);
}

// An error-bar series: at each point whose place is known, its bars to
// their ends, capped there.  An end with no place on a log axis (at or
// below 0) runs the bar on to the frame, uncapped.  Points are not drawn:
// markers are a series of their own.
void draw_errorbars(const ax_place &p, const ax_map &m, const double box[4], const ax_series &s) {
  const ax_errs &e = *s.err;
  const double cap = e.capsize * dpi / 72.0;
  ax_bars b;
  for (size_t k = 0; k < s.x.size(); k++) {
    const double v[2] = {s.x[k], s.y[k]};
    const double P[2] = {m.X(v[0]), m.Y(v[1])};
    if (!isfinite(P[0]) || !isfinite(P[1])) continue;
    for (int i = 0; i < 2; i++) {
      if (!(e.has & (i ? PV5_AR_Y : PV5_AR_X))) continue;
      double lo = e.lo[i][k], hi = e.hi[i][k];
      if (isnan(lo) && isnan(hi)) continue;
      // Ends along axis i in window pixels; one beyond the axis's low end
      // (a log axis's 0 and below) lies far past the frame that way.
      double scale = i ? m.by : m.bx;
      auto end = [&](double d) {
        double q = i ? m.Y(d) : m.X(d);
        return isfinite(q) ? q : (scale > 0 ? -1e9 : 1e9);
      };
      double e0 = isnan(lo) ? P[i] : end(v[i] - lo);
      double e1 = isnan(hi) ? P[i] : end(v[i] + hi);
      bool c0 = !isnan(lo) && fabs(e0) < 1e9, c1 = !isnan(hi) && fabs(e1) < 1e9;
      add_bar(p, box, i, P[0], P[1], e0, e1, c0, c1, cap, &b);
    }
  }
  put_bars(p, s, b);
}

// The legend's sample of an error-bar series: a bar with its caps in the
// middle of the sample from s0 to s1 (window pixels) on the row at mid,
// half h high; upright for y errors, across for x errors.
void errorbar_sample(const ax_place &p, const ax_series &s, double s0, double s1, double mid,
                     double h) {
  const ax_errs &e = *s.err;
  const double all[4] = {-INFINITY, -INFINITY, INFINITY, INFINITY};
  double cap = fmin(e.capsize * dpi / 72.0, s1 - s0), c = (s0 + s1) / 2;
  ax_bars b;
  if (e.has & PV5_AR_Y) add_bar(p, all, 1, c, mid, mid + h, mid - h, true, true, cap, &b);
  if (e.has & PV5_AR_X) add_bar(p, all, 0, c, mid, s0, s1, true, true, fmin(cap, 2 * h), &b);
  put_bars(p, s, b);
}

// How many of a's data points (curves, markers, fills) fall in box b.
size_t points_in(const ax_map &m, const ax_axes &a, const double b[4]) {
  size_t k = 0;
  for (const ax_series &s : a.series) {
    if (s.image) continue;
    for (size_t i = 0; i < s.x.size(); i++) {
      double X = m.X(s.x[i]), Y = m.Y(s.y[i]);
      k += X >= b[0] && X <= b[2] && Y >= b[1] && Y <= b[3];
    }
  }
  return k;
}

// The legend's box (window pixels) for the data now: outside right as laid
// out, else in its corner of the frame, "best" the corner over the fewest
// data points (the first of equals: upper right, upper left, lower left,
// lower right).
void legend_box(const ax_map &m, const ax_axes &a, const ax_lay &L, double b[4]) {
  if (a.legend == PV5_LEGEND_OUTSIDE_RIGHT) {
    memcpy(b, L.legbox, 4 * sizeof(double));
    return;
  }
  const double *f = L.frame;
  double e = kLegendMargin * dpi / 72.0;
  auto corner = [&](int loc, double *q) {
    bool left = loc == PV5_LEGEND_UPPER_LEFT || loc == PV5_LEGEND_LOWER_LEFT;
    bool upper = loc == PV5_LEGEND_UPPER_LEFT || loc == PV5_LEGEND_UPPER_RIGHT;
    q[0] = left ? f[0] + e : f[2] - e - L.legw;
    q[1] = upper ? f[1] + e : f[3] - e - L.legh;
    q[2] = q[0] + L.legw, q[3] = q[1] + L.legh;
  };
  if (a.legend != PV5_LEGEND_BEST) {
    corner(a.legend, b);
    return;
  }
  static const int order[4] = {PV5_LEGEND_UPPER_RIGHT, PV5_LEGEND_UPPER_LEFT, PV5_LEGEND_LOWER_LEFT,
                               PV5_LEGEND_LOWER_RIGHT};
  corner(order[0], b);
  size_t fewest = SIZE_MAX;
  for (int loc : order) {
    double q[4];
    corner(loc, q);
    size_t k = points_in(m, a, q);
    if (k < fewest) fewest = k, memcpy(b, q, sizeof q);
  }
}

// The legend: a white box framed as the axes are, each row a short sample
// of its series (a line in its pen, a marker, or a patch of its fill) left
// of its label.
void draw_legend(const ax_place &p, const ax_map &m, const ax_axes &a, const ax_lay &L) {
  if (L.legs.empty()) return;
  double b[4];
  legend_box(m, a, L, b);
  double pt = dpi / 72.0;
  std::vector<float> x = {p.px(b[0]), p.px(b[2]), p.px(b[2]), p.px(b[0])};
  std::vector<float> y = {p.py(b[3]), p.py(b[3]), p.py(b[1]), p.py(b[1])};
  const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
  p.c->dev->fill(*p.c, pen_of(p, white, 0, 0), 4, x.data(), y.data());
  x.push_back(x[0]), y.push_back(y[0]);
  put_line(p, pen_of(p, black, 0, kFrameWidth), x, y);
  double s0 = b[0] + kLegendPad * pt, s1 = s0 + kLegendSample * pt;
  for (size_t i = 0; i < L.legs.size(); i++) {
    const ax_series &s = a.series[size_t(L.legs[i])];
    ax_textbox t = L.legtexts[i];
    double asc = t.y - t.box[1], desc = t.box[3] - t.y;
    t.x += b[0], t.y += b[1];
    double mid = t.y - (asc - desc) / 2;
    // Contour lines show a line of their middle colour, bands a patch.
    if (s.kind == PV5_SERIES_CURVE || (s.contour && !s.contour->filled)) {
      line_pen pen = pen_of(p, s.rgb, s.style, s.width);
      ax_dash dash;
      curve_dashes(p, s.style, s.width, &dash);
      if (dash.ls.nseg) pen.dash = &dash.ls;
      std::vector<float> lx = {p.px(s0), p.px(s1)}, ly = {p.py(mid), p.py(mid)};
      put_line(p, pen, lx, ly);
    } else if (s.err) {
      errorbar_sample(p, s, s0, s1, mid, (asc + desc) / 2);
    } else if (s.kind == PV5_SERIES_MARKERS) {
      // One marker of the series' own look, at the sample's place.
      ax_series one;
      // As large as the series' markers, up to the row's height.
      one.kind = s.kind, one.style = s.style, one.width = fminf(s.width, float(kLegendFont));
      for (int k = 0; k < 3; k++) one.rgb[k] = s.rgb[k];
      if (s.marks) {
        // Its shape, fill and edge; sizes and colours of each point's own
        // stay with the points.
        one.marks = std::make_shared<ax_marks>();
        one.marks->open = s.marks->open, one.marks->edge_given = s.marks->edge_given;
        memcpy(one.marks->edge, s.marks->edge, sizeof one.marks->edge);
      }
      const double zero = 0;
      one.x.append(reinterpret_cast<const unsigned char *>(&zero), 1);
      one.y.append(reinterpret_cast<const unsigned char *>(&zero), 1);
      ax_map at{(s0 + s1) / 2, 0, mid, 0, false, false};
      double all[4] = {-INFINITY, -INFINITY, INFINITY, INFINITY};
      draw_markers(p, at, all, one);
    } else {
      double h = (asc + desc) * 0.7;
      std::vector<float> fx = {p.px(s0), p.px(s1), p.px(s1), p.px(s0)};
      std::vector<float> fy = {p.py(mid + h / 2), p.py(mid + h / 2), p.py(mid - h / 2),
                               p.py(mid - h / 2)};
      p.c->dev->fill(*p.c, pen_of(p, s.rgb, 0, 0), 4, fx.data(), fy.data());
    }
    draw_text(p, t);
  }
}

bool layout_of_window(int32_t wix, int a, ax_lay *L) {
  ax_axes *ax = find(wix, a);
  if (!ax || !window_valid(wix)) return false;
  double cw, ch;
  content_size(window_at(wix), &cw, &ch);
  lay_out(*ax, cw, ch, L);
  return true;
}

// Drawn again, from white, after a change: the window's whole list, so an
// axes whose limits moved covers what it drew before.
void redraw(int32_t wix) { fig_redraw(wix); }

// The limits shown before new data come, for redraw_data: none while
// earlier pieces are still undrawn (every piece would cost a pass over all
// the data) or when more pieces follow.
void limits_before(const ax_axes &a, bool more, double lim[4]) {
  for (int i = 0; i < 4; i++) lim[i] = NAN;
  if (!more && !a.pending) auto_limits(a, lim);
}

// After new data: while the limits hold (zoomed, or the automatic ones
// where they were, lim0), only the data layer is drawn again and the
// frame's texts stay as they are; else the whole window.
void redraw_data(int32_t wix, ax_axes *a, const double lim0[4]) {
  double lim1[4];
  auto_limits(*a, lim1);
  if (!((a->zoomed || memcmp(lim0, lim1, 4 * sizeof(double)) == 0) && fig_redraw_axes_data(wix, a)))
    redraw(wix);
}

bool decode_xy(int32_t n, const unsigned char *xy, ax_values *x, ax_values *y) {
  x->cut(0), y->cut(0);
  return x->append(xy, size_t(n)) && y->append(xy + size_t(n) * 8, size_t(n));
}

// Series s's ranges widened by its points from the first'th on.
void add_range(ax_series &s, size_t first) {
  for (int i = 0; i < 2; i++) {
    const ax_values &v = i ? s.y : s.x;
    double l = s.lo[i], h = s.hi[i], p = s.pos[i];
    for (size_t k = first; k < v.size(); k++) {
      double d = v[k];
      if (!isfinite(d)) continue;
      l = d < l ? d : l;
      h = d > h ? d : h;
      if (d > 0 && d < p) p = d;
    }
    s.lo[i] = l, s.hi[i] = h, s.pos[i] = p;
  }
}

void reset_range(ax_series &s) {
  for (int i = 0; i < 2; i++) s.lo[i] = s.pos[i] = INFINITY, s.hi[i] = -INFINITY;
  add_range(s, 0);
}

// Series s's ranges widened by the ends of its error bars from its
// first'th point on, so that automatic limits show whole bars.  An end at
// or below 0 does not count on a log axis: its bar runs to the frame.
void add_err_range(ax_series &s, size_t first) {
  const ax_errs &e = *s.err;
  for (int i = 0; i < 2; i++) {
    if (!(e.has & (i ? PV5_AR_Y : PV5_AR_X))) continue;
    const ax_values &v = i ? s.y : s.x;
    double l = s.lo[i], h = s.hi[i], p = s.pos[i];
    for (size_t k = first; k < v.size(); k++) {
      double d = v[k];
      if (!isfinite(d)) continue;
      double a = d - e.lo[i][k], b = d + e.hi[i][k];  // NaN where no bar
      if (isfinite(a)) {
        l = a < l ? a : l;
        if (a > 0 && a < p) p = a;
      }
      if (isfinite(b)) h = b > h ? b : h;
    }
    s.lo[i] = l, s.hi[i] = h, s.pos[i] = p;
  }
}

// Log axes need data above 0 to draw with automatic limits.
bool log_has_data(const char *op, const ax_axes &a) {
  for (int i = 0; i < 2; i++) {
    if (!a.log[i] || a.series.empty() || (!isnan(a.lim[2 * i]) && !isnan(a.lim[2 * i + 1])))
      continue;
    double lo, hi;
    if (!data_range(a, i, &lo, &hi)) {
      plat_diag("Record \"%s\": the %s axis is log and no data of axes is above 0", op,
                i ? "y" : "x");
      return false;
    }
  }
  return true;
}

}  // namespace

void axes_configure(double d) { dpi = d > 0 ? d : kAxesDefaultDpi; }

double axes_dpi() { return dpi; }

namespace {

void draw_axes(const fig_canvas &c, const ax_axes &a, const int *only);

// Axes a's placing on canvas c and its layout for it.
void place_of(const fig_canvas &c, const ax_axes &a, ax_place *p, ax_lay *L) {
  double cw = c.cw, ch = c.ch;
  if (!(cw > 0 && ch > 0)) content_size(c.t.win, &cw, &ch);
  // The canvas is sx user units wide and as high as its content's shape.
  double W = c.t.sx, H = c.t.sx * ch / cw;
  *p = ax_place{&c, W / cw / c.t.sx, H / ch / c.t.sy, ch};
  lay_out(a, cw, ch, L);
}

// How far (window pixels) axes a's data may draw past its frame: half its
// widest line or a marker and its pen, half a user unit of rounding, and
// the antialiasing.
double data_reach(const ax_place &p, const ax_axes &a) {
  double px = dpi / 72.0, unit = 1 / (p.kx * p.c->t.sx);
  double m = kFrameWidth * px;
  for (const ax_series &s : a.series)
    if (s.kind == PV5_SERIES_CURVE || s.kind == PV5_SERIES_ERRORBAR)
      m = fmax(m, s.width * px);
    else if (s.kind == PV5_SERIES_MARKERS)
      m = fmax(m, (s.marks ? fmax(s.width, s.marks->most) : s.width) * px + 2 * px);
  for (const ax_rule &r : a.rules) m = fmax(m, r.width * px);
  for (const ax_series &s : a.series)
    if (s.contour && !s.contour->filled) m = fmax(m, s.contour->width * px);
  return m / 2 + unit + 3;
}

// A box (window pixels) to the canvas's device pixels, whole ones outward.
void to_device(const ax_place &p, const double b[4], int out[4]) {
  cairo_t *ctx = p.c->t.ctx;
  double x0 = p.px(b[0]) * p.c->t.sx, y0 = p.py(b[1]) * p.c->t.sy;
  double x1 = p.px(b[2]) * p.c->t.sx, y1 = p.py(b[3]) * p.c->t.sy;
  cairo_user_to_device(ctx, &x0, &y0);
  cairo_user_to_device(ctx, &x1, &y1);
  out[0] = int(floor(fmin(x0, x1))), out[1] = int(floor(fmin(y0, y1)));
  out[2] = int(ceil(fmax(x0, x1))), out[3] = int(ceil(fmax(y0, y1)));
}

// Axes a placed on canvas c, and its frame widened by how far its data's
// ink reaches past a point (l, t, r, b, window pixels).
void frame_and_reach(const fig_canvas &c, const ax_axes &a, ax_place *p, ax_lay *L, double b[4]) {
  place_of(c, a, p, L);
  double r = data_reach(*p, a);
  const double *f = L->frame;
  b[0] = f[0] - r, b[1] = f[1] - r, b[2] = f[2] + r, b[3] = f[3] + r;
}

}  // namespace

bool axes_data_box(const fig_canvas &c, const ax_axes &a, int box[4]) {
  ax_place p;
  ax_lay L;
  double b[4];
  frame_and_reach(c, a, &p, &L, b);
  // Texts are drawn again cut to the box, but the colour bar's frame would
  // be drawn twice where it passes the box's edge.
  const double near = 2;
  const double *q = L.barbox;
  if (L.bar >= 0 &&
      !(q[2] + near <= b[0] || b[2] + near <= q[0] || q[3] + near <= b[1] || b[3] + near <= q[1]))
    return false;
  to_device(p, b, box);
  return true;
}

void axes_reach(const fig_canvas &c, const ax_axes &a, int box[4]) {
  ax_place p;
  ax_lay L;
  // The frame with its data's reach, the texts (a little more for their
  // ink) and the colour bar; text at data points may go anywhere.
  double b[4];
  frame_and_reach(c, a, &p, &L, b);
  auto add = [&](const double *q, double e) {
    b[0] = fmin(b[0], q[0] - e), b[1] = fmin(b[1], q[1] - e);
    b[2] = fmax(b[2], q[2] + e), b[3] = fmax(b[3], q[3] + e);
  };
  for (const ax_textbox &t : L.texts) add(t.box, 4);
  if (L.bar >= 0) add(L.barbox, kTickLen * dpi / 72.0 + 3);
  if (!a.notes.empty()) b[0] = b[1] = -1e9, b[2] = b[3] = 1e9;
  to_device(p, b, box);
}

void axes_draw_data(const fig_canvas &c, const ax_axes &a, const int box[4]) {
  draw_axes(c, a, box);
}

void axes_draw(const fig_canvas &c, const ax_axes &a) { draw_axes(c, a, nullptr); }

namespace {

// The whole axes, or (only, a box of device pixels) what of it falls in the
// box: cairo cuts what it draws there, and the lines our own rasterizers
// draw (the data's, the frame's) lie inside it (axes_data_box).
void draw_axes(const fig_canvas &c, const ax_axes &a, const int *only) {
  ax_place p;
  ax_lay L;
  place_of(c, a, &p, &L);
  ax_map m = map_of(L);
  cairo_t *ctx = c.t.ctx;
  if (only) {
    cairo_matrix_t keep;
    cairo_get_matrix(ctx, &keep);
    cairo_identity_matrix(ctx);
    cairo_rectangle(ctx, only[0], only[1], only[2] - only[0], only[3] - only[1]);
    cairo_clip(ctx);
    cairo_set_matrix(ctx, &keep);
  }
  const double *f = L.frame;
  double box[4] = {f[0], f[1], f[2], f[3]};
  if (a.grid) draw_grid(p, m, L);
  for (const ax_series &s : a.series) {
    if (s.contour)
      draw_contour(p, m, box, a.wix, *s.contour);
    else if (s.image)
      draw_image(p, m, box, *s.image);
    else if (s.kind == PV5_SERIES_CURVE)
      draw_curve(p, m, box, s);
    else if (s.kind == PV5_SERIES_MARKERS)
      draw_markers(p, m, box, s);
    else if (s.err)
      draw_errorbars(p, m, box, s);
    else
      draw_fill(p, m, box, s);
  }
  for (const ax_rule &r : a.rules) draw_rule(p, m, box, r);
  // Text at data points: shown when its anchor is inside the frame.
  for (const ax_note &n : a.notes) {
    double X = m.X(n.x), Y = m.Y(n.y);
    if (!isfinite(X) || !isfinite(Y) || !clip_detail::inside(box, X, Y)) continue;
    ax_textbox t{X, Y, n.size * dpi / 72.0, n.angle, n.just, n.s, {0, 0, 0, 0}, 0};
    draw_text(p, t, n.rgb);
  }
  draw_legend(p, m, a, L);
  // The frame and its ticks over the data, black.
  const float black[3] = {0, 0, 0};
  line_pen pen = pen_of(p, black, 0, kFrameWidth);
  std::vector<float> x = {p.px(f[0]), p.px(f[2]), p.px(f[2]), p.px(f[0]), p.px(f[0])};
  std::vector<float> y = {p.py(f[3]), p.py(f[3]), p.py(f[1]), p.py(f[1]), p.py(f[3])};
  double tick = kTickLen * dpi / 72.0;
  for (double v : L.ticks[0]) {
    double X = m.X(v);
    x.insert(x.end(), {NAN, p.px(X), p.px(X)});
    y.insert(y.end(), {NAN, p.py(f[3]), p.py(f[3] - tick)});
  }
  for (double v : L.ticks[1]) {
    double Y = m.Y(v);
    x.insert(x.end(), {NAN, p.px(f[0]), p.px(f[0] + tick)});
    y.insert(y.end(), {NAN, p.py(Y), p.py(Y)});
  }
  // Minor ticks (a log axis's 2..9), shorter and unlabelled.
  double small = tick * 0.55;
  for (double v : L.minor[0]) {
    double X = m.X(v);
    if (!(X > f[0] && X < f[2])) continue;
    x.insert(x.end(), {NAN, p.px(X), p.px(X)});
    y.insert(y.end(), {NAN, p.py(f[3]), p.py(f[3] - small)});
  }
  for (double v : L.minor[1]) {
    double Y = m.Y(v);
    if (!(Y > f[1] && Y < f[3])) continue;
    x.insert(x.end(), {NAN, p.px(f[0]), p.px(f[0] + small)});
    y.insert(y.end(), {NAN, p.py(Y), p.py(Y)});
  }
  put_line(p, pen, x, y);
  // The colour bar: the image's colours bottom to top, framed, ticked on
  // its right.
  if (L.bar >= 0 && !only) {
    double blo, bhi;
    const std::vector<float> &rgb = bar_colours(a, L.bar, &blo, &bhi);
    int n = int(rgb.size() / 3);
    std::vector<uint32_t> bands(static_cast<size_t>(n));
    for (int k = 0; k < n; k++) bands[size_t(n - 1 - k)] = argb(&rgb[3 * size_t(k)]);
    const double *q = L.barbox;
    double place[4] = {p.px(q[0]), p.py(q[3]), p.px(q[2]), p.py(q[1])};
    fig_draw_cells(c, bands.data(), 1, n, place, place);
    x = {p.px(q[0]), p.px(q[2]), p.px(q[2]), p.px(q[0]), p.px(q[0])};
    y = {p.py(q[3]), p.py(q[3]), p.py(q[1]), p.py(q[1]), p.py(q[3])};
    for (double v : L.barticks) {
      double Y = q[3] - (v - L.barlim[0]) / (L.barlim[1] - L.barlim[0]) * (q[3] - q[1]);
      x.insert(x.end(), {NAN, p.px(q[2]), p.px(q[2] + tick)});
      y.insert(y.end(), {NAN, p.py(Y), p.py(Y)});
    }
    put_line(p, pen, x, y);
  }
  double ob[4] = {-INFINITY, -INFINITY, INFINITY, INFINITY};
  if (only) {
    // The box back in window pixels, for the texts that may reach it.
    double x0 = only[0], y0 = only[1], x1 = only[2], y1 = only[3];
    cairo_device_to_user(ctx, &x0, &y0);
    cairo_device_to_user(ctx, &x1, &y1);
    double X0 = x0 / c.t.sx / p.kx, X1 = x1 / c.t.sx / p.kx;
    double Y0 = p.ch - y0 / c.t.sy / p.ky, Y1 = p.ch - y1 / c.t.sy / p.ky;
    ob[0] = fmin(X0, X1) - 4, ob[2] = fmax(X0, X1) + 4;
    ob[1] = fmin(Y0, Y1) - 4, ob[3] = fmax(Y0, Y1) + 4;
  }
  for (const ax_textbox &t : L.texts)
    if (t.box[2] >= ob[0] && t.box[0] <= ob[2] && t.box[3] >= ob[1] && t.box[1] <= ob[3])
      draw_text(p, t);
}

}  // namespace

void axes_free(ax_axes *a) { delete a; }

// How the figure draws and frees the axes operations it holds.
const fig_axes_calls axes_calls = {axes_draw, axes_data_box, axes_reach, axes_draw_data, axes_free};

int32_t axes_new(int32_t wix, int32_t rows, int32_t cols, int32_t row, int32_t col,
                 const double box[4], int32_t *num) {
  if (!window_ok("ax", wix)) return -1;
  if (count(wix) >= PV5_AX_MAX) {
    plat_diag("Record \"ax\": window %d has %d axes already, the most it takes", wix, PV5_AX_MAX);
    return -1;
  }
  ax_axes *a = new ax_axes();
  a->wix = wix;
  a->rows = rows, a->cols = cols, a->row = row, a->col = col;
  memcpy(a->box, box, sizeof a->box);
  for (double &v : a->lim) v = NAN;
  int32_t n = count(wix);
  if (!fig_record_axes(wix, a, sizeof *a, &axes_calls)) {
    delete a;
    plat_diag("Record \"ax\": window %d is past its memory budget (--keep)", wix);
    return -1;
  }
  *num = n;
  redraw(wix);
  return 0;
}

int32_t axes_set_limits(int32_t wix, int32_t an, int32_t log, const double lim[4]) {
  ax_axes *a = axes_ok("al", wix, an);
  if (!a) return -1;
  const bool lg[2] = {(log & PV5_AX_XLOG) != 0, (log & PV5_AX_YLOG) != 0};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      if (lg[i] && !isnan(lim[2 * i + j]) && !(lim[2 * i + j] > 0)) {
        plat_diag("Record \"al\": lim[%d] is %g on a log axis: it must be above 0", 2 * i + j,
                  lim[2 * i + j]);
        return -1;
      }
  // Tried in place (a copy of the axes would copy all their data), and put
  // back when refused.
  bool old_log[2] = {a->log[0], a->log[1]};
  double old_lim[4];
  memcpy(old_lim, a->lim, sizeof old_lim);
  a->log[0] = lg[0], a->log[1] = lg[1];
  memcpy(a->lim, lim, sizeof a->lim);
  if (!log_has_data("al", *a)) {
    a->log[0] = old_log[0], a->log[1] = old_log[1];
    memcpy(a->lim, old_lim, sizeof old_lim);
    return -1;
  }
  a->time[0] = log & PV5_AX_XTIME, a->time[1] = log & PV5_AX_YTIME;
  a->equal = log & PV5_AX_EQUAL;
  a->gen++;  // the ticks' kind and the frame's shape are laid out anew
  a->zoomed = false;
  redraw(wix);
  return 0;
}

namespace {

// Sets *dst to the len bytes of text at s (checked as every text is),
// counting the change in length against window wix's budget; false, with a
// "pv5:" line naming record op, when refused (*dst is then unchanged).
bool set_text(const char *op, int32_t wix, const char *s, size_t len, std::string *dst) {
  char *v = fig_text_valid(s, len);
  if (!v) return false;
  size_t old = dst->size(), now = strlen(v);
  if (now > old && !fig_reserve(wix, now - old)) {
    free(v);
    plat_diag("Record \"%s\": window %d is past its memory budget (--keep)", op, wix);
    return false;
  }
  if (now < old) fig_unreserve(wix, old - now);
  *dst = v;
  free(v);
  return true;
}

}  // namespace

int32_t axes_set_label(int32_t wix, int32_t an, int32_t role, const char *s, size_t len) {
  ax_axes *a = axes_ok("ab", wix, an);
  if (!a) return -1;
  if (!set_text("ab", wix, s, len, &a->label[role])) return -1;
  a->gen++;
  redraw(wix);
  return 0;
}

int32_t axes_add_series(int32_t wix, int32_t an, int32_t kind, int32_t style, float width,
                        const float rgb[3], int32_t n, const unsigned char *xy, int32_t *num) {
  ax_axes *a = axes_ok("as", wix, an);
  if (!a) return -1;
  if (a->series.size() >= PV5_AX_MAXSERIES) {
    plat_diag("Record \"as\": axes %d has %d series already, the most it takes", an,
              PV5_AX_MAXSERIES);
    return -1;
  }
  size_t bytes = sizeof(ax_series) + 16 * size_t(n);
  if (!fig_reserve(wix, bytes)) {
    plat_diag("Record \"as\": %d points are past window %d's memory budget (--keep)", n, wix);
    return -1;
  }
  ax_series s{kind, style, width, {rgb[0], rgb[1], rgb[2]}, {}, {}, nullptr, nullptr};
  if (!decode_xy(n, xy, &s.x, &s.y)) {
    fig_unreserve(wix, bytes);
    plat_diag("Record \"as\": no memory for %d points", n);
    return -1;
  }
  reset_range(s);
  a->series.push_back(std::move(s));
  if (!log_has_data("as", *a)) {
    a->series.pop_back();
    fig_unreserve(wix, bytes);
    return -1;
  }
  *num = int32_t(a->series.size()) - 1;
  redraw(wix);
  return 0;
}

int32_t axes_series_data(int32_t wix, int32_t an, int32_t sn, bool replace, bool more, int32_t n,
                         const unsigned char *xy) {
  ax_axes *a = axes_ok("ad", wix, an);
  if (!a) return -1;
  ax_series *sp = series_ok("ad", *a, an, sn);
  if (!sp) return -1;
  ax_series &s = *sp;
  if (s.contour) {
    plat_diag("Record \"ad\": series %d of axes %d is a contour: its samples come through \"ae\"",
              sn, an);
    return -1;
  }
  if (s.err) {
    plat_diag("Record \"ad\": series %d of axes %d is error bars, whose points come by \"ar\"", sn,
              an);
    return -1;
  }
  size_t before = s.x.size();
  size_t after = replace ? size_t(n) : before + size_t(n);
  if (after > before && !fig_reserve(wix, 16 * (after - before))) {
    plat_diag("Record \"ad\": %d points are past window %d's memory budget (--keep)", n, wix);
    return -1;
  }
  double lim0[4];
  limits_before(*a, more, lim0);
  // Replaced data keeps the old aside until the new is known to be drawable;
  // appended data goes straight from the record to the end of the series.
  ax_values ox, oy;
  double keep[6];
  memcpy(keep, s.lo, sizeof s.lo), memcpy(keep + 2, s.hi, sizeof s.hi);
  memcpy(keep + 4, s.pos, sizeof s.pos);
  bool stored;
  if (replace) {
    ox.swap(s.x), oy.swap(s.y);
    stored = decode_xy(n, xy, &s.x, &s.y);
    reset_range(s);
  } else {
    stored = s.x.append(xy, size_t(n)) && s.y.append(xy + size_t(n) * 8, size_t(n));
    add_range(s, before);
  }
  if (!stored) plat_diag("Record \"ad\": no memory for %d points", n);
  if (!stored || !log_has_data("ad", *a)) {
    if (replace)
      s.x.swap(ox), s.y.swap(oy);
    else
      s.x.cut(before), s.y.cut(before);
    memcpy(s.lo, keep, sizeof s.lo), memcpy(s.hi, keep + 2, sizeof s.hi);
    memcpy(s.pos, keep + 4, sizeof s.pos);
    if (after > before) fig_unreserve(wix, 16 * (after - before));
    return -1;
  }
  if (after < before) fig_unreserve(wix, 16 * (before - after));
  // A series in pieces is drawn once, after its last: drawing every piece
  // would draw the points before it again and again.
  a->pending = more;
  if (more) return 0;
  redraw_data(wix, a, lim0);
  return 0;
}

namespace {

// "ae" for a contour series: n samples from offset on.
int32_t contour_data(int32_t wix, ax_contour &c, int32_t offset, int32_t n,
                     const unsigned char *z) {
  if (offset < 0 || size_t(offset) > c.written) {
    plat_diag("Record \"ae\" has offset %d: it must be 0..%zu, the samples written so far", offset,
              c.written);
    return -1;
  }
  if (size_t(offset) + size_t(n) > c.z.size()) {
    plat_diag("Record \"ae\" has n %d from offset %d: the grid has %zu samples", n, offset,
              c.z.size());
    return -1;
  }
  if (n) memcpy(c.z.data() + offset, z, size_t(n) * 4);
  c.written = std::max(c.written, size_t(offset) + size_t(n));
  c.stale = c.levels_stale = true;
  if (c.written == c.z.size()) redraw(wix);
  return 0;
}

// n points of an "ar" record at data appended to series s: x, y, then the
// errors it has, each a column of n doubles; false when out of memory
// (what was appended is then cut off again).
bool append_errs(ax_series &s, size_t n, const unsigned char *data) {
  ax_errs &e = *s.err;
  size_t before = s.x.size();
  const unsigned char *col = data;
  auto next = [&](ax_values &v) {
    bool ok = v.append(col, n);
    col += 8 * n;
    return ok;
  };
  bool ok = next(s.x) && next(s.y);
  for (int i = 1; ok && i >= 0; i--)
    if (e.has & (i ? PV5_AR_Y : PV5_AR_X)) ok = next(e.lo[i]) && next(e.hi[i]);
  if (!ok) {
    s.x.cut(before), s.y.cut(before);
    for (int i = 0; i < 2; i++) e.lo[i].cut(before), e.hi[i].cut(before);
  }
  return ok;
}

// The bytes series s's points and errors hold, as counted in the budget.
size_t err_bytes(int32_t has, size_t n) { return 8 * size_t(PV5_AR_VALUES(has)) * n; }

}  // namespace

int32_t axes_error_bars(int32_t wix, int32_t an, int32_t sn, bool replace, bool more, int32_t has,
                        float capsize, float width, const float rgb[3], int32_t style, int32_t n,
                        const unsigned char *data, int32_t *num) {
  ax_axes *a = axes_ok("ar", wix, an);
  if (!a) return -1;
  if (sn == -1) {
    if (a->series.size() >= PV5_AX_MAXSERIES) {
      plat_diag("Record \"ar\": axes %d has %d series already, the most it takes", an,
                PV5_AX_MAXSERIES);
      return -1;
    }
    size_t bytes = sizeof(ax_series) + sizeof(ax_errs) + err_bytes(has, size_t(n));
    if (!fig_reserve(wix, bytes)) {
      plat_diag("Record \"ar\": %d points are past window %d's memory budget (--keep)", n, wix);
      return -1;
    }
    ax_series s{PV5_SERIES_ERRORBAR, style, width, {rgb[0], rgb[1], rgb[2]}, {}, {}, nullptr};
    s.err = std::make_shared<ax_errs>();
    s.err->has = has, s.err->capsize = capsize;
    if (!append_errs(s, size_t(n), data)) {
      fig_unreserve(wix, bytes);
      plat_diag("Record \"ar\": no memory for %d points", n);
      return -1;
    }
    reset_range(s);
    add_err_range(s, 0);
    a->series.push_back(std::move(s));
    if (!log_has_data("ar", *a)) {
      a->series.pop_back();
      fig_unreserve(wix, bytes);
      return -1;
    }
    *num = int32_t(a->series.size()) - 1;
    // A series in pieces is drawn after its last, as "ad" pieces are.
    a->pending = more;
    if (!more) redraw(wix);
    return 0;
  }
  ax_series *sp = series_ok("ar", *a, an, sn);
  if (!sp) return -1;
  ax_series &s = *sp;
  if (!s.err) {
    plat_diag("Record \"ar\": series %d of axes %d is not error bars", sn, an);
    return -1;
  }
  ax_errs &e = *s.err;
  if (!replace && has != e.has) {
    plat_diag("Record \"ar\" has has %d: the points of series %d carry has %d", has, sn, e.has);
    return -1;
  }
  size_t before = s.x.size();
  size_t old_bytes = err_bytes(e.has, before);
  size_t new_bytes = err_bytes(has, replace ? size_t(n) : before + size_t(n));
  if (new_bytes > old_bytes && !fig_reserve(wix, new_bytes - old_bytes)) {
    plat_diag("Record \"ar\": %d points are past window %d's memory budget (--keep)", n, wix);
    return -1;
  }
  double lim0[4];
  limits_before(*a, more, lim0);
  // Replaced points keep the old aside until the new are known to be
  // drawable, as "ad" does.
  ax_values ox, oy;
  ax_errs old;
  double keep[6];
  memcpy(keep, s.lo, sizeof s.lo), memcpy(keep + 2, s.hi, sizeof s.hi);
  memcpy(keep + 4, s.pos, sizeof s.pos);
  bool stored;
  if (replace) {
    ox.swap(s.x), oy.swap(s.y);
    old.has = e.has;
    for (int i = 0; i < 2; i++) old.lo[i].swap(e.lo[i]), old.hi[i].swap(e.hi[i]);
    e.has = has;
    stored = append_errs(s, size_t(n), data);
    reset_range(s);
    add_err_range(s, 0);
  } else {
    stored = append_errs(s, size_t(n), data);
    add_range(s, before);
    add_err_range(s, before);
  }
  if (!stored) plat_diag("Record \"ar\": no memory for %d points", n);
  if (!stored || !log_has_data("ar", *a)) {
    if (replace) {
      s.x.swap(ox), s.y.swap(oy);
      e.has = old.has;
      for (int i = 0; i < 2; i++) e.lo[i].swap(old.lo[i]), e.hi[i].swap(old.hi[i]);
    } else {
      s.x.cut(before), s.y.cut(before);
      for (int i = 0; i < 2; i++) e.lo[i].cut(before), e.hi[i].cut(before);
    }
    memcpy(s.lo, keep, sizeof s.lo), memcpy(s.hi, keep + 2, sizeof s.hi);
    memcpy(s.pos, keep + 4, sizeof s.pos);
    if (new_bytes > old_bytes) fig_unreserve(wix, new_bytes - old_bytes);
    return -1;
  }
  if (new_bytes < old_bytes) fig_unreserve(wix, old_bytes - new_bytes);
  *num = sn;
  a->pending = more;
  if (more) return 0;
  redraw_data(wix, a, lim0);
  return 0;
}

int32_t axes_add_image(int32_t wix, int32_t an, int32_t iw, int32_t ih, const double extent[4],
                       int32_t ncolors, const unsigned char *rgb, double vmin, double vmax,
                       bool colorbar, int32_t n, const unsigned char *z, int32_t *num) {
  ax_axes *a = axes_ok("ai", wix, an);
  if (!a) return -1;
  if (a->series.size() >= PV5_AX_MAXSERIES) {
    plat_diag("Record \"ai\": axes %d has %d series already, the most it takes", an,
              PV5_AX_MAXSERIES);
    return -1;
  }
  size_t total = size_t(iw) * size_t(ih);
  // The samples and their coloured cells, 4 bytes each.
  size_t bytes = sizeof(ax_series) + sizeof(ax_image) + 8 * total + 12 * size_t(ncolors);
  if (!fig_reserve(wix, bytes)) {
    plat_diag(
        "Record \"ai\": an image of %d x %d samples is past window %d's memory budget "
        "(--keep)",
        iw, ih, wix);
    return -1;
  }
  auto m = std::make_shared<ax_image>();
  m->iw = iw, m->ih = ih;
  memcpy(m->extent, extent, sizeof m->extent);
  m->rgb.resize(3 * size_t(ncolors));
  memcpy(m->rgb.data(), rgb, m->rgb.size() * 4);
  m->vmin = vmin, m->vmax = vmax;
  m->colorbar = colorbar;
  m->z.assign(total, 0.0f);
  if (n) memcpy(m->z.data(), z, size_t(n) * 4);
  m->filled = size_t(n);
  ax_series s{PV5_SERIES_IMAGE, 0, 0, {0, 0, 0}, {}, {}, m, nullptr};
  a->series.push_back(std::move(s));
  if (!log_has_data("ai", *a)) {
    a->series.pop_back();
    fig_unreserve(wix, bytes);
    return -1;
  }
  *num = int32_t(a->series.size()) - 1;
  // An image that comes in pieces is drawn when its last piece is in.
  if (m->filled == total) redraw(wix);
  return 0;
}

int32_t axes_image_data(int32_t wix, int32_t an, int32_t sn, int32_t offset, int32_t n,
                        const unsigned char *z) {
  ax_axes *a = axes_ok("ae", wix, an);
  if (!a) return -1;
  if (!series_ok("ae", *a, an, sn)) return -1;
  if (ax_contour *c = a->series[size_t(sn)].contour.get())
    return contour_data(wix, *c, offset, n, z);
  ax_image *m = a->series[size_t(sn)].image.get();
  if (!m) {
    plat_diag("Record \"ae\": series %d of axes %d is not an image or a contour", sn, an);
    return -1;
  }
  if (offset < 0 || size_t(offset) > m->filled) {
    plat_diag("Record \"ae\" has offset %d: it must be 0..%zu, the samples written so far", offset,
              m->filled);
    return -1;
  }
  if (size_t(offset) + size_t(n) > m->z.size()) {
    plat_diag("Record \"ae\" has n %d from offset %d: the image has %zu samples", n, offset,
              m->z.size());
    return -1;
  }
  if (n) memcpy(m->z.data() + offset, z, size_t(n) * 4);
  m->filled = std::max(m->filled, size_t(offset) + size_t(n));
  m->stale = true;
  // A live image without a colour bar changes only the data layer.
  if (m->filled == m->z.size() && !(bar_series(*a) != sn && fig_redraw_axes_data(wix, a)))
    redraw(wix);
  return 0;
}

int32_t axes_add_contour(int32_t wix, int32_t an, int32_t iw, int32_t ih, const double extent[4],
                         int32_t filled, int32_t nlevels, const double *levels, int32_t count,
                         int32_t ncolors, const unsigned char *rgb, int32_t style, float width,
                         int32_t n, const unsigned char *z, int32_t *num) {
  ax_axes *a = axes_ok("ac", wix, an);
  if (!a) return -1;
  if (a->series.size() >= PV5_AX_MAXSERIES) {
    plat_diag("Record \"ac\": axes %d has %d series already, the most it takes", an,
              PV5_AX_MAXSERIES);
    return -1;
  }
  // The grid has to have a place on a log axis: made in data units, its
  // lines would be drawn only where they are above 0.
  for (int i = 0; i < 2; i++)
    if (a->log[i] && !(extent[2 * i] > 0 && extent[2 * i + 1] > 0)) {
      plat_diag("Record \"ac\": the %s axis is log and extent[%d..%d] (%g, %g) is not above 0",
                i ? "y" : "x", 2 * i, 2 * i + 1, extent[2 * i], extent[2 * i + 1]);
      return -1;
    }
  size_t bytes =
      sizeof(ax_series) + contour_bytes(iw, ih, nlevels, ncolors, filled & PV5_AC_COLORBAR);
  if (!fig_reserve(wix, bytes)) {
    plat_diag("Record \"ac\": a grid of %d x %d samples is past window %d's memory budget (--keep)",
              iw, ih, wix);
    return -1;
  }
  auto c = std::make_shared<ax_contour>();
  c->iw = iw, c->ih = ih;
  c->filled = filled & PV5_AC_BANDS, c->colorbar = filled & PV5_AC_COLORBAR;
  memcpy(c->extent, extent, sizeof c->extent);
  c->given.assign(levels, levels + nlevels);
  c->count = count;
  c->rgb.resize(3 * size_t(ncolors));
  memcpy(c->rgb.data(), rgb, c->rgb.size() * 4);
  c->style = style, c->width = width;
  c->z.assign(size_t(iw) * size_t(ih), 0.0f);
  if (n) memcpy(c->z.data(), z, size_t(n) * 4);
  c->written = size_t(n);
  // The series' own colour (a legend's patch): the middle of its table.
  ax_series s{PV5_SERIES_CONTOUR, style, width, {0, 0, 0}, {}, {}, nullptr};
  contour_colour(c->rgb.data(), ncolors, 0, 1, s.rgb);
  s.contour = c;
  a->series.push_back(std::move(s));
  *num = int32_t(a->series.size()) - 1;
  if (c->written == c->z.size()) redraw(wix);
  return 0;
}

int32_t axes_set_marks(int32_t wix, int32_t an, int32_t sn, int32_t flags, const float edge[3],
                       int32_t ncolors, const unsigned char *rgb, double vmin, double vmax,
                       int32_t offset, int32_t n, const unsigned char *sizes,
                       const unsigned char *values) {
  ax_axes *a = axes_ok("am", wix, an);
  if (!a) return -1;
  ax_series *sp = series_ok("am", *a, an, sn);
  if (!sp) return -1;
  ax_series &s = *sp;
  if (s.kind != PV5_SERIES_MARKERS) {
    plat_diag("Record \"am\": series %d of axes %d is not markers", sn, an);
    return -1;
  }
  const bool sized = flags & PV5_AM_SIZES, valued = flags & PV5_AM_VALUES;
  const ax_marks *old = s.marks.get();
  // A piece goes on from where the arrays it carries reach (or starts them
  // again at 0).
  size_t reach = SIZE_MAX;
  if (sized) reach = std::min(reach, old ? old->size.size() : 0);
  if (valued) reach = std::min(reach, old ? old->value.size() : 0);
  if ((sized || valued) && size_t(offset) > reach) {
    plat_diag("Record \"am\" has offset %d: it must be 0..%zu, the points given so far", offset,
              reach);
    return -1;
  }
  size_t end = size_t(offset) + size_t(n);
  size_t was = old ? 4 * (old->size.size() + old->value.size() + old->rgb.size()) : 0;
  size_t now = 4 * ((sized ? end : 0) + (valued ? end + 3 * size_t(ncolors) : 0));
  if (now > was && !fig_reserve(wix, now - was)) {
    plat_diag("Record \"am\": %d points are past window %d's memory budget (--keep)", n, wix);
    return -1;
  }
  if (now < was) fig_unreserve(wix, was - now);
  if (!s.marks) s.marks = std::make_shared<ax_marks>();
  ax_marks &k = *s.marks;
  k.open = flags & PV5_AM_OPEN, k.edge_given = flags & PV5_AM_EDGE;
  k.colorbar = flags & PV5_AM_COLORBAR;
  memcpy(k.edge, edge, sizeof k.edge);
  if (sized) {
    k.size.resize(end);
    if (n) memcpy(k.size.data() + offset, sizes, 4 * size_t(n));
  } else {
    k.size.clear();
  }
  k.most = 0;
  for (float v : k.size) k.most = fmaxf(k.most, v);
  if (valued) {
    k.value.resize(end);
    if (n) memcpy(k.value.data() + offset, values, 4 * size_t(n));
    k.rgb.resize(3 * size_t(ncolors));
    memcpy(k.rgb.data(), rgb, k.rgb.size() * 4);
    k.vmin = vmin, k.vmax = vmax;
  } else {
    k.value.clear(), k.rgb.clear();
  }
  k.stale = true;
  a->gen++;  // a colour bar may come, go or change its range
  a->pending = flags & PV5_AM_MORE;
  if (!a->pending) redraw(wix);
  return 0;
}

int32_t axes_add_text(int32_t wix, int32_t an, double x, double y, float size, float angle,
                      float just, const float rgb[3], const char *s, size_t len) {
  ax_axes *a = axes_ok("at", wix, an);
  if (!a) return -1;
  char *v = fig_text_valid(s, len);
  if (!v) return -1;
  size_t bytes = sizeof(ax_note) + strlen(v);
  if (!fig_reserve(wix, bytes)) {
    free(v);
    plat_diag("Record \"at\": window %d is past its memory budget (--keep)", wix);
    return -1;
  }
  a->notes.push_back(ax_note{x, y, size, angle, just, {rgb[0], rgb[1], rgb[2]}, v});
  free(v);
  redraw(wix);
  return 0;
}

int32_t axes_set_guide(int32_t wix, int32_t an, int32_t what, int32_t arg, float width,
                       const float rgb[3], double value, const char *s, size_t len) {
  ax_axes *a = axes_ok("ag", wix, an);
  if (!a) return -1;
  if (what == PV5_AG_LABEL) {
    if (arg < 0 || size_t(arg) >= a->series.size()) {
      plat_diag("Record \"ag\": axes %d has no series %d", an, arg);
      return -1;
    }
    if (a->labels.size() <= size_t(arg)) a->labels.resize(size_t(arg) + 1);
    if (!set_text("ag", wix, s, len, &a->labels[size_t(arg)])) return -1;
  } else if (what == PV5_AG_LEGEND) {
    a->legend = arg;
  } else if (what == PV5_AG_GRID) {
    a->grid = arg == 1;
  } else {
    if (a->rules.size() >= PV5_AX_MAXLINES) {
      plat_diag("Record \"ag\": axes %d has %d lines already, the most it takes", an,
                PV5_AX_MAXLINES);
      return -1;
    }
    if (what == PV5_AG_HLINE ? a->log[1] : a->log[0]) {
      if (!(value > 0)) {
        plat_diag("Record \"ag\": value %g on a log axis: it must be above 0", value);
        return -1;
      }
    }
    if (!fig_reserve(wix, sizeof(ax_rule))) {
      plat_diag("Record \"ag\": window %d is past its memory budget (--keep)", wix);
      return -1;
    }
    a->rules.push_back(ax_rule{what == PV5_AG_VLINE, arg, width, {rgb[0], rgb[1], rgb[2]}, value});
  }
  a->gen++;
  redraw(wix);
  return 0;
}

int32_t axes_query(int32_t wix, int32_t an, double lim[4]) {
  ax_axes *a = axes_ok("aq", wix, an);
  if (!a) return -1;
  view_limits(*a, lim);
  return 0;
}

bool axes_data_point(int32_t wix, double px, double py, int32_t *a, double *x, double *y) {
  int k = axes_at(wix, px, py);
  ax_lay L;
  if (k < 0 || !layout_of_window(wix, k, &L)) return false;
  ax_map m = map_of(L);
  double u = (px - m.ax) / m.bx, v = (py - m.ay) / m.by;
  *a = k;
  *x = m.lx ? pow(10.0, u) : u;
  *y = m.ly ? pow(10.0, v) : v;
  return true;
}

int axes_at(int32_t wix, double px, double py) {
  if (!window_valid(wix)) return -1;
  int n = count(wix);
  // The last drawn is on top.
  for (int a = n - 1; a >= 0; a--) {
    ax_lay L;
    if (!layout_of_window(wix, a, &L)) continue;
    if (px >= L.frame[0] && px <= L.frame[2] && py >= L.frame[1] && py <= L.frame[3]) return a;
  }
  return -1;
}

bool axes_geometry(int32_t wix, int a, double frame[4], double lim[4], bool *xlog, bool *ylog) {
  ax_lay L;
  if (!layout_of_window(wix, a, &L)) return false;
  memcpy(frame, L.frame, sizeof L.frame);
  memcpy(lim, L.lim, sizeof L.lim);
  *xlog = L.log[0], *ylog = L.log[1];
  return true;
}

void axes_set_view(int32_t wix, int an, const double lim[4]) {
  ax_axes *a = find(wix, an);
  if (!a) return;
  for (int i = 0; i < 4; i++)
    if (!isfinite(lim[i]) || (a->log[i / 2] && !(lim[i] > 0))) return;
  if (lim[0] == lim[1] || lim[2] == lim[3]) return;
  memcpy(a->view, lim, sizeof a->view);
  a->zoomed = true;
  redraw(wix);
}

void axes_home(int32_t wix, int an) {
  ax_axes *a = find(wix, an);
  if (!a) return;
  a->zoomed = false;
  redraw(wix);
}

int axes_text_boxes(int32_t wix, int a, double (*boxes)[4], int max, double frame[4]) {
  ax_lay L;
  if (!layout_of_window(wix, a, &L)) return -1;
  int n = 0;
  for (const ax_textbox &t : L.texts)
    if (n < max) memcpy(boxes[n++], t.box, sizeof t.box);
  memcpy(frame, L.frame, sizeof L.frame);
  return n;
}
