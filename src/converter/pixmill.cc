// pixmill: converts a raw raster of big-endian float32 samples into a grey
// image, an x window image or a grey PNG.
//
//   pixmill file outfile width length imagetype power videotype [header_length]
//
// How it works, in the order main() does it: the command line comes in as
// 32-character tokens (parser.cc); the numbers are converted with cnvati and
// cnvatf (src/textnum) and checked; one store sized to the raster is taken
// (raster.cc); the input is opened read-only with zopen and read with one
// zrabs at the header offset (filelib); the samples are brought into host
// order and scanned for their range in one pass, the power is checked
// against the range, and the samples are mapped, in place, to pixels by a
// power law (raster.cc); the output is created with znfile, as a temporary
// beside the target (outfile.cc), written with zwabs (x window image: width,
// length, then one word 0 B B B per pixel) or writeabs (grey image: one byte
// per pixel, dimensions padded to even numbers; or the same pixels unpadded
// as an 8-bit grey PNG, encoded in png.cc), closed, and only then
// renamed over the target, so a failure leaves the previous file whole.
//
// Every outcome is one line on standard output beginning with a blank, or
// none on success; the exit status is 0 after a conversion and 1 after any
// error line.  The file library's own messages are never printed here.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "converter.h"
#include "filelib.h"
#include "textnum.h"

namespace {

void say(const char *line) {
  int n = int(strlen(line));
  ulwrite(ulstdout, line, n);
}

// One line, one failure: the status a script sees.
int fail(const char *line) {
  say(line);
  return 1;
}

// cnvati wraps in 32 bits; a token whose digits say more than 32 bits hold
// (4294967300 would wrap to 4) is refused instead of taken as its wrapped
// value.  The token has passed cnvati, so it is a sign and digits.
bool fits32(const char *token, int len = ptoklen) {
  int64_t v = 0;
  int i = len > 0 && (token[0] == '-' || token[0] == '+') ? 1 : 0;
  for (; i < len && token[i] >= '0' && token[i] <= '9'; i++) {
    v = v * 10 + (token[i] - '0');
    if (v > INT64_C(1) << 32) return false;
  }
  return len > 0 && token[0] == '-' ? -v >= INT32_MIN : v <= INT32_MAX;
}

// cnvatf takes the integer part and the exponent of a number through cnvati:
// both must fit 32 bits too, and the value must be finite (1e39 is not a
// single-precision number).
bool finitereal(const char *token, const float &value) {
  if (!isfinite(value) || !fits32(token)) return false;
  for (int i = 0; i < ptoklen && token[i] != ' '; i++)
    if (token[i] == 'e' || token[i] == 'E') return fits32(token + i + 1, ptoklen - i - 1);
  return true;
}

bool posint(const char *token, int32_t &value) {
  int err;
  value = 0;
  cnvati(token, ptoklen, value, err);
  return err == 0 && value > 0 && fits32(token);
}

}  // namespace

static const char kHelp[] =
    "usage: pixmill file outfile width length imagetype power videotype [header_length]\n"
    "Converts width x length big-endian float32 samples, read from file after\n"
    "header_length 4-byte words (default 0), into outfile:\n"
    "  imagetype  g: grey image, one byte a pixel, width and length padded to even\n"
    "             x: x window image, width and length (big-endian int32), then\n"
    "                one word 0 B B B a pixel\n"
    "             p: 8-bit grey PNG of the same pixels, not padded\n"
    "  power      grey level = 255 * (x^power - lo^power) / (hi^power - lo^power),\n"
    "             lo and hi the smallest and largest sample (hi at least 0)\n"
    "  videotype  r...: reversed video (255 - level); anything else: normal\n"
    "File names are at most 32 characters.  Messages are one line on standard\n"
    "output; the exit status is 0 after a conversion, 1 after an error.\n"
    "See pixmill(1).\n";

