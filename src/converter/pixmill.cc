// pixmill: converts a raw raster of float32 samples (big-endian unless told
// otherwise) into a grey image, an x window image or a PNG.
//
//   pixmill [options] file outfile width length imagetype power videotype [header_length]
//
// How it works: main() is a row of steps over one job, each step taking what
// it needs and saying in one line (and a cause line) why it stopped, and one
// release() that gives back whatever the job holds, in the reverse order it
// was taken.  The steps, in order:
//   takeoptions  the options (--range, --byte-order, --stats, --cmap) come
//                off the argument list; the rest is the command;
//   gettokens    the command is joined at blanks and split into words again
//                (parser.cc), as long as the arguments need;
//   getnumbers   width, length, power and header_length are converted with
//                cnvati and cnvatf (src/textnum) and checked;
//   readinput    one store sized to the raster is taken (raster.cc), the
//                input opened read-only with zopen and read with one zrabs
//                at the header offset (filelib), and closed again;
//   convert      the samples are scanned for their range (not with --range;
//                --stats prints the scan and stops here), the power checked
//                against it, and the samples mapped in place to pixels by a
//                power law, brought into host order on the way (raster.cc);
//                a PNG is encoded from the grey pixels (png.cc);
//   writeout     the output is created with znfile, as a temporary beside the
//                target (outfile.cc), written with zwabs (x window image) or
//                writeabs (grey image, PNG), closed, and only then renamed
//                over the target, so a failure leaves the previous file whole.
// Data that look wrong (mostly NaN, infinite or subnormal samples, no range,
// or nearly every pixel at one level although the samples vary) and a file
// longer than the raster get a warning line after the conversion; a field of
// one value, spikes or not, gets a note saying so.
//
// Every outcome is one line on standard output beginning with a blank (an
// error may be followed by one line of cause), or none on success; the exit
// status is 0 after a conversion and 1 after any error line.  The file
// library's own messages are never printed here.
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cmap.h"
#include "converter.h"
#include "filelib.h"
#include "textnum.h"

namespace {

// A word of the command: characters and their count (no NUL after them).
struct word {
  const char *at;
  int len;
};

enum { kbig, klittle, knative };

// Everything one run takes, in the order it takes it.
struct job {
  // the options
  bool stats, ranged;
  float rlo, rhi;
  int order;
  const char *cmapname;
  char **rest;  // the arguments that are not options, after the program name
  int nrest;
  // the command
  char *cmd;
  word tok[8];
  int count;
  int32_t width, length, lheader;
  float power;
  char imagetype, videotype;
  int n;
  int64_t need;  // bytes of input the raster needs
  // the conversion
  void *store;
  int64_t storebytes;
  int iunit;
  rstats scan;
  int64_t bad;
  int level;          // the level nearly all pixels have, if one is,
  int64_t flat;       // and how many have it (0: the pixels spread)
  float mode;         // the value nearly all samples have, if one is,
  int64_t modecount;  // and how many have it (0: the samples vary)
  int64_t insize;     // bytes in the input file (-1: not a regular file)
  unsigned char *png;
  int64_t pngsize;
  pixout out;
  bool outopen;
};

void say(const char *line) {
  int n = int(strlen(line));
  ulwrite(ulstdout, line, n);
}

__attribute__((format(printf, 1, 2))) void sayf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *line = nullptr;
  int n = vasprintf(&line, format, ap);
  va_end(ap);
  if (n >= 0) ulwrite(ulstdout, line, n);
  free(line);
}

// cnvati wraps in 32 bits; a word whose digits say more than 32 bits hold
// (4294967300 would wrap to 4) is refused instead of taken as its wrapped
// value.  The word has passed cnvati, so it is a sign and digits.
bool fits32(const char *text, int len) {
  int64_t v = 0;
  int i = len > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  for (; i < len && text[i] >= '0' && text[i] <= '9'; i++) {
    v = v * 10 + (text[i] - '0');
    if (v > INT64_C(1) << 32) return false;
  }
  return len > 0 && text[0] == '-' ? -v >= INT32_MIN : v <= INT32_MAX;
}

