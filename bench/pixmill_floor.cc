// pixmill_floor IN OUT WIDTH LENGTH g|x POWER [LO HI]: the floor pixmill is
// measured against.  The least a converter must do, streamed in large
// pieces: one pass reads the samples for their range, a second reads them
// again, maps them to pixel bytes with the same arithmetic and writes the
// image.  Given LO and HI (pixmill's --range), the first pass is left out and
// the samples are clamped to them.  No header, even dimensions only (no
// padding), normal video, no checks beyond I/O.
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const size_t kPiece = size_t(1) << 20;  // samples per read

bool readall(int fd, void *buf, size_t n, size_t &got) {
  got = 0;
  while (got < n) {
    ssize_t r = read(fd, static_cast<char *>(buf) + got, n - got);
    if (r < 0) return false;
    if (r == 0) break;
    got += size_t(r);
  }
  return true;
}

bool writeall(int fd, const void *buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, static_cast<const char *>(buf) + done, n - done);
    if (w <= 0) return false;
    done += size_t(w);
  }
  return true;
}

inline float host(uint32_t be) {
  uint32_t u = __builtin_bswap32(be);
  float f;
  memcpy(&f, &u, 4);
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  if ((argc != 7 && argc != 9) || (argv[5][0] != 'g' && argv[5][0] != 'x')) {
    fprintf(stderr, "usage: pixmill_floor IN OUT WIDTH LENGTH g|x POWER [LO HI]\n");
    return 2;
  }
  size_t n = size_t(atol(argv[3])) * size_t(atol(argv[4]));
  char type = argv[5][0];
  float p = strtof(argv[6], nullptr);
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) {
    perror("pixmill_floor");
    return 1;
  }
  uint32_t *buf = static_cast<uint32_t *>(malloc(kPiece * 4));
  unsigned char *pix = static_cast<unsigned char *>(malloc(kPiece * 4));
  if (!buf || !pix) return 1;

  const bool ranged = argc == 9;
  float lo = ranged ? strtof(argv[7], nullptr) : 1.0e30f,
        hi = ranged ? strtof(argv[8], nullptr) : 0.0f;
  for (size_t done = 0; !ranged && done < n;) {
    size_t want = n - done < kPiece ? n - done : kPiece, got;
    if (!readall(in, buf, want * 4, got) || got != want * 4) return 1;
    for (size_t i = 0; i < want; i++) {
      float x = host(buf[i]);
      if (x > hi) hi = x;
      if (x < lo) lo = x;
    }
    done += want;
  }

  lseek(in, 0, SEEK_SET);
  if (type == 'x') {
    uint32_t head[2] = {__builtin_bswap32(uint32_t(atol(argv[3]))),
                        __builtin_bswap32(uint32_t(atol(argv[4])))};
    if (!writeall(out, head, 8)) return 1;
  }
  float a = powf(lo, p), d = powf(hi, p) - a;
  bool unit = p == 1.0f;
  for (size_t done = 0; done < n;) {
    size_t want = n - done < kPiece ? n - done : kPiece, got;
    if (!readall(in, buf, want * 4, got) || got != want * 4) return 1;
    for (size_t i = 0; i < want; i++) {
      float x = host(buf[i]);
      if (ranged) x = x < lo ? lo : x > hi ? hi : x;
      float v = ((unit ? x : powf(x, p)) - a) / d;
      if (v > 1.0f) v = v - 1.0f;
      if (!(v > 0.0f)) v = 0.0f;
      unsigned char b = static_cast<unsigned char>(int32_t(v * 255.0f));
      if (type == 'g') {
        pix[i] = b;
      } else {
        unsigned char *w = pix + 4 * i;
        w[0] = 0;
        w[1] = w[2] = w[3] = b;
      }
    }
    if (!writeall(out, pix, type == 'g' ? want : 4 * want)) return 1;
    done += want;
  }
  if (close(out) != 0) return 1;
  close(in);
  free(buf);
  free(pix);
  return 0;
}
