/* pv5axes: plots in data units, kept and laid out by pv5.
 *
 * An axes is part of a window's picture in the server: its place (a box of
 * the window, or a cell of a grid), its limits (fixed, or automatic from
 * all its data), linear or logarithmic axes, labels and title, and its
 * series in data units (double precision).  pv5 lays the axes out every
 * time it draws the window (on every addition, resize, save and zoom):
 * ticks at nice numbers, text and line widths in points at the screen's
 * dpi, panels of a grid that never overlap.  The user may zoom and pan it,
 * also after the client has ended.  The library only encodes records; it
 * computes no tick, layout or mapping.
 *
 * Two ways in: a handle (pv5c_axes_*) that remembers the window and the
 * axes' number, or the records one by one (pv5c_ax_*, further below).
 *
 * Every call answers PV5C_OK or a negative status.  Calls with a reply
 * argument give the server's word there (0, or -1 with pv5c_reason); calls
 * without one turn the server's -1 into PV5C_EARG with its reason in
 * pv5c_error(h).  A refused record changes nothing and draws nothing.
 * Non-finite data break curves; values at or below 0 on a logarithmic axis
 * are gaps.
 *
 * Gone with the client-side layout (pv5 lays out and maps, so the library
 * cannot): pv5c_axes_to_plot and pv5c_axes_from_plot (plot-unit mapping),
 * pv5c_axes_viewport (give the box to pv5c_axes_new_box), pv5c_axes_get
 * (pv5c_axes_view answers the limits shown), pv5c_axes_autoscale and
 * pv5c_axes_frame (limits and frame follow the data by themselves),
 * pv5c_axes_style and pv5c_axes_colorbar_room (sizes are in points; a
 * colour bar takes its own room), and the PV5C_MARK_* shapes (PV5C_AX_*).
 * Colours are r, g, b triples 0..1, widths and text sizes points.
 */
#ifndef PV5AXES_H
#define PV5AXES_H

#include <stddef.h>
#include <stdint.h>

#include "pv5client.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pv5c_axes pv5c_axes;

/* New axes filling window wnum (a 1 x 1 grid), in a box (fractions 0..1
   of the window's content), or in cell (row, col) of a rows x cols grid
   (row 0 at the top); *out set on success.  Limits start automatic and
   both axes linear. */
PV5C_API int pv5c_axes_new(pv5c *h, int wnum, pv5c_axes **out);
PV5C_API int pv5c_axes_new_box(pv5c *h, int wnum, double left, double bottom, double right,
                               double top, pv5c_axes **out);
PV5C_API int pv5c_axes_new_grid(pv5c *h, int wnum, int rows, int cols, int row, int col,
                                pv5c_axes **out);
/* A handle for axes number num of window wnum made otherwise (pv5c_ax_*);
   nothing is sent. */
PV5C_API int pv5c_axes_attach(pv5c *h, int wnum, int num, pv5c_axes **out);
/* Frees the handle; null is a no-op.  The axes stays in the window. */
PV5C_API void pv5c_axes_free(pv5c_axes *ax);
/* The window and the server's number of the axes (for pv5c_ax_*). */
PV5C_API int pv5c_axes_window(const pv5c_axes *ax);
PV5C_API int pv5c_axes_number(const pv5c_axes *ax);

/* Limits of one axis: lo at the left (bottom), hi at the right (top);
   lo > hi reverses the axis; a NaN limit is automatic (both NaN: the axis
   is automatic again).  Refused: an infinite limit, equal limits, limits
   at or below 0 on a logarithmic axis.
   Also takes the user's view back to the client's limits. */
PV5C_API int pv5c_axes_xlim(pv5c_axes *ax, double lo, double hi);
PV5C_API int pv5c_axes_ylim(pv5c_axes *ax, double lo, double hi);
/* Logarithmic (1) or linear (0) axes; limits already set must suit. */
PV5C_API int pv5c_axes_log(pv5c_axes *ax, int xlog, int ylog);
/* Axis labels and title, UTF-8 (null leaves one as it is, "" removes it). */
PV5C_API int pv5c_axes_labels(pv5c_axes *ax, const char *xlabel, const char *ylabel,
                              const char *title, int32_t *reply);

