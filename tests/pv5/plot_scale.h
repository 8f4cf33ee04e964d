// The window table's scale factors sx and sy (plot coordinates to user
// units), asked of window.cc, for the tests that work positions out.
#ifndef PV5_TESTS_PLOT_SCALE_H
#define PV5_TESTS_PLOT_SCALE_H

#include "window.h"

inline float plot_sx() {
  float x, y;
  window_plot_scale(&x, &y);
  return x;
}

inline float plot_sy() {
  float x, y;
  window_plot_scale(&x, &y);
  return y;
}

#endif  // PV5_TESTS_PLOT_SCALE_H
