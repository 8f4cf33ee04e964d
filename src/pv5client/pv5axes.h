/* pv5axes: plots in data coordinates on top of pv5client.
 *
 * An axes is a rectangle of one window (the viewport) mapped to data
 * limits, linear or logarithmic on each axis, framed by a box with ticks at
 * nice numbers (1, 2 or 5 x 10^k), numeric labels, axis labels and a title.
 * Curves, fills, markers, images and text are then given in data units: the
 * library maps them to plot coordinates and clips them to the viewport
 * before sending the ordinary records ("dr", "fi", "rh"/"rd", "tx"), so
 * the figure scales with the window, survives a resize and saves like any
 * other drawing.  The cursor answers in data units too.
 *
 * The axes draws into the server's current window: keep its window current
 * (pv5c_cr of a shown window, or pv5c_er) while drawing.  Colours are
 * indices into the line colour table (pv5c_st), as for "dr".
 *
 * Every call answers PV5C_OK or a negative status; on PV5C_EARG the reason
 * in pv5c_error(h) names the argument ("xlim: limits are equal (2 and 2)").
 * A call refused for its arguments has drawn nothing.  Non-finite data
 * break curves; values at or below 0 on a logarithmic axis are left out,
 * as gaps.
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

/* Markers of pv5c_axes_marks; add PV5C_MARK_FILLED for filled circles and
   squares (a dot is always filled, a plus or cross never). */
#define PV5C_MARK_DOT 0
#define PV5C_MARK_PLUS 1
#define PV5C_MARK_CROSS 2
#define PV5C_MARK_CIRCLE 3
#define PV5C_MARK_SQUARE 4
#define PV5C_MARK_FILLED 16

/* A new axes on window wnum of h's server, *out set on success.  Asks the
   server for the display width and the window's aspect ("gd", "gr"), so
   the window must exist.  Limits start unset (see pv5c_axes_autoscale),
   both axes linear, the viewport by default (room for the labels), frame
   colour 0, text 0.022 plot units high. */
PV5C_API int pv5c_axes_new(pv5c *h, int wnum, pv5c_axes **out);
/* Frees ax; null is a no-op.  What it drew stays. */
PV5C_API void pv5c_axes_free(pv5c_axes *ax);

/* Data limits of one axis: lo at the left (bottom), hi at the right (top);
   lo > hi reverses the axis.  Refused: non-finite or equal limits, and
   limits at or below 0 on a logarithmic axis. */
PV5C_API int pv5c_axes_xlim(pv5c_axes *ax, double lo, double hi);
PV5C_API int pv5c_axes_ylim(pv5c_axes *ax, double lo, double hi);
/* Logarithmic (1) or linear (0) axes; limits already set must suit. */
PV5C_API int pv5c_axes_log(pv5c_axes *ax, int xlog, int ylog);
/* Sets the limits still unset from n data points: their range with a
   small margin, widened to the next major ticks; data all of one value
   get a range around it.  Refused: no finite point (no positive one on a
   logarithmic axis).  x may be null: then the x values are 0 .. n-1. */
PV5C_API int pv5c_axes_autoscale(pv5c_axes *ax, size_t n, const double *x, const double *y);
/* The viewport as fractions of the window's width (left, right) and
   height (bottom, top); left >= right (or bottom >= top) goes back to the
   default, which leaves room for the labels and the title. */
PV5C_API int pv5c_axes_viewport(pv5c_axes *ax, float left, float bottom, float right, float top);
/* Axis labels and title, UTF-8 (null leaves one as it is, "" removes it).
   Before the frame is drawn they take their room in the default
   viewport; after, they are drawn at once in the room the frame left
   (a box of the viewport's, or the default's room for the labels it
   knew of): one that would fall off the window is refused (PV5C_EARG,
   naming xlabel, ylabel or title) and nothing is drawn. */
PV5C_API int pv5c_axes_labels(pv5c_axes *ax, const char *xlabel, const char *ylabel,
                              const char *title, int32_t *reply);