/* Series of n data points, *series set to its number (may be null):
   a curve (style 1..6 as for "dr": 1 solid; width in points, 0 the
   thinnest line), markers (PV5C_AX_CIRCLE ..., size in points across) or
   a filled polygon.  Long series go in pieces. */
PV5C_API int pv5c_axes_plot(pv5c_axes *ax, size_t n, const double *x, const double *y, float width,
                            int style, const float rgb[3], int32_t *series, int32_t *reply);
PV5C_API int pv5c_axes_marks(pv5c_axes *ax, size_t n, const double *x, const double *y, int marker,
                             float size, const float rgb[3], int32_t *series, int32_t *reply);
/* A scatter, as pv5c_ax_scatter: markers with the look of flags
   (PV5C_MK_*), edge, per-point sizes and values through ncolors colours
   cmap over vmin .. vmax (each null or NaN when not wanted). */
PV5C_API int pv5c_axes_scatter(pv5c_axes *ax, size_t n, const double *x, const double *y,
                               int marker, float size, const float rgb[3], int flags,
                               const float edge[3], const float *sizes, const float *values,
                               int ncolors, const float *cmap, double vmin, double vmax,
                               int32_t *series, int32_t *reply);
PV5C_API int pv5c_axes_fill(pv5c_axes *ax, size_t n, const double *x, const double *y,
                            const float rgb[3], int32_t *series, int32_t *reply);
/* Error bars at n points (x, y), a series of their own: a bar from
   y - ylo to y + yhi and one from x - xlo to x + xhi (ylo or xlo null: no
   bars on that axis; yhi or xhi null: the same as the lower, symmetric
   bars), errors 0 or more (NaN: no bar on that side), with caps capsize
   points across at the ends; dash style 1..6 (1 solid), width points,
   colour rgb.  The bars' ends move automatic limits; on a log axis a bar
   reaching to or below 0 runs to the frame.  The points themselves are
   not marked (add markers for them).  The legend's sample is a bar with
   its caps. */
PV5C_API int pv5c_axes_errorbar(pv5c_axes *ax, size_t n, const double *x, const double *y,
                                const double *ylo, const double *yhi, const double *xlo,
                                const double *xhi, float capsize, float width, int style,
                                const float rgb[3], int32_t *series, int32_t *reply);
/* A false-colour image, as pv5c_ax_image below: iw x ih samples (row 0 at
   the bottom) from data (extent[0], extent[2]) to (extent[1], extent[3]),
   ncolors (2..256) r, g, b colours (pv5c_cmap fills them from a named map)
   from vmin to vmax (NaN: the samples'), a colour bar if colorbar. */
PV5C_API int pv5c_axes_image(pv5c_axes *ax, int iw, int ih, const float *z, const double extent[4],
                             int ncolors, const float *rgb, double vmin, double vmax, int colorbar,
                             int32_t *series, int32_t *reply);
/* Contour lines (filled 0) or filled bands (filled PV5C_CONTOUR_BANDS, or
   with PV5C_CONTOUR_COLORBAR too, a colour bar of them), as pv5c_ax_contour
   below: of iw x ih samples placed as an image's, at nlevels levels
   (increasing) or, nlevels 0, about count round ones the server picks;
   ncolors (1..256) colours, one for all or a table sampled per line or
   band (pv5c_cmap fills it from a named map); lines in dash style (1..6,
   as pv5c_axes_plot's) and width points. */
PV5C_API int pv5c_axes_contour(pv5c_axes *ax, int iw, int ih, const float *z,
                               const double extent[4], int filled, int nlevels,
                               const double *levels, int count, int ncolors, const float *rgb,
                               int style, float width, int32_t *series, int32_t *reply);
