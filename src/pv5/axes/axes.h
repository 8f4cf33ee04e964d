// Axes that pv5 keeps: plots in data units in a window's figure, laid out
// anew each time they are drawn (on add, resize, save and zoom).  Each axes
// is one operation of its window's display list, which owns it; this
// module is the only writer of what an axes holds.  Sizes of text, ticks
// and lines are in points at the screen's resolution (axes_configure), so
// text keeps its size whatever the window's size.
//
// Calls go downward: to the figure (recording, budget, redraw, text
// measure, the devices) and the window table.
#ifndef PV5_AXES_H
#define PV5_AXES_H

#include <stddef.h>
#include <stdint.h>

#include "axes_view.h"
#include "figure/figure.h"

// Dots per inch of the screen (--dpi; 96 when unknown); the default.
constexpr double kAxesDefaultDpi = 96;
void axes_configure(double dpi);
double axes_dpi();

// The records, each decoded and bounds-checked by the dispatcher.  Each
// answers 0, or -1 with a "pv5:" line naming what was wrong; a refusal
// changes nothing.
// A new axes in window wix in cell (row, col) of a rows x cols grid, or
// (rows 0) in box l, b, r, t (fractions of the content); *num its number.
int32_t axes_new(int32_t wix, int32_t rows, int32_t cols, int32_t row, int32_t col,
                 const double box[4], int32_t *num);
// Limits x0, x1, y0, y1 (NaN: automatic) and log bits (PV5_AX_XLOG, _YLOG).
int32_t axes_set_limits(int32_t wix, int32_t a, int32_t log, const double lim[4]);
// Label role (PV5_AX_XLABEL, _YLABEL, _TITLE) of len bytes at s.
int32_t axes_set_label(int32_t wix, int32_t a, int32_t role, const char *s, size_t len);
// A new series; xy holds n x doubles then n y doubles, unaligned.
int32_t axes_add_series(int32_t wix, int32_t a, int32_t kind, int32_t style, float width,
                        const float rgb[3], int32_t n, const unsigned char *xy, int32_t *num);
// More data for series s (appended), or its data replaced; more: further
// pieces follow, and the window is drawn after the last of them.
int32_t axes_series_data(int32_t wix, int32_t a, int32_t s, bool replace, bool more, int32_t n,
                         const unsigned char *xy);
// Error bars ("ar"): series sn -1 makes a new error-bar series (*num its
// number) of the look given; otherwise the n points are appended to
// error-bar series sn (has as its own), or replace its points (replace),
// and *num is sn.  data holds n x, n y, then n lower and n upper errors of
// y (has PV5_AR_Y) and of x (PV5_AR_X), unaligned doubles, each error 0 or
// more or NaN.  more: further pieces follow, and the window is drawn after
// the last of them.
int32_t axes_error_bars(int32_t wix, int32_t a, int32_t sn, bool replace, bool more, int32_t has,
                        float capsize, float width, const float rgb[3], int32_t style, int32_t n,
                        const unsigned char *data, int32_t *num);
// A new image series: iw x ih samples (2 and up each), sample (0, 0) at
// data (extent[0], extent[2]) and the last at (extent[1], extent[3]);
// ncolors colours rgb (r, g, b triples) spread over vmin .. vmax (NaN: from
// the finite samples); a colour bar when colorbar.  The first n samples
// are at z (unaligned floats); the rest follow through axes_image_data.
int32_t axes_add_image(int32_t wix, int32_t a, int32_t iw, int32_t ih, const double extent[4],
                       int32_t ncolors, const unsigned char *rgb, double vmin, double vmax,
                       bool colorbar, int32_t n, const unsigned char *z, int32_t *num);
// n samples of image (or contour) series s written from sample offset on
// (at most the number written so far).
int32_t axes_image_data(int32_t wix, int32_t a, int32_t s, int32_t offset, int32_t n,
                        const unsigned char *z);
// A new contour series ("ac"): lines (filled 0) or bands (PV5_AC_BANDS,
// with PV5_AC_COLORBAR a colour bar of them) of an iw x ih grid placed as
// an image's samples are; nlevels levels (increasing), or
// none and about count round ones over the samples; ncolors colours rgb (r,
// g, b triples), one for all or a table sampled per line or band; lines in
// dash style and width points.  The first n samples (unaligned floats) are
// at z; the rest follow through axes_image_data.
int32_t axes_add_contour(int32_t wix, int32_t a, int32_t iw, int32_t ih, const double extent[4],
                         int32_t filled, int32_t nlevels, const double *levels, int32_t count,
                         int32_t ncolors, const unsigned char *rgb, int32_t style, float width,
                         int32_t n, const unsigned char *z, int32_t *num);

// The look of markers series s beyond "as" ("am", flags PV5_AM_*): open
// shapes, the edge colour edge, and from point offset on n sizes (points)
// and n values (unaligned floats, each array when its flag is set, the
// arrays then ending at offset + n) coloured through ncolors colours rgb
// over vmin .. vmax (NaN: the values'); a colour bar for them; with
// PV5_AM_MORE the window is drawn after a later record.
int32_t axes_set_marks(int32_t wix, int32_t a, int32_t s, int32_t flags, const float edge[3],
                       int32_t ncolors, const unsigned char *rgb, double vmin, double vmax,
                       int32_t offset, int32_t n, const unsigned char *sizes,
                       const unsigned char *values);
// Text of len bytes at s, at data point (x, y): size points, angle
// degrees, just 0..1, colour rgb.
int32_t axes_add_text(int32_t wix, int32_t a, double x, double y, float size, float angle,
                      float just, const float rgb[3], const char *s, size_t len);
// A guide ("ag", what PV5_AG_*): a series' label (arg the series, text s
// of len bytes), the legend's place, grid lines on or off, or a line across
// the frame at value (style arg, width points, colour rgb).
int32_t axes_set_guide(int32_t wix, int32_t a, int32_t what, int32_t arg, float width,
                       const float rgb[3], double value, const char *s, size_t len);
// The view limits of axes a now.
int32_t axes_query(int32_t wix, int32_t a, double lim[4]);

// The cursor in data units: the axes whose frame holds window pixel (px,
// py) (y down from the content's top-left) and the data point there;
// false when no axes holds it.
bool axes_data_point(int32_t wix, double px, double py, int32_t *a, double *x, double *y);

// The user's view, for the exploring controller (explore.cc): axes_at,
// axes_geometry, axes_set_view and axes_home, declared in axes_view.h.

// For tests: the extents of axes a's texts as laid out for window wix now
// (l, t, r, b, window pixels), at most max of them; answers how many, or -1
// when there is no such axes.  frame gets the frame's edges.
int axes_text_boxes(int32_t wix, int a, double (*boxes)[4], int max, double frame[4]);

// For the figure: draws axes a onto the canvas, laid out for it; frees
// one the list lets go of.
void axes_draw(const fig_canvas &c, const ax_axes &a);
// For the figure's redraw of live data: the box of device pixels (x0, y0,
// x1, y1) that axes a's data layer (its series, and the frame and ticks
// over them) covers, false when the colour bar comes into it; axes a drawn
// within that box alone.  What axes a may draw at all, in device pixels:
// its cell and its data's reach.
void axes_draw_data(const fig_canvas &c, const ax_axes &a, const int box[4]);
bool axes_data_box(const fig_canvas &c, const ax_axes &a, int box[4]);
void axes_reach(const fig_canvas &c, const ax_axes &a, int box[4]);
void axes_free(ax_axes *a);

#endif  // PV5_AXES_H