/* Colour index of box, ticks and texts, and the height of the texts in
   plot units (0 keeps it). */
PV5C_API int pv5c_axes_style(pv5c_axes *ax, int color, float textheight);
/* Leaves room on the right of the default viewport for a colour bar. */
PV5C_API int pv5c_axes_colorbar_room(pv5c_axes *ax, int on);
/* Lays out and draws the box, major and minor ticks, tick labels, axis
   labels and title.  Tick labels are the shortest text that reads back as
   the tick's value ("0.5", "-2", "1e-06"); a logarithmic axis is labelled
   at its decades.  Ticks are thinned until no two labels touch.  Limits
   still unset are refused. */
PV5C_API int pv5c_axes_frame(pv5c_axes *ax, int32_t *reply);

/* One polyline of n data points, clipped to the viewport. */
PV5C_API int pv5c_axes_plot(pv5c_axes *ax, size_t n, const double *x, const double *y, int width,
                            int style, int color, int32_t *reply);
/* One filled polygon of n data points, clipped to the viewport; points
   that cannot be mapped (non-finite, or at or below 0 on a logarithmic
   axis) are left out. */
PV5C_API int pv5c_axes_fill(pv5c_axes *ax, size_t n, const double *x, const double *y, int color,
                            int32_t *reply);
/* A marker at each of n data points (PV5C_MARK_*), size user units across,
   outlines width user units wide; markers are clipped to the viewport. */
PV5C_API int pv5c_axes_marks(pv5c_axes *ax, size_t n, const double *x, const double *y, int marker,
                             float size, int width, int color, int32_t *reply);
/* A false-colour image: iw x ih samples, row 0 at the bottom, sample (0, 0)
   at data (extent[0], extent[2]) and the last at (extent[1], extent[3]),
   coloured through ncolors colours (rgb: ncolors (r, g, b) triples, 0..1,
   2..256 of them) spread evenly from vmin to vmax; NaN vmin or vmax comes
   from the finite samples.  Samples beyond vmin..vmax take the end
   colours; NaN samples take the lowest (vmin's) colour.  On a logarithmic axis the samples are
   taken as evenly spaced in the logarithm.  colorbar: also a colour bar right of the viewport with
   its own ticks and labels. */
PV5C_API int pv5c_axes_image(pv5c_axes *ax, int iw, int ih, const float *z, const double extent[4],
                             int ncolors, const float *rgb, double vmin, double vmax, int colorbar,
                             int32_t *reply);
/* Text anchored at data point (x, y), as pv5c_tx draws it (angle in
   degrees, height in plot units, just 0 left .. 1 right). */
PV5C_API int pv5c_axes_text(pv5c_axes *ax, double x, double y, float angle, float height,
                            float just, int color, const char *text, int32_t *reply);
/* The graphic cursor ("cc") with its anchor and its answer in data units:
   the inverse of the mapping, logarithmic axes included. */
PV5C_API int pv5c_axes_cursor(pv5c_axes *ax, int opts, double ax_x, double ax_y, int timeout_ms,
                              double *x, double *y, int32_t *ch, int32_t *reply);

/* Data point to plot coordinates and back; PV5C_EARG when the point cannot
   be mapped (unset limits, non-finite, or not positive on a log axis). */
PV5C_API int pv5c_axes_to_plot(const pv5c_axes *ax, double x, double y, double *px, double *py);
PV5C_API int pv5c_axes_from_plot(const pv5c_axes *ax, double px, double py, double *x, double *y);
/* What the axes holds now: lim (xlo, xhi, ylo, yhi; NaN while unset) and
   the viewport in plot coordinates (left, bottom, right, top), laid out
   as pv5c_axes_frame would lay it out.  Either may be null. */
PV5C_API int pv5c_axes_get(pv5c_axes *ax, double lim[4], double viewport[4]);

