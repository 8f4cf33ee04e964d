// Named colour maps: evenly spaced anchor colours each (a few, or a
// published list of 256), read between the anchors by straight lines.  One
// table for every program that colours by name (pixmill's PNG palettes, and
// the client side that names maps).
#ifndef PV5_CMAP_H
#define PV5_CMAP_H

/// Fills rgb (3 n bytes, red, green and blue of each entry in turn) with n
/// colours of the named map: entry i is the map at i / (n - 1) (entry 0 the
/// first anchor when n is 1), each component rounded to the nearest of 0 to
/// 255.  A name ending in "_r" is that map reversed (entry i is entry
/// n - 1 - i of the map).  false, rgb untouched, for an unknown name or n
/// below 1.
bool cmapfill(const char *name, int n, unsigned char *rgb);

/// The k-th name known to cmapfill, from 0 on (aliases included: "gray"
/// for "grey"; the "_r" forms are not listed); nullptr after the last.
const char *cmapname(int k);

#endif
