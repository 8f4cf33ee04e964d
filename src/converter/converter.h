// pixmill's command-line tokens, its grey-image writer and the steps of the
// conversion.  Arguments by reference; texts as characters plus a length.
#ifndef PIXMILL_CONVERTER_H
#define PIXMILL_CONVERTER_H

#include <stdint.h>

/// Token field width and the command string's length.
enum { ptoklen = 32, pcmdlen = 200 };

/// Hands the process's arguments to zgimsg (main calls it first; tests may
/// call it with arguments of their own).  argv[0] is the program name.
void zargs(const int &argc, char **argv);

/// Fills text with the arguments joined by one blank, blank-padded.  When
/// they reach position len - 2 or beyond, writes " warning:  command string
/// too long." to standard output and stops there.
void zgimsg(char *text, const int &len);

/// Splits the command string into blank-delimited words: count is the number
/// of words; the first maxtok of them are stored, each cut or blank-padded
/// to 32 characters, with its full length.
void parser(char (*tokens)[ptoklen], int *lengths, int &count, const int &maxtok);

/// The length of a command string that holds all the arguments with room
/// to spare: zgimsg fills it without the warning.
int zcmdlen();
/// Splits len characters of text at blanks and NULs as parser does: count
/// is the number of words, and the first maxtok of them get their start (an
/// offset into text) and length.  A word still open at the end of the text
/// is neither stored nor counted.
void words(const char *text, const int &len, int *starts, int *lengths, int &count,
           const int &maxtok);
/// The number (from 1) of the first argument that holds a blank between two
/// other characters, and so became several words; 0 when none does.
int zsplitarg();
/// Argument k (from 1) as the process got it; "" when there is none.
const char *zarg(const int &k);

/// Writes count bytes of array to the descriptor unit at byte offset, cut
/// like zwabs.  err 0, or 115 (with zrwerr) on failure.
void writeabs(const int &unit, const void *array, const int &count, const int &offset, int &err);

/// Encodes width x length pixel bytes, rows stride bytes apart, as an 8-bit
/// PNG in memory: grey when palette is nullptr, otherwise indexed with the
/// 256 colours of palette (768 bytes, red, green, blue of each index in
/// turn).  out (released with free) holds size bytes.  false when the
/// encoder or the memory fails (out is then nullptr).
bool pngencode(const unsigned char *pix, const int &stride, const int &width, const int &length,
               const unsigned char *palette, unsigned char *&out, int64_t &size);

// ------------------------------------------------------------ output file
/// The output while it is written: unit is a descriptor unit, on a temporary
/// file beside target (direct false) or on the output itself (direct true:
/// FIFOs, devices, shared-memory files).  cause is the errno value of the
/// step that failed, 0 when it was none of the system's.
struct pixout {
  int unit;
  bool direct;
  int cause;
  char target[4096];
  char temp[4096];
};

/// Creates the output named by the nlen characters of name: a temporary
/// beside a regular file (with the file's permissions, or those a new file
/// would get), the file itself otherwise.  o.unit comes in from zgtfun.  err
/// 0, or zeopen with nothing left behind and o.cause set.
void ofopen(pixout &o, const char *name, const int &nlen, int &err);
/// Closes the output.  For a temporary: renamed over the target when ok (all
/// writes succeeded) and the close succeeded, removed otherwise.  err 0, or
/// zewrite when anything failed (the target is then as it was; o.cause says
/// why when the close or the rename failed).
void ofclose(pixout &o, const char *name, const int &nlen, const bool &ok, int &err);
/// True when the output name is the open input file itself: the same device
/// and inode, whatever links lead there (or the same shared-memory name).
bool samefile(const int &iunit, const char *iname, const char *oname, const int &inlen,
              const int &onlen);

// ------------------------------------------------------------ conversion
/// Storage for the raster: bytes long, marked for huge pages when large.
/// nullptr when the memory cannot be had.
void *rasalloc(const int64_t &bytes);
void rasfree(void *store, const int64_t &bytes);

/// The scan of the samples: the range as the conversion takes it (lo starts
/// at 1.0e30 and hi at 0.0, a sample above hi becomes hi, one below lo
/// becomes lo; NaNs change neither), the count of odd samples (NaN,
/// infinite or subnormal), and, when asked for, the counts of each class.
struct rstats {
  float lo, hi;
  int64_t odd, nan, inf, sub;
};

/// How samples become pixels: the power law with power p between lo and hi,
/// reversed video, samples read in file order and brought into host order
/// on the way (swap), and samples outside lo..hi taken as lo or hi (clamp).
struct rmap {
  float p, lo, hi;
  bool reverse, swap, clamp;
};

/// Scans the n samples of data.  swap: they are in the other byte order and
/// are read as brought into host order; inplace: they are left so in the
/// store (otherwise the store is not written).  classes: the counts of NaN,
/// infinite and subnormal samples are taken (0 otherwise).
void rscan(void *data, const int &n, const bool &swap, const bool &inplace, const bool &classes,
           rstats &s);

/// Normalises the n samples and replaces them, in place, by the x window
/// image's pixel words (0, B, B, B: file order).  With m.clamp (no scan was
/// made), bad counts the NaN, infinite and subnormal samples seen;
/// otherwise it is 0.
void rxwin(void *data, const int &n, const rmap &m, int64_t &bad);

/// Normalises the width x length samples and replaces them, in place, by the
/// grey image: rows padded to an even width, a pad row for an odd length (pad
/// byte 0, or 255 in reversed video).  width and length become the padded
/// dimensions.  The store must hold max(4 n, W' L') bytes (4 n always does).
/// bad as for rxwin.
void rgrey(void *data, int &width, int &length, const rmap &m, int64_t &bad);

/// The level nearly all pixels share, if one does: level is the commonest
/// among an even sample of up to 4096 of the width x length pixels (pixel r,
/// c at byte r stride + c step of pix) and count how many of all the pixels
/// have it.  When fewer than nine in ten of the sample have it, the pixels
/// are far from one level and are not counted: count is then 0.
void rcommon(const unsigned char *pix, const int &width, const int &length, const int64_t &stride,
             const int &step, int &level, int64_t &count);

/// The value nearly all samples that are numbers share, if one does: value
/// is the commonest among an even sample of up to 4096 of the n samples of
/// data (read in the other byte order when swap; zeros of either sign are one
/// value; NaNs and infinities left out), and count how many of all n samples
/// equal it.  When fewer than 98 in 100 of the numbers sampled are it, the
/// samples are not counted: count is then 0.
void rmode(const void *data, const int &n, const bool &swap, float &value, int64_t &count);

#endif