/* n colours of a named colour map ("grey", "gray", "viridis", "heat",
   "rainbow": the table pixmill colours by) as 3 n floats 0..1, red, green
   and blue of each in turn, for pv5c_axes_image: entry i is the map at
   i / (n - 1).  PV5C_EARG for an unknown name, n outside 1..256 or a null
   rgb. */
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
#define PV5C_AX_CIRCLE 0
#define PV5C_AX_SQUARE 1
#define PV5C_AX_PLUS 2
#define PV5C_AX_CROSS 3
/* Log bits of pv5c_ax_limits; label roles of pv5c_ax_label. */
#define PV5C_AX_XLOG 1
#define PV5C_AX_YLOG 2
#define PV5C_AX_XLABEL 0
#define PV5C_AX_YLABEL 1
#define PV5C_AX_TITLE 2

/* New axes in cell (row, col) of a rows x cols grid of the window, or in a
   box (fractions of the content); *axes its number. */
PV5C_API int pv5c_ax_grid(pv5c *h, int wnum, int rows, int cols, int row, int col, int32_t *axes,
                          int32_t *reply);
PV5C_API int pv5c_ax_box(pv5c *h, int wnum, double left, double bottom, double right, double top,
                         int32_t *axes, int32_t *reply);
/* Limits x0, x1, y0, y1 (NaN, or lim null: automatic) and log bits. */
PV5C_API int pv5c_ax_limits(pv5c *h, int wnum, int axes, int log, const double lim[4],
                            int32_t *reply);
/* An axis label or the title (role); "" removes it. */
PV5C_API int pv5c_ax_label(pv5c *h, int wnum, int axes, int role, const char *text, int32_t *reply);
/* A new series of n points: kind, style (dash style 0..5 of a curve, or a
   marker shape), width (points: a curve's width, a marker's size) and
   colour r, g, b (0..1); *series its number.  Sent in pieces when longer
   than the buffer holds. */
PV5C_API int pv5c_ax_series(pv5c *h, int wnum, int axes, int kind, int style, float width,
                            const float rgb[3], size_t n, const double *x, const double *y,
                            int32_t *series, int32_t *reply);
/* Replaces a series' data (its style kept): an animation's frame. */
PV5C_API int pv5c_ax_set_data(pv5c *h, int wnum, int axes, int series, size_t n, const double *x,
                              const double *y, int32_t *reply);
/* A false-colour image in axes: iw x ih samples z (row 0 at the bottom), sample (0, 0) at data
   (extent[0], extent[2]) and the last at (extent[1], extent[3]), coloured through ncolors (2..256)
   colours rgb (r, g, b triples, 0..1) spread from vmin to vmax (NaN: from the finite samples);
   colorbar non-zero adds a colour bar right of the frame; *series its number. */
PV5C_API int pv5c_ax_image(pv5c *h, int wnum, int axes, int iw, int ih, const float *z,
                           const double extent[4], int ncolors, const float *rgb, double vmin,
                           double vmax, int colorbar, int32_t *series, int32_t *reply);
/* Text at data point (x, y): size points high, angle degrees, just 0
   (left) .. 1 (right) along its width, colour r, g, b; shown while its
   anchor lies in the frame. */
PV5C_API int pv5c_ax_text(pv5c *h, int wnum, int axes, double x, double y, float size, float angle,
                          float just, const float rgb[3], const char *text, int32_t *reply);
/* The limits the user sees now (zoomed or not): x0, x1, y0, y1. */
PV5C_API int pv5c_ax_view(pv5c *h, int wnum, int axes, double lim[4], int32_t *reply);
/* Saves window wnum as pv5c_sv does, on a page of width x height inches:
   the figure is laid out anew for it (a PNG: inches x dpi x scale pixels). */
PV5C_API int pv5c_save_page(pv5c *h, int wnum, int scale, double width_in, double height_in,
                            const char *path, int32_t *reply);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PV5AXES_H */
