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

/// Writes count bytes of array to the descriptor unit at byte offset, cut
/// like zwabs.  err 0, or 115 (with zrwerr) on failure.
void writeabs(const int &unit, const void *array, const int &count, const int &offset, int &err);

/// Encodes width x length grey pixels, rows stride bytes apart, as an 8-bit
/// grey PNG in memory: out (released with free) holds size bytes.  false
/// when the encoder or the memory fails (out is then nullptr).
bool pngencode(const unsigned char *pix, const int &stride, const int &width, const int &length,
               unsigned char *&out, int64_t &size);

// ------------------------------------------------------------ output file
/// The output while it is written: unit is a descriptor unit, on a temporary
/// file beside target (direct false) or on the output itself (direct true:
/// FIFOs, devices, shared-memory files).
struct pixout {
  int unit;
  bool direct;
  char target[4096];
  char temp[1025];
};

/// Creates the output named by name (a 32-character token): a temporary
/// beside a regular file (with the file's permissions, or those a new file
/// would get), the file itself otherwise.  o.unit comes in from zgtfun.  err 0,
/// or zeopen with nothing left behind.
void ofopen(pixout &o, const char *name, const int &nlen, int &err);
/// Closes the output.  For a temporary: renamed over the target when ok (all
/// writes succeeded) and the close succeeded, removed otherwise.  err 0, or
/// zewrite when anything failed (the target is then as it was).
void ofclose(pixout &o, const char *name, const int &nlen, const bool &ok, int &err);
/// True when the output name is the open input file itself: the same device
/// and inode, whatever links lead there (or the same shared-memory name).
bool samefile(const int &iunit, const char *iname, const char *oname, const int &nlen);

// ------------------------------------------------------------ conversion
/// Storage for the raster: bytes long, marked for huge pages when large.
/// nullptr when the memory cannot be had.
void *rasalloc(const int64_t &bytes);
void rasfree(void *store, const int64_t &bytes);

/// Brings the n words into host order (swap_bytes32) and scans them for
/// their range in the same pass: lo starts at 1.0e30 and hi at 0.0, a sample
/// above hi becomes hi, one below lo becomes lo; NaNs change neither.
void rswaprange(void *data, const int &n, float &lo, float &hi);

/// Normalises the n samples with power p between lo and hi and replaces them,
/// in place, by the x window image's pixel words (0, B, B, B: file order).
void rxwin(void *data, const int &n, const float &p, const float &lo, const float &hi,
           const bool &reverse);

/// Normalises the width x length samples and replaces them, in place, by the
/// grey image: rows padded to an even width, a pad row for an odd length (pad
/// byte 0, or 255 in reversed video).  width and length become the padded
/// dimensions.  The store must hold max(4 n, W' L') bytes (4 n always does).
void rgrey(void *data, int &width, int &length, const float &p, const float &lo, const float &hi,
           const bool &reverse);

#endif