// A number as cnvatf reads it, whose integer part and exponent (both taken
// through cnvati) fit 32 bits and whose value is finite (1e39 is not a
// single-precision number).  A blank would end the number early: refused.
bool real(const char *text, int len, float &value) {
  int err = 0;
  if (len <= 0 || memchr(text, ' ', size_t(len))) return false;
  cnvatf(text, len, value, err);
  if (err || !isfinite(value) || !fits32(text, len)) return false;
  for (int i = 0; i < len; i++)
    if (text[i] == 'e' || text[i] == 'E') return fits32(text + i + 1, len - i - 1);
  return true;
}

bool posint(word w, int32_t &value) {
  int err;
  value = 0;
  cnvati(w.at, w.len, value, err);
  return err == 0 && value > 0 && fits32(w.at, w.len);
}

const char kHelp[] =
    "usage: pixmill [options] file outfile width length imagetype power videotype [header_length]\n"
    "Converts width x length float32 samples, read from file after header_length\n"
    "4-byte words (default 0), into outfile:\n"
    "  imagetype  g: grey image, one byte a pixel, width and length padded to even\n"
    "             x: x window image, width and length (big-endian int32), then\n"
    "                one word 0 B B B a pixel\n"
    "             p: 8-bit PNG of the same pixels, not padded: grey, or indexed\n"
    "                in a colour map (--cmap)\n"
    "  power      grey level = 255 * (x^power - lo^power) / (hi^power - lo^power),\n"
    "             lo and hi the smallest and largest sample (hi at least 0)\n"
    "  videotype  r...: reversed video (255 - level); anything else: normal\n"
    "Options (before, between or after the arguments; -- ends them):\n"
    "  --range LO HI        lo and hi given instead of scanned; samples outside\n"
    "                       them are taken as LO or HI (one range for a series)\n"
    "  --byte-order ORDER   big (default), little or native: the samples' order\n"
    "  --stats              print the scanned range and the counts of NaN,\n"
    "                       infinite and subnormal samples; write no image\n"
    "  --cmap NAME          for p: the palette of a colour map, grey (gray),\n"
    "                       viridis, heat or rainbow, indexed by the grey level\n"
    "Arguments are joined and split at blanks, so names cannot hold blanks.\n"
    "Messages are one line on standard output (an error may add a line giving\n"
    "its cause); the exit status is 0 after a conversion, 1 after an error.\n"
    "See pixmill(1).\n";

enum { kgo, kstop, kdone };  // step outcomes: go on, stop with status 1, stop with 0

// The first refusal of an option, kept until the command is known.
__attribute__((format(printf, 2, 3))) void refuse(char (&line)[512], const char *format, ...) {
  if (line[0]) return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
}

// The colour maps' names as one list: "grey, gray, viridis, heat or rainbow".
void listcmaps(char (&list)[256]) {
  list[0] = '\0';
  for (int k = 0; cmapname(k); k++) {
    const char *sep = k == 0 ? "" : cmapname(k + 1) ? ", " : " or ";
    snprintf(list + strlen(list), sizeof list - strlen(list), "%s%s", sep, cmapname(k));
  }
}

