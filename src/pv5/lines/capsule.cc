// Lines a few pixels wide, the common case after hairlines: each segment is
// a capsule (a rectangle with a disc at each joined end), a butt end cut
// square, and each pixel takes its coverage from its centre's distance to
// the capsule's edge, antialiased over one pixel.  A set's segments overlap
// at every join, so their coverage is gathered first, the largest a pixel
// gets, and blended once, as a stroke covers the union of its outline once.
//
// The work is the area of the capsules, about length times width, with no
// sorting; the scanline stroker is faster only for wide lines, whose area
// grows with the square of the width while their outline does not.
#include <math.h>
#include <stdint.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <vector>

#include "lines.h"

namespace {

// Coverage is gathered in horizontal bands of the window this many pixels
// at most, so a large window needs no coverage buffer of its whole size.
const size_t kBandPixels = size_t(1) << 22;

// A band's coverage, 0..255 a pixel, zero between sets; rows y0 .. y0+rows-1.
// lo[j] .. hi[j] is the span of row j that may hold coverage.
struct band {
  std::vector<uint8_t> cov;
  std::vector<int32_t> lo, hi;
  int w, y0, rows;
};

band bd;

// A segment's geometry: pixel centres are taken relative to its start a.
struct seg {
  float ux, uy, h, len, dx, dy;  // direction, r + 1/2, length, b - a
  float ca, cb;                  // 1 where the end is a butt end, else 0
  bool ja, jb;                   // the end is a join
  float pux, puy, nux, nuy;      // the directions of the segments joined there
};

// The coverage of the pixel whose centre is (px, py) from a.  Past a join's
// end, the join's disc holds where it is not behind the joined segment's
// own end (there that segment's band does, or nothing: a round join fills
// the outside of the turn only); elsewhere the band of half width h, less
// the part of the pixel's span along the axis that lies past a butt end.
inline float cover(const seg &g, float px, float py) {
  float t = py * g.uy + px * g.ux, s = py * g.ux - px * g.uy;
  if (g.ja && t < 0) {
    if (px * g.pux + py * g.puy <= 0) return 0;
    return g.h - sqrtf(px * px + py * py);
  }
  if (g.jb && t > g.len) {
    float qx = px - g.dx, qy = py - g.dy;
    if (qx * g.nux + qy * g.nuy >= 0) return 0;
    return g.h - sqrtf(qx * qx + qy * qy);
  }
  float v = g.h - fabsf(s);
  if (v > 1) v = 1;
  float pa = 0.5f - t, pb = t + 0.5f - g.len;
  float along = 1 - g.ca * (pa > 0 ? pa : 0) - g.cb * (pb > 0 ? pb : 0);
  return along > 0 ? v * along : 0;
}

// Keeps the larger of a pixel's coverage and v.
inline void keep(uint8_t *c, float v) {
  if (!(v > 0)) return;
  int k = v >= 1 ? 255 : (int)(v * 255 + 0.5f);
  if (k > *c) *c = (uint8_t)k;
}

#ifdef __SSE2__
// seg's values in every lane, made once a segment.
struct seg4 {
  __m128 ux, uy, h, len, ca, cb, dx, ja, jb, pux, puy, nux, nuy;
};

void make_seg4(const seg &g, seg4 *q) {
  q->ux = _mm_set1_ps(g.ux), q->uy = _mm_set1_ps(g.uy), q->h = _mm_set1_ps(g.h);
  q->len = _mm_set1_ps(g.len), q->ca = _mm_set1_ps(g.ca), q->cb = _mm_set1_ps(g.cb);
  q->dx = _mm_set1_ps(g.dx);
  q->ja = _mm_castsi128_ps(_mm_set1_epi32(g.ja ? -1 : 0));
  q->jb = _mm_castsi128_ps(_mm_set1_epi32(g.jb ? -1 : 0));
  q->pux = _mm_set1_ps(g.pux), q->puy = _mm_set1_ps(g.puy);
  q->nux = _mm_set1_ps(g.nux), q->nuy = _mm_set1_ps(g.nuy);
}
#else
struct seg4 {};
void make_seg4(const seg &, seg4 *) {}
#endif

// Pixels i0 .. i1 of a row of w, px0 the first one's centre, py the row's.
inline void cover_row(const seg &g, const seg4 &q, uint8_t *c, int w, int i0, int i1, float px0,
                      float py) {
  int i = i0;
  float px = px0;
#ifdef __SSE2__
  // Four pixels at a time with cover()'s arithmetic, branch-free.  The last
  // group may run past i1, whose pixels get no coverage, but not past the
  // row.
  if (i + 4 <= w) {
    const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f);
    const __m128 absmask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 ty = _mm_set1_ps(py * g.uy), sy = _mm_set1_ps(py * g.ux);
    const __m128 py2 = _mm_set1_ps(py * py), qy = _mm_set1_ps(py - g.dy);
    const __m128 qy2 = _mm_mul_ps(qy, qy);
    const __m128 pyp = _mm_set1_ps(py * g.puy), qyn = _mm_mul_ps(qy, q.nuy);
    __m128 vpx = _mm_add_ps(_mm_set1_ps(px), _mm_set_ps(3, 2, 1, 0));
    for (; i <= i1 && i + 4 <= w; i += 4, px += 4.0f, vpx = _mm_add_ps(vpx, _mm_set1_ps(4))) {
      __m128 t = _mm_add_ps(ty, _mm_mul_ps(vpx, q.ux));
      __m128 s = _mm_sub_ps(sy, _mm_mul_ps(vpx, q.uy));
      __m128 v = _mm_min_ps(_mm_sub_ps(q.h, _mm_and_ps(s, absmask)), one);
      __m128 pa = _mm_max_ps(_mm_sub_ps(half, t), zero);
      __m128 pb = _mm_max_ps(_mm_sub_ps(_mm_add_ps(t, half), q.len), zero);
      __m128 along = _mm_sub_ps(_mm_sub_ps(one, _mm_mul_ps(q.ca, pa)), _mm_mul_ps(q.cb, pb));
      v = _mm_and_ps(_mm_mul_ps(v, along), _mm_cmpgt_ps(along, zero));
      __m128 ina = _mm_and_ps(q.ja, _mm_cmplt_ps(t, zero));
      __m128 inb = _mm_andnot_ps(ina, _mm_and_ps(q.jb, _mm_cmpgt_ps(t, q.len)));
      __m128 disc = _mm_or_ps(ina, inb);
      if (_mm_movemask_ps(disc)) {
        __m128 da = _mm_sub_ps(q.h, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vpx, vpx), py2)));
        __m128 tp = _mm_add_ps(_mm_mul_ps(vpx, q.pux), pyp);
        da = _mm_and_ps(da, _mm_cmpgt_ps(tp, zero));
        __m128 qx = _mm_sub_ps(vpx, q.dx);
        __m128 db = _mm_sub_ps(q.h, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(qx, qx), qy2)));
        __m128 tn = _mm_add_ps(_mm_mul_ps(qx, q.nux), qyn);
        db = _mm_and_ps(db, _mm_cmplt_ps(tn, zero));
        v = _mm_or_ps(_mm_andnot_ps(disc, v), _mm_or_ps(_mm_and_ps(ina, da), _mm_and_ps(inb, db)));
      }
      // As keep(): nothing below zero, 255 from one, else rounded.
      v = _mm_min_ps(_mm_max_ps(v, zero), one);
      __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255)), half));
      k = _mm_packs_epi32(k, k);
      k = _mm_packus_epi16(k, k);
      uint32_t old;
      memcpy(&old, c + i, 4);
      k = _mm_max_epu8(k, _mm_cvtsi32_si128((int)old));
      uint32_t now = (uint32_t)_mm_cvtsi128_si32(k);
      memcpy(c + i, &now, 4);
    }
  }
