// The conversion's arithmetic: range scan, power-law normalisation and pixel
// bytes, done in place in one store so that a large raster costs one buffer.
//
// Why in place is safe: sample j is read (bytes 4j..4j+3 of the store)
// before its pixel is written, and its pixel never lands beyond byte 4j + 3:
// an x window word at 4j, a grey byte at j + j / width (<= 2j), and the pad
// byte of row r at (r + 1)(width + 1) - 1, which is before the next row's
// first sample at 4 (r + 1) width.  The vector paths below load four samples
// before they store the four pixels, which keeps the same order per group.
//
// Where the time goes (perf, 4096 x 4096, power 1): the conversion is a few
// passes over a 64 MiB store, so it is bound by memory and by the float
// divide of the normalisation.  So the store is written once only: the scan
// for the range reads the samples, bringing them into host order in
// registers, and the mapping brings them into host order again as it reads
// them for their pixels.  A given range (rmap.clamp) needs no scan at all,
// and the conversion is then one pass.  On x86-64 both passes work on four
// samples at a time with SSE2, whose max, min, divide and truncating
// conversion give bit for bit what the scalar code gives (the truncation
// yields INT_MIN out of range, which the scalar code copies).  Counting the
// NaN, infinite and subnormal samples is a few integer operations on words
// already in registers.
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "converter.h"

namespace {

const int64_t khuge = int64_t(2) << 20;
const uint32_t kexp = 0x7f800000u, kmant = 0x007fffffu;
// Half the band around a float rounding midpoint where half4 asks powf.
const int32_t kHalfBand = 1 << 21;

struct scale {
  float p, a, d, lo, hi;
  bool unit;  // p is 1: powf(x, 1) is x exactly, so it is skipped
  bool half;  // p is 0.5: powf(x, 0.5) from the square root (half4)
  bool swap, clamp;
  unsigned flip;  // 0, or 255 for reversed video
};

scale makescale(const rmap &m) {
  float a = powf(m.lo, m.p), b = powf(m.hi, m.p);
  return scale{m.p,         a,           b - a,  m.lo,    m.hi,
               m.p == 1.0f, m.p == 0.5f, m.swap, m.clamp, m.reverse ? 255u : 0u};
}

// The word at a, in host order.
inline uint32_t word(const unsigned char *at, bool swap) {
  uint32_t u;
  memcpy(&u, at, 4);
  return swap ? __builtin_bswap32(u) : u;
}

// NaN, infinite (all exponent bits set) or subnormal (none set, a fraction).
inline int badword(uint32_t u) {
  uint32_t e = u & kexp;
  return e == kexp || (e == 0 && (u & kmant) != 0);
}

// Sample x raised to the power, after the clamp to lo..hi when asked.  The
// clamp keeps a NaN as it is (max and min in this order pass it through,
// as SSE's do below).
template <bool clamp, bool unit>
inline float raised(uint32_t u, const scale &s) {
  float x;
  memcpy(&x, &u, 4);
  if (clamp) {
    x = s.lo > x ? s.lo : x;
    x = s.hi < x ? s.hi : x;
  }
  return unit ? x : powf(x, s.p);
}

// Pixel byte of x^p.  v above 1 loses one (it is not clamped); v that is
// not above 0, NaN included, becomes 0.  255 v is truncated toward zero; a
// level beyond the 32-bit range is taken as INT_MIN, as the x86 conversion
// gives it, so its byte is 0.
inline unsigned pixel(float xp, const scale &s) {
  float v = (xp - s.a) / s.d;
  if (v > 1.0f) v = v - 1.0f;
  if (!(v > 0.0f)) v = 0.0f;
  float f = v * 255.0f;
  int32_t level = f < 2147483648.0f ? int32_t(f) : INT_MIN;
  return (uint32_t(level) & 255u) ^ s.flip;
}

#ifdef __SSE2__
// The four pixel bytes of the four samples x (already raised to the power),
// each in the low byte of its 32-bit lane.
inline __m128i pixel4(__m128 xp, const scale &s) {
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  __m128 v = _mm_div_ps(_mm_sub_ps(xp, _mm_set1_ps(s.a)), _mm_set1_ps(s.d));
  v = _mm_sub_ps(v, _mm_and_ps(_mm_cmpgt_ps(v, one), one));
  v = _mm_and_ps(v, _mm_cmpgt_ps(v, zero));
  __m128i level = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f)));
  return _mm_xor_si128(_mm_and_si128(level, _mm_set1_epi32(255)), _mm_set1_epi32(int(s.flip)));
}

