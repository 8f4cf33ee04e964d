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

#include "lines.h"

namespace {

struct plotter {
  unsigned char *data;
  int w, h, stride;
  uint32_t rb, g;  // the colour's red|blue and green, masked in place
};

// Blends coverage a (0..256) of the colour into pixel (x, y), if it exists.
inline void blend(const plotter &p, int x, int y, int a) {
  if ((unsigned)x >= (unsigned)p.w || (unsigned)y >= (unsigned)p.h || a <= 0) return;
  if (a > 256) a = 256;
  uint32_t *px = reinterpret_cast<uint32_t *>(p.data + (size_t)y * (size_t)p.stride) + x;
  uint32_t d = *px;
  uint32_t na = 256 - (uint32_t)a;
  uint32_t rb = ((p.rb * (uint32_t)a + (d & 0xff00ffu) * na) >> 8) & 0xff00ffu;
  uint32_t g = ((p.g * (uint32_t)a + (d & 0x00ff00u) * na) >> 8) & 0x00ff00u;
  *px = 0xff000000u | rb | g;
}

// One segment, with x along the major axis; swap says the axes are exchanged
// (the segment is steep) so that pixels are addressed (minor, major).
void segment(const plotter &p, double x0, double y0, double x1, double y1, double ink, bool swap) {
  if (x1 < x0) {
    double t = x0;
    x0 = x1, x1 = t;
    t = y0;
    y0 = y1, y1 = t;
  }
  double k = (y1 - y0) / (x1 - x0);
  // Ink per unit of the major axis, in 1/256 of a pixel.
  float g = (float)(ink * sqrt(1 + k * k) * 256);
  int first = (int)floor(x0), last = (int)ceil(x1) - 1;
  // Columns beyond the surface draw nothing.
  int lim = swap ? p.h : p.w;
  if (first < -1) first = -1;
  if (last > lim) last = lim;
  for (int i = first; i <= last; i++) {
    double a = i < x0 ? x0 : i, b = i + 1 > x1 ? x1 : i + 1;
    double f = b - a;
    if (f <= 0) continue;
    // The segment's centre in this column, as an offset from pixel centres.
    double yc = y0 + k * ((a + b) * 0.5 - x0) - 0.5;
    double r = floor(yc);
    float t = (float)(yc - r);
    float c = (float)f * g;
    int lo = (int)lrintf(c * (1 - t)), hi = (int)lrintf(c * t);
    int row = (int)r;
    if (swap) {
      blend(p, row, i, lo);
      blend(p, row + 1, i, hi);
    } else {
      blend(p, i, row, lo);
      blend(p, i, row + 1, hi);
    }
  }
}

}  // namespace

void hairline_pieces(const line_target &t, uint32_t rgb, double ink, const line_pieces &ps) {
  plotter p{t.data, t.w, t.h, t.stride, rgb & 0xff00ffu, rgb & 0x00ff00u};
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
}