#else
  (void)q;
  (void)w;
#endif
  for (; i <= i1; i++, px += 1.0f) keep(&c[i], cover(g, px, py));
}

// A join's neighbour: the unit direction of the segment on its other side.
struct dir {
  double x, y;
};

// One segment a-b of half width r, unit direction (ux, uy) and length len.
// pa, pb: the segments joined at a and at b, or null where the end is a
// butt end.
void capsule(band &b, double ax, double ay, double ux, double uy, double len, double r,
             const dir *pa, const dir *pb) {
  bool ja = pa != nullptr, jb = pb != nullptr;
  double dx = ux * len, dy = uy * len;
  // Where coverage can be above zero: within h = r + 1/2 of the axis, and
  // along it from te0 to te1.
  double h = r + 0.5;
  double te0 = ja ? -h : -0.5, te1 = len + (jb ? h : 0.5);
  // Rows whose centres the region reaches: its corners' extent.
  double ny = fabs(ux) * h;
  double ya = ay + uy * te0, yb = ay + uy * te1;
  double ymin = (ya < yb ? ya : yb) - ny, ymax = (ya < yb ? yb : ya) + ny;
  int j0 = (int)ceil(ymin - 0.5), j1 = (int)floor(ymax - 0.5);
  if (j0 < b.y0) j0 = b.y0;
  if (j1 > b.y0 + b.rows - 1) j1 = b.y0 + b.rows - 1;
  if (j0 > j1) return;

  seg g;
  g.ux = (float)ux, g.uy = (float)uy, g.h = (float)h, g.len = (float)len;
  g.dx = (float)dx, g.dy = (float)dy;
  g.ca = ja ? 0.0f : 1.0f, g.cb = jb ? 0.0f : 1.0f;
  g.ja = ja, g.jb = jb;
  g.pux = ja ? (float)pa->x : 0, g.puy = ja ? (float)pa->y : 0;
  g.nux = jb ? (float)pb->x : 0, g.nuy = jb ? (float)pb->y : 0;
  seg4 q;
  make_seg4(g, &q);
  // Along a row (py fixed, relative to a), |s| < h holds for px within w1 of
  // k1 py, and te0 < t < te1 for px from k2 py + a2 to k2 py + b2, where
  // s = py ux - px uy and t = px ux + py uy.  A slab parallel to the rows
  // holds for the whole row or none of it.
  const bool level = fabs(uy) <= 1e-12, upright = fabs(ux) <= 1e-12;
  double k1 = 0, w1 = 0, k2 = 0, a2 = 0, b2 = 0;
  if (!level) k1 = ux / uy, w1 = h / fabs(uy);
  if (!upright) {
    k2 = -uy / ux, a2 = te0 / ux, b2 = te1 / ux;
    if (a2 > b2) {
      double tmp = a2;
      a2 = b2, b2 = tmp;
    }
  }
  for (int j = j0; j <= j1; j++) {
    double py = j + 0.5 - ay;
    double xl = -1e300, xr = 1e300;
    if (!level) {
      xl = py * k1 - w1, xr = py * k1 + w1;
    } else if (fabs(py * ux) >= h) {
      continue;
    }
    if (!upright) {
      double l = py * k2 + a2, rr = py * k2 + b2;
      if (l > xl) xl = l;
      if (rr < xr) xr = rr;
    } else if (py * uy <= te0 || py * uy >= te1) {
      continue;
    }
    // Pixels whose centres lie inside, within the row.
    double fl = xl + ax - 0.5, fr = xr + ax - 0.5;
    if (fl < 0) fl = 0;
    if (fr > b.w - 1) fr = b.w - 1;
    if (!(fl <= fr)) continue;
    int i0 = (int)fl, i1 = (int)fr;  // both >= 0: truncation is floor
    if (i0 < fl) i0++;
    int row = j - b.y0;
    if (i0 < b.lo[row]) b.lo[row] = i0;
    if (i1 > b.hi[row]) b.hi[row] = i1;
    cover_row(g, q, &b.cov[(size_t)row * (size_t)b.w], b.w, i0, i1, (float)(i0 + 0.5 - ax),
              (float)py);
  }
}