// The options come off the argument list wherever they stand; what is left
// is the command.  --help and --version print and end the run.
int takeoptions(job &j, int argc, char **argv) {
  j.rest = static_cast<char **>(calloc(size_t(argc) + 1, sizeof(char *)));
  if (!j.rest) return kstop;
  j.rest[0] = argv[0];
  j.nrest = 0;
  char line[512] = "";
  bool ended = false;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (ended || strncmp(a, "--", 2) != 0) {
      j.rest[++j.nrest] = argv[i];
    } else if (strcmp(a, "--") == 0) {
      ended = true;
    } else if (strcmp(a, "--help") == 0) {
      fputs(kHelp, stdout);
      return kdone;
    } else if (strcmp(a, "--version") == 0) {
      printf("pixmill %s\n", PV5_VERSION);
      return kdone;
    } else if (strcmp(a, "--stats") == 0) {
      j.stats = true;
    } else if (strcmp(a, "--range") == 0) {
      j.ranged = true;
      if (i + 2 >= argc || !real(argv[i + 1], int(strlen(argv[i + 1])), j.rlo) ||
          !real(argv[i + 2], int(strlen(argv[i + 2])), j.rhi))
        refuse(line, " input error - --range LO HI must be two numbers.");
      else if (!(j.rlo < j.rhi))
        refuse(line, " input error - --range LO must be below HI.");
      i += 2;
    } else if (strcmp(a, "--byte-order") == 0) {
      const char *o = i + 1 < argc ? argv[++i] : "";
      if (strcmp(o, "big") == 0)
        j.order = kbig;
      else if (strcmp(o, "little") == 0)
        j.order = klittle;
      else if (strcmp(o, "native") == 0)
        j.order = knative;
      else
        refuse(line, " input error - --byte-order must be big, little or native.");
    } else if (strcmp(a, "--cmap") == 0) {
      j.cmapname = i + 1 < argc ? argv[++i] : "";
      unsigned char probe[3];
      char list[256];
      listcmaps(list);
      if (!cmapfill(j.cmapname, 1, probe))
        refuse(line, " input error - --cmap must name a colour map: %s.", list);
    } else {
      refuse(line, " input error - unknown option %.400s.", a);
    }
  }
  zargs(j.nrest + 1, j.rest);
  if (!line[0]) return kgo;
  say(line);
  return kstop;
}

// The command string, as long as the arguments need, split into words.
int gettokens(job &j) {
  int len = zcmdlen();
  j.cmd = static_cast<char *>(malloc(size_t(len)));
  if (!j.cmd) return kstop;
  zgimsg(j.cmd, len);
  int starts[8], lens[8];
  words(j.cmd, len, starts, lens, j.count, 8);
  if (j.count != 7 && j.count != 8) {
    say(" usage: pixmill file outfile width length"
        "                  imagetype power videotype [header_length]");
    return kstop;
  }
  for (int t = 0; t < j.count; t++) j.tok[t] = word{j.cmd + starts[t], lens[t]};
  return kgo;
}

int getnumbers(job &j) {
  if (!posint(j.tok[2], j.width))
    return say(" input error - width must be a positive integer."), kstop;
  if (!posint(j.tok[3], j.length))
    return say(" input error - length must be a positive integer."), kstop;
  j.imagetype = j.tok[4].at[0];
  if (!real(j.tok[5].at, j.tok[5].len, j.power))
    return say(" input error - power must be a number."), kstop;
  // x^0 is 1 for every sample: the range is 0 and every level would be 0.
  if (j.power == 0.0f) return say(" input error - power must not be 0."), kstop;
  j.videotype = j.tok[6].at[0];
  if (j.count == 8) {
    int err = 0;
    cnvati(j.tok[7].at, j.tok[7].len, j.lheader, err);
    if (err || j.lheader < 0 || !fits32(j.tok[7].at, j.tok[7].len))
      return say(" input error - header_length must be a non-negative integer."), kstop;
  }
  // The sample count, and for a grey image its padded size, must be 32-bit
  // counts.
  int64_t n = int64_t(j.width) * j.length;
  int64_t padded = (int64_t(j.width) + (j.width & 1)) * (int64_t(j.length) + (j.length & 1));
  if (n > INT32_MAX || (j.imagetype != 'x' && padded > INT32_MAX))
    return say(" input error - width times length is too large."), kstop;
  j.n = int(n);
  j.need = 4 * (int64_t(j.lheader) + n);
  if (j.imagetype != 'g' && j.imagetype != 'x' && j.imagetype != 'p') {
    say(" input error - imagetype options are g - for grey images or x - for x window images.");
    say(" or p - for PNG images, grey or in the colour map of --cmap.");
    return kstop;
  }
  if (j.cmapname && j.imagetype != 'p')
    return say(" input error - --cmap is for imagetype p only."), kstop;
  if (j.ranged && !j.stats) {
    // The levels are measured between LO^p and HI^p: both must be finite
    // and apart, or every level would come out 0.
    float a = powf(j.rlo, j.power), b = powf(j.rhi, j.power);
    if (!isfinite(a) || !isfinite(b)) {
      if (j.rlo < 0.0f && j.power != truncf(j.power))
        return say(" input error - power must be a whole number when --range LO is negative."),
               kstop;
      return say(" input error - power has no finite value at --range LO or HI."), kstop;
    }
    if (!(b - a != 0.0f) || !isfinite(b - a)) {
      say(" input error - --range LO and HI give no scale at this power"
          " (HI^power - LO^power is 0 or not finite).");
      return kstop;
    }
  }
  return kgo;
}