/* Replaces the data of a series (its style kept): an animation's frame. */
PV5C_API int pv5c_axes_set_data(pv5c_axes *ax, int series, size_t n, const double *x,
                                const double *y, int32_t *reply);
/* The same and a flush of the axes' window, in one round trip when the
   points fit the buffer. */
PV5C_API int pv5c_axes_set_data_fl(pv5c_axes *ax, int series, size_t n, const double *x,
                                   const double *y, int32_t *reply);
/* Text anchored at data point (x, y): size points high, angle degrees,
   just 0 (left) .. 1 (right), shown while the anchor lies in the frame. */
PV5C_API int pv5c_axes_text(pv5c_axes *ax, double x, double y, float size, float angle, float just,
                            const float rgb[3], const char *text, int32_t *reply);
/* The limits the user sees now (zoomed or not): x0, x1, y0, y1. */
PV5C_API int pv5c_axes_view(pv5c_axes *ax, double lim[4], int32_t *reply);
/* Series' label, shown by the legend ("" none). */
PV5C_API int pv5c_axes_label_series(pv5c_axes *ax, int series, const char *label, int32_t *reply);
/* The legend at loc by name: "best", "upper left", "upper right", "lower
   left", "lower right", "outside right", or "off" (or null) to hide it;
   another name is refused (PV5C_EARG) with the known ones. */
PV5C_API int pv5c_axes_legend(pv5c_axes *ax, const char *loc, int32_t *reply);
/* Grid lines at the major ticks, under the data: on non-zero, off 0. */
PV5C_API int pv5c_axes_grid_lines(pv5c_axes *ax, int on, int32_t *reply);
/* A line across the frame at y (hline) or x (vline), dash style 1..6 (1
   solid), width points, colour rgb; it does not widen automatic limits. */
PV5C_API int pv5c_axes_hline(pv5c_axes *ax, double y, float width, int style, const float rgb[3],
                             int32_t *reply);
PV5C_API int pv5c_axes_vline(pv5c_axes *ax, double x, float width, int style, const float rgb[3],
                             int32_t *reply);
/* The graphic cursor ("cc") on the server's current window (make the
   axes' window current first), answered in ax's data units as pv5
   computes them (after a zoom too); NaN when the answer lies outside ax's
   frame.  opts 1: the bell.  *ch the key, as pv5c_cc answers. */
PV5C_API int pv5c_axes_cursor(pv5c_axes *ax, int opts, int timeout_ms, double *x, double *y,
                              int32_t *ch, int32_t *reply);
/* After pv5c_cc_wait (or pv5c_cc) answered 0: the axes under the answer
   (-1 for none) and the data point there in its units (NaN for none). */
PV5C_API int pv5c_cc_where(pv5c *h, int32_t *axes, double *x, double *y);

/* n colours of a named colour map ("grey", "gray", "viridis", "heat",
   "rainbow": the table pixmill colours by) as 3 n floats 0..1, red, green
   and blue of each in turn: entry i is the map at i / (n - 1).  PV5C_EARG
   for an unknown name, n outside 1..256 or a null rgb. */
PV5C_API int pv5c_cmap(const char *name, int n, float *rgb);
/* The k-th colour map name from 0; null after the last. */
PV5C_API const char *pv5c_cmap_name(int k);

/* ---- Axes kept by the server ----
 *
 * pv5c_ax_*: axes that pv5 itself keeps in window wnum's picture and lays
 * out whenever it draws (on every addition, resize, save and zoom): limits
 * from all the data unless fixed, text and lines in points at the screen's
 * dpi, panels of a grid that never overlap.  Each call sends one record (a
 * long series: several) and answers PV5C_OK or a failure of the library;
 * the server's word is in *reply (0, or -1 with pv5c_reason).  Axes and
 * series are numbered from 0 within their window and axes. */