#ifdef __SSE2__
// Blends sixteen pixels' coverage c into px, as blend_band does one pixel
// (the same sums, so the same bytes), and clears the coverage.
inline void blend16(uint8_t *c, uint32_t *px, uint32_t rgb) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i col = _mm_unpacklo_epi8(_mm_set1_epi32((int)rgb), zero);
  const __m128i opaque = _mm_set1_epi32((int)0xff000000u);
  __m128i k16 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(c), zero);
  for (int h = 0; h < 2; h++) {
    __m128i k = h == 0 ? _mm_unpacklo_epi8(k16, zero) : _mm_unpackhi_epi8(k16, zero);
    k = _mm_add_epi16(k, _mm_srli_epi16(k, 7));  // 0..256
    for (int qd = 0; qd < 2; qd++) {
      __m128i a4 = qd == 0 ? _mm_unpacklo_epi16(k, k) : _mm_unpackhi_epi16(k, k);  // a0 a0 a1 a1 ..
      __m128i *p = reinterpret_cast<__m128i *>(px + 8 * h + 4 * qd);
      __m128i d = _mm_loadu_si128(p);
      __m128i out[2];
      for (int e = 0; e < 2; e++) {
        __m128i a = e == 0 ? _mm_unpacklo_epi32(a4, a4) : _mm_unpackhi_epi32(a4, a4);
        __m128i dd = e == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
        __m128i sum =
            _mm_add_epi16(_mm_mullo_epi16(col, a), _mm_mullo_epi16(dd, _mm_sub_epi16(full, a)));
        out[e] = _mm_srli_epi16(sum, 8);
      }
      _mm_storeu_si128(p, _mm_or_si128(_mm_packus_epi16(out[0], out[1]), opaque));
    }
  }
}
#endif