// The cause line after an error: the name and the system's word for what
// went wrong (nothing when the system gave no word).
void saycause(word name, int err) {
  if (err) sayf(" %.*s: %s.", name.len, name.at, strerror(err));
}

// Why the input could not be opened, asked of the system again: the file
// library's open does not keep the reason (a directory, for one, is simply
// not found there).  A shared-memory name keeps the reason its open gave.
int openerror(word name, int shmerr) {
  if (name.at[0] == '|') return shmerr;
  char *path = strndup(name.at, size_t(name.len));
  int err = ENOMEM;
  struct stat st;
  if (path) {
    int fd = -1;
    if (stat(path, &st) != 0)
      err = errno;
    else if (S_ISDIR(st.st_mode))
      err = EISDIR;
    else if ((fd = open(path, O_RDONLY)) < 0)
      err = errno;
    else
      err = 0;
    if (fd >= 0) close(fd);
  }
  free(path);
  return err;
}

int readinput(job &j) {
  const word in = j.tok[0], out = j.tok[1];
  // 4 n bytes hold the samples, the x window pixels and the padded grey
  // image alike.
  j.storebytes = int64_t(j.n) * 4;
  j.store = rasalloc(j.storebytes);
  if (!j.store) {
    say(" error - not enough memory for the raster.");
    sayf(" %d x %d samples need %lld bytes.", j.width, j.length, (long long)j.storebytes);
    return kstop;
  }
  // The length argument of zopen (words of a new shared-memory file).
  const int len = 100;
  int err = 0, cerr = 0;
  zgtfun(j.iunit, err);
  errno = 0;
  if (err == 0) zopen(j.iunit, in.at, in.len, "RODATA", 6, len, err);
  int shmerr = errno;
  int cause = 0;
  bool shortfile = false;
  struct stat st;
  if (err) {
    j.iunit = 0;
    cause = openerror(in, shmerr);
  } else if (!j.stats && samefile(j.iunit, in.at, out.at, in.len, out.len)) {
    // Written over, the input would be lost before it is read.
    say(" input error - output file is the input file.");
    return kstop;
  } else {
    errno = 0;
    zrabs(j.iunit, j.store, j.n, j.lheader, err);
    // A shared-memory file is as long as its pages: only a regular file's
    // size says what it holds.
    if (!err && in.at[0] != '|' && fstat(-j.iunit, &st) == 0 && S_ISREG(st.st_mode))
      j.insize = st.st_size;
    if (err) {
      cause = errno;
      shortfile = fstat(-j.iunit, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size < j.need);
    }
    zclose(j.iunit, in.at, in.len, cerr);
    j.iunit = 0;
  }
  if (!err) return kgo;
  sayf(" Error reading file %-32.*s(pixmill).", in.len, in.at);
  if (shortfile && S_ISREG(st.st_mode))
    sayf(" %.*s holds %lld bytes; %d x %d samples after %d header words need %lld.", in.len, in.at,
         (long long)st.st_size, j.width, j.length, j.lheader, (long long)j.need);
  else if (shortfile)
    sayf(" %.*s ended short of %lld bytes, which %d x %d samples after %d header words need.",
         in.len, in.at, (long long)j.need, j.width, j.length, j.lheader);
  else
    saycause(in, cause);
  return kstop;
}

// The samples are in file order; this host reads them the other way round
// when the file's order is not its own.
bool swapped(int order) {
  if (order == knative) return false;
  return (order == kbig) == (endian_type() == 1);
}

