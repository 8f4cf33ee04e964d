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
// divide of the normalisation.  Byte order and range scan therefore share
// one pass (rswaprange), and on x86-64 both that pass and the mapping work
// on four samples at a time with SSE2, whose max, min, divide and truncating
// conversion give bit for bit what the scalar code gives (the truncation
// yields INT_MIN out of range, which the scalar code copies).
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "converter.h"
#include "textnum.h"

namespace {

const int64_t khuge = int64_t(2) << 20;

struct scale {
  float p, a, d;
  bool unit;       // p is 1: powf(x, 1) is x exactly, so it is skipped
  unsigned flip;  // 0, or 255 for reversed video
};

scale makescale(float p, float lo, float hi, bool reverse) {
  float a = powf(lo, p), b = powf(hi, p);
  return scale{p, a, b - a, p == 1.0f, reverse ? 255u : 0u};
}

// Pixel byte of sample x.  v above 1 loses one (it is not clamped); v that is
// not above 0, NaN included, becomes 0.  255 v is truncated toward zero; a
// level beyond the 32-bit range is taken as INT_MIN, as the x86 conversion
// gives it, so its byte is 0.
inline unsigned pixel(float x, const scale &s) {
  float xp = s.unit ? x : powf(x, s.p);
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

// Four samples from 16 bytes of the store, raised to the power.
inline __m128 load4(const unsigned char *at, const scale &s) {
  __m128 x = _mm_loadu_ps(reinterpret_cast<const float *>(at));
  if (s.unit) return x;
  alignas(16) float f[4];
  _mm_store_ps(f, x);
  for (float &e : f) e = powf(e, s.p);
  return _mm_load_ps(f);
}

// Bytes of each 32-bit lane reversed, with SSE2 shifts alone.
inline __m128i bswap4(__m128i w) {
  __m128i hl = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));  // bytes swapped in 16-bit halves
  return _mm_or_si128(_mm_slli_epi32(hl, 16), _mm_srli_epi32(hl, 16));
}
#endif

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
void rswaprange(void *data, const int &n, float &lo, float &hi) {
  unsigned char *store = static_cast<unsigned char *>(data);
  int i = 0;
  float l = 1.0e30f, h = 0.0f;
#ifdef __SSE2__
  if (endian_type() == 1) {
    __m128 vl = _mm_set1_ps(l), vh = _mm_set1_ps(h);
    for (; i + 4 <= n; i += 4) {
      __m128i w = bswap4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(store + 4 * int64_t(i))));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(store + 4 * int64_t(i)), w);
      __m128 x = _mm_castsi128_ps(w);
      vh = _mm_max_ps(x, vh);  // x > h ? x : h
      vl = _mm_min_ps(x, vl);  // x < l ? x : l
    }
    alignas(16) float fl[4], fh[4];
    _mm_store_ps(fl, vl);
    _mm_store_ps(fh, vh);
    for (int k = 0; k < 4; k++) {
      if (fh[k] > h) h = fh[k];
      if (fl[k] < l) l = fl[k];
    }
  }
#endif
  int rest = n - i;
  swap_bytes32(store + 4 * int64_t(i), rest);
  const float *f = reinterpret_cast<const float *>(store);
  for (; i < n; i++) {
    float x;
    memcpy(&x, f + i, 4);
    if (x > h) h = x;
    if (x < l) l = x;
  }
  lo = l;
  hi = h;
}

void rxwin(void *data, const int &n, const float &p, const float &lo, const float &hi,
           const bool &reverse) {
  scale s = makescale(p, lo, hi, reverse);
  unsigned char *store = static_cast<unsigned char *>(data);
  int64_t i = 0;
#ifdef __SSE2__
  for (; i + 4 <= n; i += 4) {
    __m128i b = pixel4(load4(store + 4 * i, s), s);
    // 0, B, B, B in file order: B in bytes 1, 2 and 3 of each word.
    __m128i word = _mm_or_si128(_mm_slli_epi32(b, 8), _mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(b, 24)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(store + 4 * i), word);
  }
#endif
  for (; i < n; i++) {
    float x;
    memcpy(&x, store + 4 * i, 4);
    unsigned char b = static_cast<unsigned char>(pixel(x, s));
    unsigned char word[4] = {0, b, b, b};
    memcpy(store + 4 * i, word, 4);
  }
}

void rgrey(void *data, int &width, int &length, const float &p, const float &lo, const float &hi,
           const bool &reverse) {
  scale s = makescale(p, lo, hi, reverse);
  unsigned char *store = static_cast<unsigned char *>(data);
  unsigned char pad = reverse ? 255 : 0;
  int64_t w = width, l = length;
  int64_t wout = w + (w & 1);
  for (int64_t r = 0; r < l; r++) {
    const unsigned char *src = store + 4 * r * w;
    unsigned char *dst = store + r * wout;
    int64_t c = 0;
#ifdef __SSE2__
    for (; c + 4 <= w; c += 4) {
      __m128i b = pixel4(load4(src + 4 * c, s), s);
      b = _mm_packus_epi16(_mm_packs_epi32(b, b), b);  // the four low bytes, in order
      uint32_t four = uint32_t(_mm_cvtsi128_si32(b));
      memcpy(dst + c, &four, 4);
    }
#endif
    for (; c < w; c++) {
      float x;
      memcpy(&x, src + 4 * c, 4);
      dst[c] = static_cast<unsigned char>(pixel(x, s));
    }
    if (wout != w) dst[w] = pad;
  }
  if (l & 1) memset(store + l * wout, pad, size_t(wout));
  width = int(wout);
  length = int(l + (l & 1));
}
