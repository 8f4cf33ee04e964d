// The axes as the user's moves see them, where windows have no axes: no
// point is over one, so explore.cc takes no event.  The axes module takes
// this file's place.
#include "axes_view.h"

int axes_at(int32_t, double, double) { return -1; }

bool axes_geometry(int32_t, int, double *, double *, bool *, bool *) { return false; }

void axes_set_view(int32_t, int, const double *) {}

void axes_home(int32_t, int) {}