// Mostly NaN, infinite or subnormal samples, no range at all, or samples
// that vary but nearly all (99 in 100) come out at one level: the usual marks
// of samples read in the wrong byte order, from the wrong offset, or of
// another type.  Real data in the other byte order are mostly huge, normal
// numbers, each its own: the few largest set the range, and the rest land on
// one level.  A field of one value (with or without a few spikes) lands on
// one level too, but nothing is wrong with it: what was found is said as a
// note instead.
void warnlooks(const job &j, bool scanned) {
  const char *tail =
      "; is the byte order (--byte-order), header_length or sample type (float32) wrong?";
  const int64_t numbers = j.n - j.bad;
  if (j.bad > j.n / 2)
    sayf(" warning - data look wrong: %lld of %d samples are NaN, infinite or subnormal%s",
         (long long)j.bad, j.n, tail);
  else if (scanned && j.modecount > 0 && j.modecount >= numbers)
    sayf(" note - every sample that is a number is %.9g: the image is one level.", j.mode);
  else if (scanned && !(j.scan.hi > j.scan.lo))
    sayf(" warning - data look wrong: the samples have no range (all equal, or none a number)%s",
         tail);
  else if (scanned && 100 * j.flat >= 99 * int64_t(j.n) && 2 * j.modecount >= j.flat)
    sayf(
        " note - %lld of %d pixels have level %d: %lld samples are %.9g, the others set the "
        "range %.9g to %.9g.",
        (long long)j.flat, j.n, j.level, (long long)j.modecount, j.mode, j.scan.lo, j.scan.hi);
  else if (scanned && 100 * j.flat >= 99 * int64_t(j.n))
    sayf(
        " warning - data look wrong: %lld of %d pixels have level %d, the samples ranging from "
        "%.9g to %.9g%s",
        (long long)j.flat, j.n, j.level, j.scan.lo, j.scan.hi, tail);
}

// A file longer than the header and the samples: the rest is never read,
// and the image is most likely the wrong shape (a width too small shears
// each row into the next).  When the file's samples fill whole rows of the
// length given, the width they would make is named.
void warnsize(const job &j) {
  if (j.insize <= j.need) return;
  sayf(
      " warning - %.*s holds %lld bytes, more than the %lld that %d x %d samples after %d header "
      "words need; is the width, length or header_length wrong?",
      j.tok[0].len, j.tok[0].at, (long long)j.insize, (long long)j.need, j.width, j.length,
      j.lheader);
  int64_t samples = j.insize / 4 - j.lheader;
  if (j.insize % 4 == 0 && samples % j.length == 0 && samples / j.length != j.width)
    sayf(" note - its samples after %d header words make %lld x %d.", j.lheader,
         (long long)(samples / j.length), j.length);
}

int convert(job &j) {
  bool swap = swapped(j.order);
  const bool scanned = j.stats || !j.ranged;
  if (scanned) {
    // The scan only reads: turning the samples in registers again as the
    // mapping reads them costs less than writing the whole store back.
    rscan(j.store, j.n, swap, false, j.stats, j.scan);
    j.bad = j.scan.odd;
    // Before the samples become pixels: whether one value fills the field.
    rmode(j.store, j.n, swap, j.mode, j.modecount);
  }
  if (j.stats) {
    sayf(" lo %.9g hi %.9g samples %d nan %lld infinite %lld subnormal %lld", j.scan.lo, j.scan.hi,
         j.n, (long long)j.scan.nan, (long long)j.scan.inf, (long long)j.scan.sub);
    warnsize(j);
    warnlooks(j, true);
    return kdone;
  }
  rmap m = {j.power, j.rlo, j.rhi, j.videotype == 'r', swap, j.ranged};
  if (!j.ranged) {
    m.lo = j.scan.lo;
    m.hi = j.scan.hi;
    // The levels are measured between lo^p and hi^p: without a finite value
    // for both, every level would come out 0.
    if (!isfinite(powf(m.lo, m.p)) || !isfinite(powf(m.hi, m.p))) {
      if (m.lo < 0.0f && m.p != truncf(m.p))
        say(" input error - power must be a whole number when samples are negative.");
      else
        say(" input error - power has no finite value at the smallest or largest sample.");
      sayf(" the samples range from %.9g to %.9g.", m.lo, m.hi);
      return kstop;
    }
  }
  // The PNG holds the grey image's pixels without its padding.
  int width = j.width, length = j.length;
  int64_t bad = 0;
  if (j.imagetype == 'x')
    rxwin(j.store, j.n, m, bad);
  else
    rgrey(j.store, width, length, m, bad);
  if (j.ranged) j.bad = bad;
  // A given range may well put a frame at one level; a scanned one should
  // not.  The x window image has its level in bytes 1 to 3 of each word.
  if (j.imagetype == 'x' && !j.ranged)
    rcommon(static_cast<unsigned char *>(j.store) + 1, j.width, j.length, int64_t(4) * j.width, 4,
            j.level, j.flat);
  else if (!j.ranged)
    rcommon(static_cast<unsigned char *>(j.store), j.width, j.length, width, 1, j.level, j.flat);
  if (j.imagetype != 'p') return kgo;
  unsigned char palette[768];
  if (j.cmapname) cmapfill(j.cmapname, 256, palette);
  if (!pngencode(static_cast<unsigned char *>(j.store), width, j.width, j.length,
                 j.cmapname ? palette : nullptr, j.png, j.pngsize) ||
      j.pngsize > INT32_MAX) {
    say(" error - writing imagefile.");
    saycause(j.tok[1], j.png ? EFBIG : ENOMEM);
    return kstop;
  }
  return kgo;
}

