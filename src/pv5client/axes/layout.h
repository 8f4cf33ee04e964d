// The axes' layout, pure: the types a frame is described and laid out in,
// the mapping and clipping from data units to plot units (axes_map.cc),
// ticks and their labels (axes_ticks.cc), and the layout of the frame
// (axes_layout.cc), which measures text through a function so the tests
// can hand it a fake.  Nothing here talks to a server or knows the handle.
#ifndef PV5AXES_LAYOUT_H
#define PV5AXES_LAYOUT_H

#include <stddef.h>

#include <string>
#include <vector>

#include "ticks.h"

// Measures text as "tm" would: width, height (ascent + descent) and
// descent, in plot units, for text of the given height.  Answers PV5C_OK (0)
// or a failure, which the layout hands back.
struct axes_measure {
  int (*fn)(void *ctx, float height, const char *text, float *w, float *h, float *descent);
  void *ctx;
};

// One axis: data limits (NaN while unset) and its place along the window.
struct axes_axis {
  double lo, hi;
  bool log;
};

// What the layout needs to know.
struct axes_setup {
  axes_axis ax[2];       // x, y
  double ratio;          // the window's height / width: the plot's top edge
  double vp[4];          // the viewport asked for, fractions (l, b, r, t); l >= r: default
  float th;              // text height in plot units
  bool colorbar;         // leave room for a colour bar on the right
  std::string label[3];  // x label, y label, title
};

struct axes_tick {
  double v;    // value
  double pos;  // where along the axis, plot units
  bool major;
  std::string text;  // label of a major tick ("" for minor ones)
};

// What a text of a layout is: a tick's label, or one of the three labels
// (numbered as axes_setup's label[]), so the labels drawn after the frame
// are found by what they are, whatever they say.
enum axes_role { AXES_TICK_LABEL = -1, AXES_XLABEL = 0, AXES_YLABEL = 1, AXES_TITLE = 2 };

// A text to draw, as "tx" takes it, with its extent (for the overlap checks).
struct axes_text {
  double x, y;
  float angle, just;
  std::string text;
  double box[4];  // l, b, r, t in plot units
  axes_role role;
};

struct axes_layout {
  double vp[4];  // plot units: l, b, r, t
  std::vector<axes_tick> ticks[2];
  std::vector<axes_text> texts;  // tick labels, axis labels, title
  std::vector<double> segs;      // box and ticks: x0 y0 x1 y1 per segment
};

// The data-to-plot map of one axis: plot = a + b * (log ? log10(v) : v).
struct axes_map1 {
  double a, b;
  bool log;
};
// ---- mapping (axes_map.cc) ----

// Fills the maps from the limits and the viewport (plot units).
void axes_maps(const axes_axis ax[2], const double vp[4], axes_map1 m[2]);
inline double axes_fwd(const axes_map1 &m, double v) {
  if (m.log) v = v > 0 ? __builtin_log10(v) : __builtin_nan("");
  return m.a + m.b * v;
}
double axes_inv(const axes_map1 &m, double p);

// Maps n points and clips the polyline to the box (l, b, r, t), appending
// to ox, oy the plot coordinates of what is inside; where the line leaves
// the box or meets a point that cannot be mapped, a NaN point breaks it.
// *pen says whether the last point appended continues the line (carried
// from one call to the next when a long line is done in blocks).
void axes_clip_line(const axes_map1 m[2], const double box[4], const double *x, const double *y,
                    size_t n, std::vector<float> *ox, std::vector<float> *oy, bool *pen);
// Clips the polygon (plot units, finite) to the box, Sutherland-Hodgman.
void axes_clip_poly(const double box[4], std::vector<double> *px, std::vector<double> *py);

// ---- ticks (src/ticks: ax_tick_label, ax_linear_ticks, ax_log_ticks) ----

// Widens [lo, hi] for autoscaling: a margin, then out to the next ticks;
// one value gets a range around it.  log: out to whole decades.
inline void axes_nice_limits(double *lo, double *hi, bool log) {
  if (log)
    ax_decade_limits(lo, hi);
  else
    ax_nice_limits(lo, hi, false);
}

// ---- layout (axes_layout.cc) ----

// Lays out the frame of s (limits set) with text measured by m.  PV5C_OK,
// or the measure's failure.
int axes_lay_out(const axes_setup &s, const axes_measure &m, axes_layout *out);
// Where the colour bar goes: its box, plot units, right of the viewport.
void axes_colorbar_box(const axes_layout &lay, float th, double box[4]);
// Ticks and labels of a colour bar from lo to hi along the right of box.
int axes_lay_out_bar(const double box[4], double lo, double hi, float th, const axes_measure &m,
                     axes_layout *out);

#endif
