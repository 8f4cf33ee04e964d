// Reading pixels back: from cairo image surfaces (a window's backing store, a
// PNG snapshot), always as 0xRRGGBB with y counted down from the top row.
#ifndef PV5_TEST_IMAGE_H
#define PV5_TEST_IMAGE_H

#include <cairo.h>
#include <stdint.h>

#include <string>
#include <vector>

// Pixel (x, y) of an RGB24 or ARGB32 image surface, alpha dropped; the
// surface is flushed first, so drawing still pending in cairo is included.
uint32_t surface_rgb(cairo_surface_t *s, int x, int y);

// A digest of every byte of the surface, to show that nothing was drawn.
uint64_t surface_digest(cairo_surface_t *s);

// A picture copied out of a surface or a PNG file.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};
void image_from_surface(cairo_surface_t *s, Image *img);
// False (and img untouched) when the file is missing or not a PNG.
bool load_png(const std::string &path, Image *img);

// Darkest green value in the 3 x 3 block around pixel (x, y); 255 where the
// block lies outside the picture.  Thin antialiased black lines show as a
// dark green channel wherever they fall.
int darkest_green(const Image &img, int x, int y);

#endif