// Bytes of each 32-bit lane reversed, with SSE2 shifts alone.
inline __m128i bswap4(__m128i w) {
  __m128i hl =
      _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));  // bytes swapped in 16-bit halves
  return _mm_or_si128(_mm_slli_epi32(hl, 16), _mm_srli_epi32(hl, 16));
}

// The four words at 16 bytes of the store, in host order.
template <bool swap>
inline __m128i load4(const unsigned char *at) {
  __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  return swap ? bswap4(w) : w;
}

// The odd lanes counted.  Twice the word (the sign dropped, the exponent in
// the top byte) plus 0x81000000 puts the words that are not normal numbers,
// infinities and NaNs (0xff000000 and up) and zeros and subnormals (below
// 0x01000000) alike, at the bottom of the signed range, below 0x82000000,
// with a zero at exactly 0x81000000; so notnormal counts the odd lanes and
// the zeros, and zero the zeros.  Five integer operations: this runs in the
// scan, which is otherwise bound by memory.
inline void odd4(__m128i w, __m128i &notnormal, __m128i &zero) {
  __m128i v = _mm_add_epi32(_mm_add_epi32(w, w), _mm_set1_epi32(int32_t(0x81000000u)));
  notnormal = _mm_sub_epi32(notnormal, _mm_cmplt_epi32(v, _mm_set1_epi32(int32_t(0x82000000u))));
  zero = _mm_sub_epi32(zero, _mm_cmpeq_epi32(v, _mm_set1_epi32(int32_t(0x81000000u))));
}

// A lane's count goes up by one where the mask is all ones (-1).
inline __m128i count4(__m128i counts, __m128i mask) { return _mm_sub_epi32(counts, mask); }

inline int64_t sum4(__m128i counts) {
  alignas(16) int32_t c[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(c), counts);
  return int64_t(c[0]) + c[1] + c[2] + c[3];
}

// x^0.5 for four samples, each exactly as powf(x, 0.5f) gives it, at the
// cost of two double square roots instead of four powf calls.  The square
// root in double precision is exact to 2^-53; rounded to float it is powf's
// answer except where it lies within powf's own error of a rounding
// midpoint between two floats, where powf may round either way.  Measured
// over every float, powf's answer differs from the rounded double root only
// where the root's 29 bits below float precision lie within 861,631 of the
// midpoint 2^28 (1,361,091 floats, all of them within that band); so a lane
// within 2^21 of it (one in 128), and a lane that is not a positive finite
// number, take powf itself.  The unit test compares the two over a stride
// through all floats and at the floats where they were found to differ.
inline __m128 half4(__m128 x) {
  __m128d lo = _mm_sqrt_pd(_mm_cvtps_pd(x));
  __m128d hi = _mm_sqrt_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
  __m128 r = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
  // The low 32 bits of each double, in lanes 0 and 1 of one vector.
  __m128i low =
      _mm_unpacklo_epi64(_mm_shuffle_epi32(_mm_castpd_si128(lo), _MM_SHUFFLE(3, 1, 2, 0)),
                         _mm_shuffle_epi32(_mm_castpd_si128(hi), _MM_SHUFFLE(3, 1, 2, 0)));
  __m128i t = _mm_sub_epi32(_mm_and_si128(low, _mm_set1_epi32(0x1fffffff)),
                            _mm_set1_epi32(0x10000000 - kHalfBand));
  __m128i near = _mm_and_si128(_mm_cmpgt_epi32(t, _mm_set1_epi32(-1)),
                               _mm_cmplt_epi32(t, _mm_set1_epi32(2 * kHalfBand)));
  __m128 ok = _mm_and_ps(_mm_cmpgt_ps(x, _mm_setzero_ps()), _mm_cmplt_ps(x, _mm_set1_ps(INFINITY)));
  int slow =
      _mm_movemask_ps(_mm_or_ps(_mm_castsi128_ps(near), _mm_andnot_ps(ok, _mm_set1_ps(-0.0f))));
  if (!slow) return r;
  alignas(16) float f[4], e[4];
  _mm_store_ps(f, r);
  _mm_store_ps(e, x);
  for (int k = 0; k < 4; k++)
    if (slow >> k & 1) f[k] = powf(e[k], 0.5f);
  return _mm_load_ps(f);
}

