// The raster colour table and the colouring through it (lookup.cc), which
// is the table's only writer: each raster header (raster.cc) loads it.  The
// colouring itself is pure: lookup_row_in colours through whatever table it
// is handed, so a raster drawn again uses the table it came with.
#ifndef PV5_LOOKUP_H
#define PV5_LOOKUP_H

#include <stdint.h>

// A raster colour table entry: a level and its colour, four floats as on
// the wire.
struct tab {
  float v, r, g, b;
};

// Back to start-up: the table empty.
void lookup_reset();
// Loads n entries (1 to PV5_RH_MAXCOLORS) of (level, r, g, b).
void lookup_load(int32_t n, const float *entries);
// The table and its size, for tests.
const tab *lookup_table(int32_t *n);

// The colour of z through the table: the bytes 1..3 of l get r, g, b.
void lookup(float z, unsigned char *l);

// Where the bracket walk of lookup stops for z: the first k in 1 .. ntab-1
// whose level ct[k].v >= z, or ntab when none does (then both ends of the
// bracket are the last entry).  Entry 0's level is never compared.  Needs
// ntab >= 1.
int32_t lookup_bracket_linear(float z);
// The same answer by binary search; valid only when lookup_ascending().
int32_t lookup_bracket_binary(float z);
// True when ct[1 .. ntab-1].v never descend (no NaN), so the walk's stopping
// test is monotone and binary search finds the same stop.
bool lookup_ascending();

// Colours n values as lookup does, writing each pixel as a native-endian
// 0xFFRRGGBB word (opaque, the bytes lookup would put in 1..3).  Needs
// ntab >= 1.
void lookup_row(const float *z, int32_t n, uint32_t *words);
// The same through the table ct of nt entries (nt >= 1) instead of the
// loaded one; reads nothing else.
void lookup_row_in(const tab *ct, int32_t nt, const float *z, int32_t n, uint32_t *words);

#endif  // PV5_LOOKUP_H
