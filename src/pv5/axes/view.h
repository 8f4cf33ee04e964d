// The user's view of one axes as plain arithmetic (view.cc): device pixels
// of a window to data units and back, and the three moves that change the
// view: zoom to a dragged box, zoom around the pointer by the wheel, pan.
// Nothing here knows a window or a server: an axes comes in as a view_geom
// and a move answers new limits, so every rule is tested on its own.
//
// Device pixels are those of the window's backing store, y down from the
// content's top-left corner.  Limits are (x0, x1, y0, y1): x0 at the frame's
// left edge, x1 at its right, y0 at its bottom, y1 at its top, so either
// axis may run backwards (x0 > x1).  A log axis is linear in log10 of the
// data, and its limits are positive.
#ifndef PV5_AXES_VIEW_H
#define PV5_AXES_VIEW_H

#include <stddef.h>

struct view_geom {
  double frame[4];  // left, top, right, bottom: device pixels
  double lim[4];    // x0, x1, y0, y1: data units
  bool xlog, ylog;
};

// What a move answers.
constexpr int kViewOk = 0;
constexpr int kViewClick = 1;     // the box is a click, not a zoom: nothing to do
constexpr int kViewRefused = -1;  // the limits would collapse or leave the range

// A dragged box narrower or lower than this (pixels, inside the frame) is a
// click.
constexpr double kViewClickPixels = 5;
// One wheel click up divides the span of both axes by this (around the
// pointer); one click down multiplies it.
constexpr double kViewWheelStep = 1.25;
// Limits a move may reach: a span of at least this fraction of the larger
// limit's magnitude (doubles keep about 16 digits; ticks need a few of
// them), no limit larger than kViewMaxMagnitude, and a log axis's limits at
// least kViewMinLog.  Past them a move is refused and the view stays.
constexpr double kViewMinRelSpan = 1e-12;
constexpr double kViewMaxMagnitude = 1e300;
constexpr double kViewMinLog = 1e-300;

// True when g can be mapped: a frame of positive size, finite limits that
// differ, positive ones on a log axis.
bool view_valid(const view_geom &g);
// True when lim lies within the bounds above for the given scales.
bool view_limits_ok(const double lim[4], bool xlog, bool ylog);

// Device point (px, py) to data (x, y), and back; false when g is not
// valid (or, to device, when a log axis gets a value that is not positive).
// Points outside the frame map by the same rule.
bool view_to_data(const view_geom &g, double px, double py, double *x, double *y);
bool view_to_device(const view_geom &g, double x, double y, double *px, double *py);

// Zoom to the box with corners (px0, py0) and (px1, py1), in any order,
// clipped to the frame: out gets the data limits of its edges, in the
// axes' own directions (a reversed axis stays reversed).
int view_zoom_box(const view_geom &g, double px0, double py0, double px1, double py1,
                  double out[4]);
// Zoom by `clicks` wheel clicks (> 0 in) around device point (px, py): the
// data point under it stays under it (in log10 on a log axis).
int view_wheel(const view_geom &g, double px, double py, int clicks, double out[4]);
// Pan by a pointer displacement (dx, dy) in device pixels: the content
// follows the pointer.
int view_pan(const view_geom &g, double dx, double dy, double out[4]);

// The readout of the data point under device point (px, py): "x=... y=...",
// each with as many digits as one pixel there tells apart.  False (and
// buf empty) when g is not valid.
bool view_readout(const view_geom &g, double px, double py, char *buf, size_t n);
// v with enough significant digits to tell it from v ± step (step > 0,
// the data per pixel), in %g style: 0.5, 123.46, 1.2346e+08.
void view_format(double v, double step, char *buf, size_t n);

#endif  // PV5_AXES_VIEW_H
