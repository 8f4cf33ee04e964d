/*
 * Copies pixels out of cairo image surfaces as 0xRRGGBB values: one at a time, as a whole Image,
 * or folded into a digest. Each reader flushes the surface first and reads through rgb_at.
 * load_png decodes the file through cairo and fills img only on success; darkest_green scans an
 * Image that is already filled.
 */
#include "common/image.h"

#include <string.h>

namespace {

// The one place that knows the layout: native-endian 32-bit words, alpha (or
// nothing) in the top byte.
uint32_t rgb_at(const unsigned char *data, int stride, int x, int y) {
  uint32_t p;
  // memcpy reads the word without any alignment assumption; for example, stride 40 at (2, 3) reads
  // bytes 128 to 131.
  memcpy(&p, data + size_t(y) * size_t(stride) + 4 * size_t(x), 4);
  return p & 0xffffffu;
}

}  // namespace

uint32_t surface_rgb(cairo_surface_t *s, int x, int y) {
  cairo_surface_flush(s);
  return rgb_at(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), x, y);
}

uint64_t surface_digest(cairo_surface_t *s) {
  cairo_surface_flush(s);
  const unsigned char *d = cairo_image_surface_get_data(s);
  // The digest covers stride times height bytes, so the padding at the end of each row is
  // included.
  size_t n = size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
  uint64_t h = 1469598103934665603ull;
  // Each byte is XORed into h and h is then multiplied, so the same bytes in another order give
  // another value.
  for (size_t i = 0; i < n; i++) h = (h ^ d[i]) * 1099511628211ull;
  return h;
}

void image_from_surface(cairo_surface_t *s, Image *img) {
  cairo_surface_flush(s);
  const unsigned char *data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  img->w = cairo_image_surface_get_width(s);
  img->h = cairo_image_surface_get_height(s);
  img->px.assign(size_t(img->w) * size_t(img->h), 0);
  for (int y = 0; y < img->h; y++)
    for (int x = 0; x < img->w; x++)
      img->px[size_t(y) * size_t(img->w) + size_t(x)] = rgb_at(data, stride, x, y);
}

bool load_png(const std::string &path, Image *img) {
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) image_from_surface(s, img);
  cairo_surface_destroy(s);
  return ok;
}

int darkest_green(const Image &img, int x, int y) {
  int best = 255;
  for (int j = y - 1; j <= y + 1; j++)
    for (int i = x - 1; i <= x + 1; i++) {
      if (i < 0 || j < 0 || i >= img.w || j >= img.h) continue;
      // Bits 8 to 15 of 0xRRGGBB are the green channel.
      int g = (img.at(i, j) >> 8) & 0xff;
      if (g < best) best = g;
    }
  return best;
}
