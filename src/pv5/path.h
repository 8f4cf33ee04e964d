// Vector drawing (path.cc): the adapter between a plot's points and the line
// rasterizers of lines/ (and cairo, for fills).  It keeps no state of the
// server's: the window and the pen come in as values with every call.
#ifndef PV5_PATH_H
#define PV5_PATH_H

#include <stdint.h>

#include "style.h"
#include "window.h"

// One open polyline (fill false) or one filled polygon of n points x[i],
// y[i] in plot coordinates, into t with pen.  Answers 0.
int32_t pathop(const draw_target &t, const line_pen &pen, bool fill, int32_t n, const float *x,
               const float *y);

// Whether solid polylines are thinned to the points that change the
// picture before they are drawn (on at start-up; pv5 --no-simplify turns it
// off, to compare).
void path_simplify(bool on);

#endif  // PV5_PATH_H