// Four samples from 16 bytes of the store, raised to the power; with clamp,
// the odd lanes counted (odd4).
template <bool swap, bool clamp, bool unit>
inline __m128 sample4(const unsigned char *at, const scale &s, __m128i &notnormal, __m128i &zero) {
  __m128i w = load4<swap>(at);
  if (clamp) odd4(w, notnormal, zero);
  __m128 x = _mm_castsi128_ps(w);
  if (clamp) x = _mm_min_ps(_mm_set1_ps(s.hi), _mm_max_ps(_mm_set1_ps(s.lo), x));
  if (unit) return x;
  if (s.half) return half4(x);
  alignas(16) float f[4];
  _mm_store_ps(f, x);
  for (float &e : f) e = powf(e, s.p);
  return _mm_load_ps(f);
}
#endif

// Maps count samples at src to pixels: x window words in place (dst is
// src), or grey bytes at dst.  With a given range (clamp) there was no scan
// and the mapping is the only pass, so it counts the odd samples itself;
// returns their count (0 without clamp).  One instance for each way of
// reading the samples, so that no test of the options is left in the loops.
template <bool swap, bool clamp, bool unit, bool xwin>
int64_t maprow(unsigned char *src, unsigned char *dst, int64_t count, const scale &s) {
  int64_t c = 0, bad = 0;
#ifdef __SSE2__
  __m128i notnormal = _mm_setzero_si128(), zero = notnormal;
  for (; c + 4 <= count; c += 4) {
    __m128i b = pixel4(sample4<swap, clamp, unit>(src + 4 * c, s, notnormal, zero), s);
    if (xwin) {
      // 0, B, B, B in file order: B in bytes 1, 2 and 3 of each word.
      __m128i w = _mm_or_si128(_mm_slli_epi32(b, 8),
                               _mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(b, 24)));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4 * c), w);
    } else {
      b = _mm_packus_epi16(_mm_packs_epi32(b, b), b);  // the four low bytes, in order
      uint32_t four = uint32_t(_mm_cvtsi128_si32(b));
      memcpy(dst + c, &four, 4);
    }
  }
  if (clamp) bad = sum4(notnormal) - sum4(zero);
#endif
  for (; c < count; c++) {
    uint32_t u = word(src + 4 * c, swap);
    if (clamp) bad += badword(u);
    unsigned char b = static_cast<unsigned char>(pixel(raised<clamp, unit>(u, s), s));
    if (xwin) {
      unsigned char w[4] = {0, b, b, b};
      memcpy(dst + 4 * c, w, 4);
    } else {
      dst[c] = b;
    }
  }
  return bad;
}

typedef int64_t (*rowfn)(unsigned char *src, unsigned char *dst, int64_t count, const scale &s);

template <bool xwin>
rowfn pickrow(const scale &s) {
  static const rowfn rows[8] = {maprow<false, false, false, xwin>, maprow<false, false, true, xwin>,
                                maprow<false, true, false, xwin>,  maprow<false, true, true, xwin>,
                                maprow<true, false, false, xwin>,  maprow<true, false, true, xwin>,
                                maprow<true, true, false, xwin>,   maprow<true, true, true, xwin>};
  return rows[4 * s.swap + 2 * s.clamp + s.unit];
}

