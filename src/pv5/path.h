// Vector drawing (path.cc): the adapter between a plot's points and the line
// rasterizers of lines/ (and cairo, for fills), and the one walk over a
// polyline's points that every device's lines take.  It keeps no state of the
// server's: the window and the pen come in as values with every call.
#ifndef PV5_PATH_H
#define PV5_PATH_H

#include <cairo.h>
#include <stdint.h>

#include "style.h"
#include "wintable.h"

// One open polyline (fill false) or one filled polygon of n points x[i],
// y[i] in plot coordinates, into t with pen.  Answers 0.
int32_t pathop(const draw_target &t, const line_pen &pen, bool fill, int32_t n, const float *x,
               const float *y);

// Polygons of n points x[i], y[i] in plot coordinates, one after another
// with a point that is not finite between them, filled as one cairo path
// with pen's colour: pieces that tile an area show no seams where they
// meet, as each filled on its own would (their edges' antialiasing
// compounded).
void path_fill_pieces(const draw_target &t, const line_pen &pen, int32_t n, const float *x,
                      const float *y);

// The extent of what t draws into, in its user units: sx wide and as high
// as the window's content is for that width.
void path_extent(const draw_target &t, double *w, double *h);

// One segment of a walk between two finite points a and b, and the part of
// it that lies in the walk's box.
struct path_segment {
  double len;             // from a to b
  bool shows;             // some of it lies in the box; then:
  double px, py, qx, qy;  // the part in the box
  double sa, sb;          // the distances of p and q from a
};
// Called for each segment in order, and with null where a point that is not
// finite breaks the line.
typedef void (*path_visit)(void *arg, const path_segment *s);

// The one walk over a polyline's points: plot units to t's user units (sx,
// sy), then, when m is given, to device space by m on a 1/256-unit grid; a
// point that is not finite breaks the line; each segment is clipped in
// double precision to box (in the space the points end up in).  The pixel
// device walks its dashes over what this hands it, the vector device its
// stretches.
// thin: the deviation a solid line's thinning may allow, in device pixels
// (path_thinning), or 0 to keep every point.
void path_walk(const draw_target &t, const cairo_matrix_t *m, const double box[4], double thin,
               int32_t n, const float *x, const float *y, path_visit visit, void *arg);
// The thinning allowed for a line dw device pixels wide: 0 for a dashed
// line, or when thinning is off (path_simplify).
double path_thinning(double dw, bool dashed);

// Whether solid polylines are thinned to the points that change the
// picture before they are drawn (on at start-up; pv5 --no-simplify turns it
// off, to compare).
void path_simplify(bool on);

#endif  // PV5_PATH_H