/* Series kinds, and marker shapes (in style) of PV5C_AX_MARKERS. */
#define PV5C_AX_CURVE 0
#define PV5C_AX_MARKERS 1
#define PV5C_AX_FILL 2
#define PV5C_AX_ERRORBAR 4 /* made by pv5c_ax_errorbar */
#define PV5C_AX_CIRCLE 0
#define PV5C_AX_SQUARE 1
#define PV5C_AX_PLUS 2
#define PV5C_AX_CROSS 3
#define PV5C_AX_POINT 4 /* a circle half the size */
#define PV5C_AX_TRIANGLE_UP 5
#define PV5C_AX_TRIANGLE_DOWN 6
#define PV5C_AX_TRIANGLE_LEFT 7
#define PV5C_AX_TRIANGLE_RIGHT 8
#define PV5C_AX_DIAMOND 9
#define PV5C_AX_PENTAGON 10
#define PV5C_AX_HEXAGON 11
#define PV5C_AX_STAR 12
#define PV5C_AX_VLINE 13
#define PV5C_AX_HLINE 14
/* The filled argument of pv5c_ax_contour and pv5c_axes_contour: 0 lines,
   PV5C_CONTOUR_BANDS filled bands, with PV5C_CONTOUR_COLORBAR a colour bar
   of the bands (lines take none).  Other non-zero values without that bit
   mean bands, as they always have. */
#define PV5C_CONTOUR_BANDS 1
#define PV5C_CONTOUR_COLORBAR 2
/* The markers by their one-letter names, in the order of the numbers above
   (". o s ^ v < > d p h * + x | _" name them; pv5c_marker answers the
   number of a name, letter or word, or -1), and the names it knows. */
PV5C_API int pv5c_marker(const char *name);
#define PV5C_MARKER_NAMES                                                                       \
  "\"o\" circle, \"s\" square, \"+\" plus, \"x\" cross, \".\" point, \"^\" triangle_up, \"v\" " \
  "triangle_down, \"<\" triangle_left, \">\" triangle_right, \"d\" diamond, \"p\" pentagon, "   \
  "\"h\" hexagon, \"*\" star, \"|\" vline, \"_\" hline"
/* Bits of pv5c_ax_limits' log: log axes; time axes (values in seconds
   since 1970-01-01 00:00 UTC, ticked at round calendar steps and labelled
   as dates and times; not with log on the same axis); equal aspect (one
   data unit as long on x as on y, the frame shrunk to fit and centred in
   its room; linear axes only).  Label roles of pv5c_ax_label: the colour
   bar's label is drawn upright beside the bar of the axes' image. */
#define PV5C_AX_XLOG 1
#define PV5C_AX_YLOG 2
#define PV5C_AX_XTIME 4
#define PV5C_AX_YTIME 8
#define PV5C_AX_EQUAL 16
#define PV5C_AX_XLABEL 0
#define PV5C_AX_YLABEL 1
#define PV5C_AX_TITLE 2
#define PV5C_AX_BARLABEL 3

/* New axes in cell (row, col) of a rows x cols grid of the window, or in a
   box (fractions of the content); *axes its number. */
PV5C_API int pv5c_ax_grid(pv5c *h, int wnum, int rows, int cols, int row, int col, int32_t *axes,
                          int32_t *reply);
PV5C_API int pv5c_ax_box(pv5c *h, int wnum, double left, double bottom, double right, double top,
                         int32_t *axes, int32_t *reply);
/* Limits x0, x1, y0, y1 (NaN, or lim null: automatic) and log bits. */
PV5C_API int pv5c_ax_limits(pv5c *h, int wnum, int axes, int log, const double lim[4],
                            int32_t *reply);
/* An axis label, the title or the colour bar's label (role); "" removes it. */
PV5C_API int pv5c_ax_label(pv5c *h, int wnum, int axes, int role, const char *text, int32_t *reply);
/* A new series of n points: kind, style (dash style 0..5 of a curve, or a
   marker shape), width (points: a curve's width, a marker's size) and
   colour r, g, b (0..1); *series its number.  Sent in pieces when longer
   than the buffer holds. */