int main(int argc, char **argv) {
  // Only a lone --help or --version; every other argument list is converted
  // (or refused) as it always was.
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("pixmill %s\n", PV5_VERSION);
    return 0;
  }
  zargs(argc, argv);
  static char tokens[15][ptoklen];
  static int lengths[15];
  int count = 0;
  parser(tokens, lengths, count, 15);
  if (count != 7 && count != 8)
    return fail(" usage: pixmill file outfile width length"
                "                  imagetype power videotype [header_length]");

  // A longer name would be cut to another name: the output could land on
  // an unrelated file.
  if (lengths[0] > ptoklen) return fail(" input error - input file name is longer than 32 characters.");
  if (lengths[1] > ptoklen) return fail(" input error - output file name is longer than 32 characters.");
  const char *infile = tokens[0], *outfile = tokens[1];
  int32_t width = 0, length = 0, lheader = 0;
  float power = 0.0f;
  int err = 0;
  if (!posint(tokens[2], width)) return fail(" input error - width must be a positive integer.");
  if (!posint(tokens[3], length)) return fail(" input error - length must be a positive integer.");
  char imagetype = tokens[4][0];
  cnvatf(tokens[5], ptoklen, power, err);
  if (err || !finitereal(tokens[5], power)) return fail(" input error - power must be a number.");
  // x^0 is 1 for every sample: the range is 0 and every level would be 0.
  if (power == 0.0f) return fail(" input error - power must not be 0.");
  char videotype = tokens[6][0];
  if (count == 8) {
    cnvati(tokens[7], ptoklen, lheader, err);
    if (err || lheader < 0 || !fits32(tokens[7])) return fail(" input error - header_length must be a non-negative integer.");
  }
  // The sample count, and for a grey image its padded size, must be 32-bit
  // counts.
  int64_t n64 = int64_t(width) * length;
  int64_t padded = (int64_t(width) + (width & 1)) * (int64_t(length) + (length & 1));
  if (n64 > INT32_MAX || (imagetype != 'x' && padded > INT32_MAX))
    return fail(" input error - width times length is too large.");
  int n = int(n64);

  if (imagetype != 'g' && imagetype != 'x' && imagetype != 'p')
    return fail(" input error - imagetype options are g - for grey images"
                " or x - for x window images.");

  // 4 n bytes hold the samples, the x window pixels and the padded grey
  // image alike.
  int64_t storebytes = n64 * 4;
  void *store = rasalloc(storebytes);
  if (!store) return fail(" error - not enough memory for the raster.");
  float *data = static_cast<float *>(store);

  // The length argument of zopen and the size of znfile (words of a new
  // shared-memory file).
  const int len = 100;
  int iunit = 0;
  zgtfun(iunit, err);
  zopen(iunit, infile, ptoklen, "RODATA", 6, len, err);
  // Written over, the input would be lost before it is read.
  if (err == 0 && samefile(iunit, infile, outfile, ptoklen)) {
    int cerr;
    zclose(iunit, infile, ptoklen, cerr);
    rasfree(store, storebytes);
    return fail(" input error - output file is the input file.");
  }
  if (err == 0) {
    zrabs(iunit, data, n, lheader, err);
    int cerr;
    zclose(iunit, infile, ptoklen, cerr);
  }
  if (err) {
    char line[20 + ptoklen + 11] = " Error reading file ";
    memcpy(line + 20, infile, ptoklen);
    memcpy(line + 20 + ptoklen, "(pixmill).", 11);
    rasfree(store, storebytes);
    return fail(line);
  }
  float lo, hi;
  rswaprange(data, n, lo, hi);
  // The levels are measured between lo^p and hi^p: without a finite value
  // for both, every level would come out 0.
  if (!isfinite(powf(lo, power)) || !isfinite(powf(hi, power))) {
    rasfree(store, storebytes);
    if (lo < 0.0f && power != truncf(power))
      return fail(" input error - power must be a whole number when samples are negative.");
    return fail(" input error - power has no finite value at the smallest or largest sample.");
  }
  bool reverse = videotype == 'r';
  // The PNG holds the grey image's pixels without its padding.
  const int truewidth = width, truelength = length;
  if (imagetype == 'x')
    rxwin(store, n, power, lo, hi, reverse);
  else
    rgrey(store, width, length, power, lo, hi, reverse);

  pixout out;
  int err2 = 0;
  zgtfun(out.unit, err);
  if (err == 0) ofopen(out, outfile, ptoklen, err2);
  if (err || err2) {
    rasfree(store, storebytes);
    return fail(" error - opening imagefile.");
  }

  int ounit = out.unit, werr = 0;
  if (imagetype == 'x') {
    int32_t head = width;
    swap_bytes32(&head, 1);
    zwabs(ounit, &head, 1, 0, err);
    werr |= err;
    head = length;
    swap_bytes32(&head, 1);
    zwabs(ounit, &head, 1, 1, err);
    werr |= err;
    // The pixel words are already in file order (rxwin builds them so).
    zwabs(ounit, store, n, 2, err);
    werr |= err;
  } else if (imagetype == 'g') {
    int bytes = width * length;
    writeabs(ounit, store, bytes, 0, err);
    werr |= err;
  } else {
    unsigned char *png;
    int64_t pngsize;
    if (pngencode(static_cast<unsigned char *>(store), width, truewidth, truelength, png, pngsize) &&
        pngsize <= INT32_MAX) {
      int bytes = int(pngsize);
      writeabs(ounit, png, bytes, 0, err);
      werr |= err;
    } else {
      werr = 1;
    }
    free(png);
  }
  ofclose(out, outfile, ptoklen, werr == 0, err);
  werr |= err;
  rasfree(store, storebytes);
  if (werr) return fail(" error - writing imagefile.");
  return 0;
}
