// Stroking polylines straight into a window's backing store, beside cairo:
// pathop turns plot points into device pieces (clipped, dashed, broken at
// non-finite points) and hands them to one of three rasterizers, by the
// line's device width: hairline.cc, capsule.cc, stroke.cc.
//
// Device space: x to the right, y down, one unit a pixel, pixel (i, j)
// covering [i, i+1] x [j, j+1]; the same space cairo's image surface has.
#ifndef PV5_LINES_H
#define PV5_LINES_H

#include <stdint.h>

#include <vector>

// A backing store: 32-bit pixels 0xAARRGGBB (cairo's ARGB32 or RGB24, opaque
// premultiplied), rows stride bytes apart, top row first.
struct line_target {
  unsigned char *data;
  int w, h, stride;
};

// What a stroke draws: a set of open pieces, piece k being the points
// start[k] .. start[k+1]-1 of xy (x, y pairs, device units).  Pieces come
// from one polyline: a dash, or a run between clips and breaks.
struct line_pieces {
  std::vector<double> xy;
  std::vector<int32_t> start;  // one past the last piece's end at the back
};

// Antialiased lines of device width at most one pixel: each segment of each
// piece gets, per pixel column (or row, for steep segments), ink equal to its
// length there times ink (the device width), split between the two nearest
// pixels.  rgb is 0xRRGGBB.
void hairline_pieces(const line_target &t, uint32_t rgb, double ink, const line_pieces &p);

// Lines a few pixels wide: each piece with round joins and butt caps, the
// union of a set's strokes covered once, each pixel by its centre's distance
// to the stroke's edge.
void capsule_pieces(const line_target &t, uint32_t rgb, double width, const line_pieces &p);

// Wide lines: each piece stroked with round joins and butt caps, the union
// of a set's strokes covered once (non-zero), antialiased by exact area.
void stroke_pieces(const line_target &t, uint32_t rgb, double width, const line_pieces &p);

#endif  // PV5_LINES_H