PV5C_API int pv5c_ax_series(pv5c *h, int wnum, int axes, int kind, int style, float width,
                            const float rgb[3], size_t n, const double *x, const double *y,
                            int32_t *series, int32_t *reply);
/* Markers' look beyond pv5c_ax_series, for markers series: flags
   PV5C_MK_OPEN (edges only), PV5C_MK_EDGE (edged in colour edge; else the
   edge is the face colour), PV5C_MK_COLORBAR (a colour bar of the values);
   n sizes (points, 0..100; null: the series' own) and n values (null:
   none) of the points from the first on, the values coloured through
   ncolors (2..256) colours rgb spread from vmin to vmax (NaN: the finite
   values'; a NaN value's marker is not drawn).  Sent in pieces when long;
   the window is drawn after the last, unless flags has PV5C_MK_MORE (the
   points follow, by pv5c_ax_set_data or pieces of their own). */
#define PV5C_MK_OPEN 1
#define PV5C_MK_EDGE 2
#define PV5C_MK_COLORBAR 16
#define PV5C_MK_MORE 32
PV5C_API int pv5c_ax_marks(pv5c *h, int wnum, int axes, int series, int flags, const float edge[3],
                           size_t n, const float *sizes, const float *values, int ncolors,
                           const float *rgb, double vmin, double vmax, int32_t *reply);
/* A scatter: markers of shape marker, size points and colour rgb at n
   points, with the look of pv5c_ax_marks (flags, edge, sizes, values,
   ncolors colours cmap over vmin .. vmax) given before the points, so the
   window is drawn once; *series its number.  A look the server refuses
   leaves the series made, with no points. */
PV5C_API int pv5c_ax_scatter(pv5c *h, int wnum, int axes, int marker, float size,
                             const float rgb[3], size_t n, const double *x, const double *y,
                             int flags, const float edge[3], const float *sizes,
                             const float *values, int ncolors, const float *cmap, double vmin,
                             double vmax, int32_t *series, int32_t *reply);
/* Replaces a series' data (its style kept): an animation's frame. */
PV5C_API int pv5c_ax_set_data(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                              const double *y, int32_t *reply);
/* Error bars ("ar"), as pv5c_axes_errorbar with style 0..5; *series its
   number.  Sent in pieces when longer than the buffer holds. */
PV5C_API int pv5c_ax_errorbar(pv5c *h, int wnum, int axes, size_t n, const double *x,
                              const double *y, const double *ylo, const double *yhi,
                              const double *xlo, const double *xhi, float capsize, float width,
                              int style, const float rgb[3], int32_t *series, int32_t *reply);
/* Replaces an error-bar series' points and errors (its look kept): live
   data, as pv5c_ax_set_data for other series. */
PV5C_API int pv5c_ax_errorbar_data(pv5c *h, int wnum, int axes, int series, size_t n,
                                   const double *x, const double *y, const double *ylo,
                                   const double *yhi, const double *xlo, const double *xhi,
                                   int32_t *reply);
/* pv5c_ax_set_data and then a flush of window wnum, in one round trip when
   the points fit the buffer: a whole frame of an animation. */
PV5C_API int pv5c_ax_set_data_fl(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                                 const double *y, int32_t *reply);
/* A false-colour image in axes: iw x ih samples z (row 0 at the bottom), sample (0, 0) at data
   (extent[0], extent[2]) and the last at (extent[1], extent[3]), coloured through ncolors (2..256)
   colours rgb (r, g, b triples, 0..1) spread from vmin to vmax (NaN: from the finite samples);
   colorbar non-zero adds a colour bar right of the frame; *series its number. */
