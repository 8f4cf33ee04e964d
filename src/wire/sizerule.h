// The pixel sizes a "cr" record (the window's content) and an "rh" record
// (the image's bitmap) ask for, and the words their refusals are given in.
// pv5 refuses by these rules; the client library works out the same pixels
// from the record and the display width, so its reason and the server's
// line say the same thing.
#ifndef PV5_SIZERULE_H
#define PV5_SIZERULE_H

#include <math.h>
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
// fractions of a display `display_w` pixels wide.
inline void pv5_cr_content(float display_w, float top, float left, float right, float bottom,
                           int *cw, int *ch) {
  *cw = pv5_pix16(display_w * right) - pv5_pix16(display_w * left);
  *ch = pv5_pix16(display_w * bottom) - pv5_pix16(display_w * top);
}

inline bool pv5_cr_size_ok(int cw, int ch) {
  return cw >= 1 && ch >= 1 && cw <= kPv5MaxContent && ch <= kPv5MaxContent;
}

// "Record "cr" for window 2 asks for 32767 x 32767 pixels: each side must be
// 1 to 16384 (the edges are fractions of the display width, not pixels)".
// The two mistakes behind most refusals are named: edges given in pixels
// (a side beyond the limit) and edges swapped (a side below 0: top is
// below bottom, or left is right of right).
inline void pv5_cr_size_text(char *out, size_t cap, int wix, int cw, int ch) {
  const char *hint = "";
  if (cw > kPv5MaxContent || ch > kPv5MaxContent)
    hint = " (the edges are fractions of the display width, not pixels)";
  else if (cw < 0 && ch < 0)
    hint = ": left and right are swapped, and top and bottom";
  else if (cw < 0)
    hint = ": left and right are swapped";
  else if (ch < 0)
    hint = ": top and bottom are swapped";
  snprintf(out, cap,
           "Record \"cr\" for window %d asks for %d x %d pixels: each side must be 1 to %d%s", wix,
           cw, ch, kPv5MaxContent, hint);
}

// The largest bitmap side "rh" accepts, in pixels: a careless pixel
// rectangle must not take the machine's memory.
constexpr int kPv5MaxImageSide = 16384;

// The bitmap side for an extent lo..hi in plot coordinates on a display
// `display_w` pixels wide: hi·W − lo·W + 1, rounded (NaN for NaN edges).
inline float pv5_image_side(float display_w, float lo, float hi) {
  return nearbyintf(hi * display_w - lo * display_w + 1.0f);
}

// Below 2 the resampling steps would divide by zero.
inline bool pv5_image_side_ok(float n) { return n >= 2.0f && n <= float(kPv5MaxImageSide); }

// "Record "rh" for window 1 asks for an image of 1 x 40 pixels: each side
// must be 2 to 16384"
inline void pv5_rh_size_text(char *out, size_t cap, int wix, float w, float h) {
  snprintf(out, cap,
           "Record \"rh\" for window %d asks for an image of %.0f x %.0f pixels: each side must be "
           "2 to %d",
           wix, double(w), double(h), kPv5MaxImageSide);
}

#endif  // PV5_SIZERULE_H