int writeout(job &j) {
  const word out = j.tok[1];
  int err = 0, err2 = 0;
  zgtfun(j.out.unit, err);
  if (err == 0) ofopen(j.out, out.at, out.len, err2);
  if (err || err2) {
    say(" error - opening imagefile.");
    saycause(out, err ? EMFILE : j.out.cause);
    return kstop;
  }
  j.outopen = true;
  int ounit = j.out.unit, werr = 0, why = 0;
  // Every write is checked, and the first failure's reason kept.
  auto check = [&](int e) {
    if (e && !werr) why = errno;
    werr |= e;
  };
  errno = 0;
  if (j.imagetype == 'x') {
    int32_t head = j.width;
    swap_bytes32(&head, 1);
    zwabs(ounit, &head, 1, 0, err);
    check(err);
    head = j.length;
    swap_bytes32(&head, 1);
    zwabs(ounit, &head, 1, 1, err);
    check(err);
    // The pixel words are already in file order (rxwin builds them so).
    zwabs(ounit, j.store, j.n, 2, err);
    check(err);
  } else if (j.imagetype == 'g') {
    int bytes = (j.width + (j.width & 1)) * (j.length + (j.length & 1));
    writeabs(ounit, j.store, bytes, 0, err);
    check(err);
  } else {
    int bytes = int(j.pngsize);
    writeabs(ounit, j.png, bytes, 0, err);
    check(err);
  }
  j.outopen = false;
  ofclose(j.out, out.at, out.len, werr == 0, err);
  if (!werr && err) why = j.out.cause;
  if (!werr && !err) return kgo;
  say(" error - writing imagefile.");
  saycause(out, why);
  return kstop;
}

// Gives back what the job holds, the last taken first; whatever was never
// taken is passed over.
void release(job &j) {
  if (j.outopen) {
    int err;
    ofclose(j.out, j.tok[1].at, j.tok[1].len, false, err);
  }
  free(j.png);
  if (j.iunit) {
    int err;
    zclose(j.iunit, j.tok[0].at, j.tok[0].len, err);
  }
  rasfree(j.store, j.storebytes);
  free(j.cmd);
  free(j.rest);
}

}  // namespace

int main(int argc, char **argv) {
  job j = {};
  j.insize = -1;
  int step = takeoptions(j, argc, argv);
  if (step == kgo) step = gettokens(j);
  if (step == kgo) step = getnumbers(j);
  if (step == kgo) step = readinput(j);
  if (step == kgo) step = convert(j);
  if (step == kgo) step = writeout(j);
  if (step == kgo) warnsize(j);
  if (step == kgo) warnlooks(j, !j.ranged);
  if (step == kstop) {
    // Arguments are joined and split at blanks: a name holding one went to
    // pieces, and whatever went wrong after that is news to the user.
    if (int k = zsplitarg())
      sayf(
          " note - the argument \"%s\" holds blanks and was split into words; names cannot hold "
          "blanks.",
          zarg(k));
  }
  release(j);
  return step == kstop ? 1 : 0;
}
