// Hairlines: lines one device pixel wide or thinner, drawn straight into the
// backing store.  Nearly every plot line is one, and cairo's general stroker
// costs ten times what they need.
//
// Each segment is walked along its major axis one pixel column (or row) at a
// time.  The ink a column gets is what a line of the given width has there:
// the length of segment inside the column times the width, that is the
// column's share of the major axis times sqrt(1 + slope^2) times the width,
// so diagonals are as dark as cairo draws them.  The ink goes to the two
// pixels nearest the segment's centre in that column, in proportion to how
// near each is (Wu's rule).  Columns at the ends get their fraction, so the
// butt ends and the joins of a polyline add up to the ink of its length.
#include <math.h>
#include <stdint.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lines.h"

namespace {

// Ink is summed per pixel in a small cache before it is blended: a dense
// polyline gives a pixel many contributions far below one 1/256 step, and
// blending each on its own would round them away, or compound them to
// 1 - 1/e of the pixel's real coverage.
const int kCacheBits = 8;

struct cached {
  int64_t at;  // the pixel's byte offset in the store, or -1
  float c;     // ink summed so far, in 1/256 of a pixel
};

struct plotter {
  unsigned char *data;
  int w, h, stride;
  uint32_t rb, g;  // the colour's red|blue and green, masked in place
  float carry;     // what rounding kept back from the pixels before, in 1/256
  cached cache[1 << kCacheBits];
};

// v rounded to the nearest integer, halves to even (lrintf, without a call).
inline int round_even(float v) {
#ifdef __SSE2__
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return (int)lrintf(v);
#endif
}

// floor(v) for v well within int's range.
inline int ifloor(double v) {
  int i = (int)v;
  return i > v ? i - 1 : i;
}

// Blends ink c (in 1/256 of a pixel) of the colour into the pixel at index
// at.  The pixel takes c rounded to a whole step; what the rounding gains or
// loses is carried to the next pixel, so faint lines keep their ink too.
void blend(plotter &p, int64_t at, float c) {
  float v = c + p.carry;
  int a = round_even(v);
  p.carry = v - (float)a;
  if (p.carry > 0.5f) p.carry = 0.5f;  // ink beyond a full pixel is not spread
  if (a <= 0) return;
  if (a > 256) a = 256;
  uint32_t *px = reinterpret_cast<uint32_t *>(p.data + at);
  uint32_t d = *px;
  uint32_t na = 256 - (uint32_t)a;
  uint32_t rb = ((p.rb * (uint32_t)a + (d & 0xff00ffu) * na) >> 8) & 0xff00ffu;
  uint32_t g = ((p.g * (uint32_t)a + (d & 0x00ff00u) * na) >> 8) & 0x00ff00u;
  *px = 0xff000000u | rb | g;
}

// Adds ink c to pixel (x, y), if it exists.
inline void add_ink(plotter &p, int x, int y, float c) {
  if ((unsigned)x >= (unsigned)p.w || (unsigned)y >= (unsigned)p.h || c <= 0) return;
  int64_t at = (int64_t)y * p.stride + 4 * x;
  cached &e = p.cache[((uint32_t)at * 2654435761u) >> (32 - kCacheBits)];
  if (e.at == at) {
    e.c += c;
    return;
  }
  if (e.at >= 0) blend(p, e.at, e.c);
  e.at = at;
  e.c = c;
  // The pixel is blended when its entry is taken: fetch it meanwhile.
  __builtin_prefetch(p.data + at, 1);
}

// One segment, with x along the major axis; swap says the axes are exchanged
// (the segment is steep) so that pixels are addressed (minor, major).
void segment(plotter &p, double x0, double y0, double x1, double y1, double width, bool swap) {
  if (x1 < x0) {
    double t = x0;
    x0 = x1, x1 = t;
    t = y0;
    y0 = y1, y1 = t;
  }
  double k = (y1 - y0) / (x1 - x0);
  // Ink per unit of the major axis, in 1/256 of a pixel.
  float g = (float)(width * sqrt(1 + k * k) * 256);
  // Columns beyond the surface draw nothing.
  int lim = swap ? p.h : p.w, across = swap ? p.w : p.h;
  double from = x0 < -2 ? -2 : x0, to = x1 > lim + 2 ? lim + 2 : x1;
  int first = ifloor(from), last = -ifloor(-to) - 1;
  if (first < -1) first = -1;
  if (last > lim) last = lim;
  for (int i = first; i <= last; i++) {
    double a = i < x0 ? x0 : i, b = i + 1 > x1 ? x1 : i + 1;
    double f = b - a;
    if (f <= 0) continue;
    // The segment's centre in this column, as an offset from pixel centres.
    double yc = y0 + k * ((a + b) * 0.5 - x0) - 0.5;
    if (!(yc > -2 && yc < across + 1)) continue;
    int row = ifloor(yc);
    float t = (float)(yc - row);
    float c = (float)f * g;
    float lo = c * (1 - t), hi = c * t;
    if (swap) {
      add_ink(p, row, i, lo);
      add_ink(p, row + 1, i, hi);
    } else {
      add_ink(p, i, row, lo);
      add_ink(p, i, row + 1, hi);
    }
  }
}

}  // namespace

void hairline_pieces(const line_target &t, uint32_t rgb, double ink, const line_pieces &ps) {
  plotter p;
  p.data = t.data, p.w = t.w, p.h = t.h, p.stride = t.stride;
  p.rb = rgb & 0xff00ffu, p.g = rgb & 0x00ff00u, p.carry = 0;
  for (cached &e : p.cache) e.at = -1;
  for (size_t k = 0; k + 1 < ps.start.size(); k++) {
    for (int32_t i = ps.start[k]; i + 1 < ps.start[k + 1]; i++) {
      const double *a = &ps.xy[2 * (size_t)i];
      double dx = a[2] - a[0], dy = a[3] - a[1];
      if (fabs(dx) >= fabs(dy)) {
        if (dx != 0) segment(p, a[0], a[1], a[2], a[3], ink, false);
      } else {
        segment(p, a[1], a[0], a[3], a[2], ink, true);
      }
    }
  }
  for (cached &e : p.cache)
    if (e.at >= 0) blend(p, e.at, e.c);
}