// The scan.  In place (inplace), the samples are left in host order for a
// mapping that then need not turn them; otherwise they stay as they are.
// The odd samples are counted together always (the warning needs them), and
// class by class when asked (classes).
template <bool swap, bool inplace, bool classes>
void scan(unsigned char *store, int64_t n, rstats &s) {
  int64_t i = 0;
  float l = 1.0e30f, h = 0.0f;
  int64_t nan = 0, inf = 0, sub = 0, odd = 0;
#ifdef __SSE2__
  const __m128i exp = _mm_set1_epi32(int(kexp)), zero = _mm_setzero_si128();
  // Two sets of lanes, eight samples a round: max and min wait on the
  // round before, and two chains keep the unit busy.
  __m128 vl[2] = {_mm_set1_ps(l), _mm_set1_ps(l)}, vh[2] = {_mm_set1_ps(h), _mm_set1_ps(h)};
  __m128i cnan = zero, cinf = zero, csub = zero, cnotnormal = zero, czero = zero;
  for (; i + 8 <= n; i += 8) {
    for (int k = 0; k < 2; k++) {
      __m128i w = load4<swap>(store + 4 * (i + 4 * k));
      if (swap && inplace)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(store + 4 * (i + 4 * k)), w);
      if (classes) {
        __m128i e = _mm_and_si128(w, exp);
        __m128i nofrac = _mm_cmpeq_epi32(_mm_and_si128(w, _mm_set1_epi32(int(kmant))), zero);
        __m128i top = _mm_cmpeq_epi32(e, exp);
        cnan = count4(cnan, _mm_andnot_si128(nofrac, top));
        cinf = count4(cinf, _mm_and_si128(nofrac, top));
        csub = count4(csub, _mm_andnot_si128(nofrac, _mm_cmpeq_epi32(e, zero)));
      } else {
        odd4(w, cnotnormal, czero);
      }
      __m128 x = _mm_castsi128_ps(w);
      vh[k] = _mm_max_ps(x, vh[k]);  // x > h ? x : h
      vl[k] = _mm_min_ps(x, vl[k]);  // x < l ? x : l
    }
  }
  alignas(16) float fl[8], fh[8];
  _mm_store_ps(fl, vl[0]);
  _mm_store_ps(fl + 4, vl[1]);
  _mm_store_ps(fh, vh[0]);
  _mm_store_ps(fh + 4, vh[1]);
  for (int k = 0; k < 8; k++) {
    if (fh[k] > h) h = fh[k];
    if (fl[k] < l) l = fl[k];
  }
  nan = sum4(cnan);
  inf = sum4(cinf);
  sub = sum4(csub);
  odd = classes ? nan + inf + sub : sum4(cnotnormal) - sum4(czero);
#endif
  for (; i < n; i++) {
    uint32_t u = word(store + 4 * i, swap);
    if (swap && inplace) memcpy(store + 4 * i, &u, 4);
    if (badword(u)) {
      odd++;
      if (classes) ((u & kexp) == 0 ? sub : u & kmant ? nan : inf)++;
    }
    float x;
    memcpy(&x, &u, 4);
    if (x > h) h = x;
    if (x < l) l = x;
  }
  s = rstats{l, h, odd, nan, inf, sub};
}

}  // namespace

// Large stores are mapped directly and marked for huge pages: faulting a
// 64 MiB raster in 4 KiB pages costs more than the whole conversion.
void *rasalloc(const int64_t &bytes) {
  if (bytes <= 0) return nullptr;
  size_t len = size_t(bytes);
  if (bytes >= khuge) len = size_t((bytes + khuge - 1) / khuge * khuge);
  void *p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (bytes >= khuge) madvise(p, len, MADV_HUGEPAGE);
  return p;
}

void rasfree(void *store, const int64_t &bytes) {
  if (!store || bytes <= 0) return;
  size_t len = size_t(bytes);
  if (bytes >= khuge) len = size_t((bytes + khuge - 1) / khuge * khuge);
  munmap(store, len);
}

