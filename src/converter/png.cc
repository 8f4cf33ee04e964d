// The PNG form of the grey image: encoded into memory with libpng, then
// written like the other forms through the file library's block writer.
// With a colour map the same bytes become indices into a 256-colour palette
// (an indexed PNG is no larger than the grey one: one byte a pixel and the
// 768-byte palette).
//
// libpng reports its failures by a long jump back to the setjmp below; only
// plain C storage lives across it (the output buffer is released by the
// caller whatever happens).
#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "converter.h"

namespace {

struct sink {
  unsigned char *buf;
  size_t size, room;
  bool failed;
};

void put(png_structp png, png_bytep data, png_size_t n) {
  sink *s = static_cast<sink *>(png_get_io_ptr(png));
  if (s->failed) return;
  if (s->size + n > s->room) {
    size_t room = s->room ? s->room : 65536;
    while (room < s->size + n) room *= 2;
    unsigned char *grown = static_cast<unsigned char *>(realloc(s->buf, room));
    if (!grown) {
      s->failed = true;
      return;
    }
    s->buf = grown;
    s->room = room;
  }
  memcpy(s->buf + s->size, data, n);
  s->size += n;
}

void flush(png_structp) {}

}  // namespace

bool pngencode(const unsigned char *pix, const int &stride, const int &width, const int &length,
               const unsigned char *palette, unsigned char *&out, int64_t &size) {
  out = nullptr;
  size = 0;
  if (width <= 0 || length <= 0 || stride < width) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // volatile: read after a long jump back here.
  sink *volatile s = static_cast<sink *>(calloc(1, sizeof(sink)));
  if (!info || !s) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    free(s);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    free(s->buf);
    free(s);
    return false;
  }
  png_set_write_fn(png, s, put, flush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(length), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  if (palette) {
    for (int i = 0; i < 256; i++)
      colours[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    png_set_PLTE(png, info, colours, 256);
  }
  png_write_info(png, info);
  for (int r = 0; r < length; r++)
    png_write_row(png, const_cast<png_bytep>(pix + int64_t(r) * stride));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  bool ok = !s->failed;
  if (ok) {
    out = s->buf;
    size = int64_t(s->size);
  } else {
    free(s->buf);
  }
  free(s);
  return ok;
}
