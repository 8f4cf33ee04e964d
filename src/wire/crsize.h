// The content size a "cr" record asks for, and the words its refusal is
// given in.  pv5 refuses by this rule; the client library works out the same
// pixels from the record and the display width, so its reason and the
// server's line say the same thing.
#ifndef PV5_CRSIZE_H
#define PV5_CRSIZE_H

#include <stdio.h>

// The largest content side "cr" accepts, in pixels.
constexpr int kPv5MaxContent = 16384;

// A screen coordinate from a product that may be anything the client sent:
// truncated toward zero and held to 16 bits.
inline int pv5_pix16(float v) {
  if (!(v == v)) return 0;
  if (v > 32767.0f) return 32767;
  if (v < -32768.0f) return -32768;
  return (int)v;
}

// The content width and height in pixels of a window whose four edges are
// fractions of a display `width` pixels wide.
inline void pv5_cr_content(float width, float top, float left, float right, float bottom, int *cw, int *ch) {
  *cw = pv5_pix16(width * right) - pv5_pix16(width * left);
  *ch = pv5_pix16(width * bottom) - pv5_pix16(width * top);
}

inline bool pv5_cr_size_ok(int cw, int ch) { return cw >= 1 && ch >= 1 && cw <= kPv5MaxContent && ch <= kPv5MaxContent; }

// "Record "cr" for window 2 asks for 32767 x 32767 pixels: each side must be
// 1 to 16384"
inline void pv5_cr_size_text(char *out, size_t cap, int wix, int cw, int ch) {
  snprintf(out, cap, "Record \"cr\" for window %d asks for %d x %d pixels: each side must be 1 to %d", wix, cw, ch,
           kPv5MaxContent);
}

#endif  // PV5_CRSIZE_H