// Lanes kept apart and joined at the end give the scan's lo and hi: max and
// min do not depend on the order, and a NaN leaves a lane as it was just as
// it leaves the scalar sums.  (Only the sign of a zero lo could differ, and a
// zero's sign changes no pixel.)
void rscan(void *data, const int &n, const bool &swap, const bool &inplace, const bool &classes,
           rstats &s) {
  typedef void (*scanfn)(unsigned char *store, int64_t n, rstats &s);
  static const scanfn scans[8] = {scan<false, false, false>, scan<false, false, true>,
                                  scan<false, true, false>,  scan<false, true, true>,
                                  scan<true, false, false>,  scan<true, false, true>,
                                  scan<true, true, false>,   scan<true, true, true>};
  scans[4 * swap + 2 * inplace + classes](static_cast<unsigned char *>(data), n, s);
}

void rxwin(void *data, const int &n, const rmap &m, int64_t &bad) {
  scale s = makescale(m);
  unsigned char *store = static_cast<unsigned char *>(data);
  bad = pickrow<true>(s)(store, store, n, s);
}

void rgrey(void *data, int &width, int &length, const rmap &m, int64_t &bad) {
  scale s = makescale(m);
  rowfn row = pickrow<false>(s);
  unsigned char *store = static_cast<unsigned char *>(data);
  unsigned char pad = m.reverse ? 255 : 0;
  int64_t w = width, l = length;
  int64_t wout = w + (w & 1);
  bad = 0;
  for (int64_t r = 0; r < l; r++) {
    unsigned char *dst = store + r * wout;
    bad += row(store + 4 * r * w, dst, w, s);
    if (wout != w) dst[w] = pad;
  }
  if (l & 1) memset(store + l * wout, pad, size_t(wout));
  width = int(wout);
  length = int(l + (l & 1));
}

// Asked after every scanned conversion, so the common case must cost next to
// nothing: a sample of the pixels shows at once that they spread over many
// levels, and only a nearly flat sample has all the pixels counted (one
// compare a pixel, in an image that is then worth a warning).
void rcommon(const unsigned char *pix, const int &width, const int &length, const int64_t &stride,
             const int &step, int &level, int64_t &count) {
  const int64_t n = int64_t(width) * length, most = 4096;
  const int64_t taken = n < most ? n : most;
  int64_t seen[256] = {};
  for (int64_t k = 0; k < taken; k++) {
    int64_t i = k * n / taken;
    seen[pix[i / width * stride + i % width * step]]++;
  }
  level = 0;
  for (int v = 1; v < 256; v++)
    if (seen[v] > seen[level]) level = v;
  count = 0;
  if (10 * seen[level] < 9 * taken) return;
  const unsigned char want = static_cast<unsigned char>(level);
  for (int64_t r = 0; r < length; r++) {
    const unsigned char *row = pix + r * stride;
    int64_t c = 0;
    for (int64_t k = 0; k < width; k++) c += row[k * step] == want;
    count += c;
  }
}

// Asked before the samples become pixels (they are gone after), so it too
// must cost next to nothing when the samples vary: a sample of them shows
// that at once, and only a sample nearly all of one value has every sample
// compared (an image that is then one level but for a few pixels).
void rmode(const void *data, const int &n, const bool &swap, float &value, int64_t &count) {
  const unsigned char *store = static_cast<const unsigned char *>(data);
  const int64_t most = 4096, taken = n < most ? n : most;
  uint32_t seen[4096];
  auto at = [&](int64_t i) {
    uint32_t u = word(store + 4 * i, swap);
    return (u & 0x7fffffffu) == 0 ? 0u : u;  // -0 is 0
  };
  // NaNs and infinities are no value a field can have: left out.
  int64_t numbers = 0;
  for (int64_t k = 0; k < taken; k++) {
    uint32_t u = at(k * n / taken);
    if ((u & kexp) != kexp) seen[numbers++] = u;
  }
  std::sort(seen, seen + numbers);
  uint32_t best = 0;
  int64_t run = 0, longest = 0;
  for (int64_t k = 0; k < numbers; k++) {
    run = k > 0 && seen[k] == seen[k - 1] ? run + 1 : 1;
    if (run > longest) longest = run, best = seen[k];
  }
  memcpy(&value, &best, 4);
  count = 0;
  if (numbers == 0 || 100 * longest < 98 * numbers) return;
  for (int64_t i = 0; i < n; i++) count += at(i) == best;
}
