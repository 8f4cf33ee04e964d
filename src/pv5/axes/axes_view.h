// What the user's moves (explore.cc) need of a window's axes: find the axes
// under a point, read its frame and view, set a new view, go back to the
// client's.  The axes module (axes.cc) implements these.  Axes are numbered
// from 0 in each window.
#ifndef PV5_AXES_AXES_VIEW_H
#define PV5_AXES_AXES_VIEW_H

#include <stdint.h>

// The axes of window wix whose frame holds device point (px, py) (pixels of the backing store,
// y down from the content's top-left), or -1.
int axes_at(int32_t wix, double px, double py);
// Axes a of window wix: its frame in device pixels (left, top, right, bottom), its view limits
// (x0, x1, y0, y1) and its log flags; false when there is no such axes.
bool axes_geometry(int32_t wix, int a, double frame[4], double lim[4], bool *xlog, bool *ylog);
// Sets the user's view of axes a (redrawn and presented by the callee); home goes back to
// the client's limits.
void axes_set_view(int32_t wix, int a, const double lim[4]);
void axes_home(int32_t wix, int a);

#endif  // PV5_AXES_AXES_VIEW_H