PV5C_API int pv5c_ax_image(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                           const double extent[4], int ncolors, const float *rgb, double vmin,
                           double vmax, int colorbar, int32_t *series, int32_t *reply);
/* Contour lines (filled 0) or filled bands (filled PV5C_CONTOUR_BANDS, 1) of a grid in axes;
   PV5C_CONTOUR_BANDS | PV5C_CONTOUR_COLORBAR adds a colour bar right of the frame showing the
   bands' colours from the first level to the last, each band as tall as its share of that range
   (lines take no bar: the server refuses PV5C_CONTOUR_COLORBAR alone).  iw x ih samples z (row 0 at
   the bottom, NaN ones missing), placed as pv5c_ax_image's; levels: nlevels (up to 256, increasing;
   bands need 2) or, nlevels 0, about count (1..256) round ones over the samples; colours rgb:
   ncolors 1 for every line or band, or a table of 2..256 (r, g, b triples) of which line or band k
   of K takes entry round(k (ncolors - 1) / (K - 1)); style (0..5) and width (points) of the lines;
   *series its number.  Samples past the buffer go in pieces. */
PV5C_API int pv5c_ax_contour(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                             const double extent[4], int filled, int nlevels, const double *levels,
                             int count, int ncolors, const float *rgb, int style, float width,
                             int32_t *series, int32_t *reply);
/* Text at data point (x, y): size points high, angle degrees, just 0
   (left) .. 1 (right) along its width, colour r, g, b; shown while its
   anchor lies in the frame. */
PV5C_API int pv5c_ax_text(pv5c *h, int wnum, int axes, double x, double y, float size, float angle,
                          float just, const float rgb[3], const char *text, int32_t *reply);
/* The limits the user sees now (zoomed or not): x0, x1, y0, y1. */
PV5C_API int pv5c_ax_view(pv5c *h, int wnum, int axes, double lim[4], int32_t *reply);
/* Legend places of pv5c_ax_legend, and the names pv5c_legend_loc knows:
   it answers the place of a name, or -2 when it knows no such name. */
#define PV5C_LEGEND_OFF (-1)
#define PV5C_LEGEND_BEST 0
#define PV5C_LEGEND_UPPER_LEFT 1
#define PV5C_LEGEND_UPPER_RIGHT 2
#define PV5C_LEGEND_LOWER_LEFT 3
#define PV5C_LEGEND_LOWER_RIGHT 4
#define PV5C_LEGEND_OUTSIDE_RIGHT 5
#define PV5C_LEGEND_NAMES                                                                  \
  "\"best\", \"upper left\", \"upper right\", \"lower left\", \"lower right\", \"outside " \
  "right\", \"off\""
PV5C_API int pv5c_legend_loc(const char *name);
/* Series' label (the legend lists labelled series; "" none). */
PV5C_API int pv5c_ax_series_label(pv5c *h, int wnum, int axes, int series, const char *label,
                                  int32_t *reply);
/* The legend at loc (PV5C_LEGEND_*; PV5C_LEGEND_OFF hides it). */
PV5C_API int pv5c_ax_legend(pv5c *h, int wnum, int axes, int loc, int32_t *reply);
/* Grid lines at the major ticks on (non-zero) or off. */
PV5C_API int pv5c_ax_gridlines(pv5c *h, int wnum, int axes, int on, int32_t *reply);
/* A line across the frame at data value v: vertical (at x) or not (at y),
   dash style 0..5 as pv5c_ax_series numbers them, width points, colour. */
PV5C_API int pv5c_ax_line(pv5c *h, int wnum, int axes, int vertical, double v, int style,
                          float width, const float rgb[3], int32_t *reply);
/* Saves window wnum as pv5c_sv does, on a page of width x height inches:
   the figure is laid out anew for it (a PNG: inches x dpi x scale pixels). */
PV5C_API int pv5c_save_page(pv5c *h, int wnum, int scale, double width_in, double height_in,
                            const char *path, int32_t *reply);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PV5AXES_H */