// Blends the band's coverage into the backing store in the colour and clears
// it for the next set.
void blend_band(band &b, const line_target &t, uint32_t rgb) {
  const uint32_t crb = rgb & 0xff00ffu, cg = rgb & 0x00ff00u;
  for (int row = 0; row < b.rows; row++) {
    if (b.lo[row] > b.hi[row]) continue;
    uint8_t *c = &b.cov[(size_t)row * (size_t)b.w];
    uint32_t *px = reinterpret_cast<uint32_t *>(t.data + (size_t)(b.y0 + row) * (size_t)t.stride);
    int i = b.lo[row], end = b.hi[row] + 1;
    while (i < end) {
      // Most of a span is empty: skip it sixteen pixels at a time.
      if (i + 16 <= end) {
        uint64_t two[2];
        memcpy(two, c + i, 16);
        if ((two[0] | two[1]) == 0) {
          i += 16;
          continue;
        }
      }
#ifdef __SSE2__
      if (i + 16 <= end) {
        blend16(c + i, px + i, rgb);
        i += 16;
        continue;
      }
#endif
      int stop = i + 16 < end ? i + 16 : end;
      for (; i < stop; i++) {
        uint32_t k = c[i];
        if (k == 0) continue;
        c[i] = 0;
        uint32_t a = k + (k >> 7), na = 256 - a;  // 0..256
        uint32_t d = px[i];
        uint32_t rb = ((crb * a + (d & 0xff00ffu) * na) >> 8) & 0xff00ffu;
        uint32_t g = ((cg * a + (d & 0x00ff00u) * na) >> 8) & 0x00ff00u;
        px[i] = 0xff000000u | rb | g;
      }
    }
    b.lo[row] = b.w, b.hi[row] = -1;
  }
}

}  // namespace

void capsule_pieces(const line_target &t, uint32_t rgb, double width, const line_pieces &p) {
  if (p.start.size() < 2 || t.w <= 0 || t.h <= 0) return;
  size_t rows = kBandPixels / (size_t)t.w;
  if (rows < 1) rows = 1;
  if (rows > (size_t)t.h) rows = (size_t)t.h;
  band &b = bd;
  if (b.cov.size() < rows * (size_t)t.w) b.cov.resize(rows * (size_t)t.w, 0);
  b.lo.assign(rows, t.w);
  b.hi.assign(rows, -1);
  b.w = t.w;
  b.rows = (int)rows;
  double r = width / 2;
  for (int y0 = 0; y0 < t.h; y0 += (int)rows) {
    b.y0 = y0;
    b.rows = t.h - y0 < (int)rows ? t.h - y0 : (int)rows;
    for (size_t k = 0; k + 1 < p.start.size(); k++) {
      // Each segment is drawn once the next one with a length is known;
      // segments of no length join nothing.
      const double *pend = nullptr;  // the segment waiting, its direction, length
      dir pd{0, 0}, before{0, 0};    // and the one before it, if has_before
      double plen = 0;
      bool has_before = false;
      for (int32_t i = p.start[k]; i + 1 < p.start[k + 1]; i++) {
        const double *a = &p.xy[2 * (size_t)i];
        double dx = a[2] - a[0], dy = a[3] - a[1], len = sqrt(dx * dx + dy * dy);
        if (!(len > 0)) continue;
        dir d{dx / len, dy / len};
        if (pend) {
          capsule(b, pend[0], pend[1], pd.x, pd.y, plen, r, has_before ? &before : nullptr, &d);
          before = pd, has_before = true;
        }
        pend = a, pd = d, plen = len;
      }
      if (pend)
        capsule(b, pend[0], pend[1], pd.x, pd.y, plen, r, has_before ? &before : nullptr, nullptr);
    }
    blend_band(b, t, rgb);
  }
}
