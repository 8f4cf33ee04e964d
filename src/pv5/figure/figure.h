// Windows that are figures: each window remembers what was drawn in it since
// its last erase, as decoded operations (a display list), and one replay
// drives a device with them.  A command draws by recording its operation and
// replaying that one operation onto the window's backing store; a resize, a
// save or Ctrl+S replays the whole list onto a new backing store, a larger
// PNG or cairo's PDF and SVG surfaces.  So the screen, a redraw and a saved
// file come from the same operations through the same code.
//
// The files, each with one job:
//  - list.cc stores the operations, budgets them and forgets them; it makes
//    and frees them too, and draws nothing;
//  - draw.cc replays (fig_draw, fig_replay, fig_redraw) and records a
//    command's operation and draws it;
//  - the devices, a table of line, fill, image, text and marker routines each:
//    pixels (draw.cc: lines through our rasterizers by way of path.cc, fills,
//    images and text through cairo and pango) and vectors (vector.cc: PDF and
//    SVG, lines as cairo stroked paths over path.cc's walk, the rest as on
//    pixels); image.cc and text.cc draw images and text for both, marker.cc
//    markers for both (stamped on pixels, one shape placed per point in
//    PDF);
//  - save.cc writes a window to a file, through a table of formats.
//
// An operation carries everything it draws with (a raster its own colour
// table), so a replay reads no process-wide drawing state.  All lists
// together stay under a budget (--keep MIB).  The window whose recording
// passes it forgets its list, says so once, and keeps only its pixels until
// its next erase.
//
// Calls go downward only: to the window table (wintable.h), path.cc, the
// colouring (lookup.h) and the platform.  The axes above are reached only
// through the calls each axes operation was recorded with (fig_axes_calls),
// as a device's are; the screen's dpi comes in with each save.
#ifndef PV5_FIGURE_H
#define PV5_FIGURE_H

#include <cairo.h>
#include <stddef.h>
#include <stdint.h>

#include "lookup.h"
#include "protocol.h"
#include "style.h"
#include "wintable.h"

// ------------------------------------------------ operations

// A raster as its header and data records delivered it: the header decoded
// (the grid, where it lies and where the image goes, in plot coordinates),
// with its colour table of head.nctab entries in head.data, and the samples.
struct fig_raster {
  pv5rh head;
  float *z;  // iw * ih samples, bottom row first; owned
};

// Text as "tx" delivered it; s is valid UTF-8 (malformed bytes replaced).
struct fig_text {
  float x, y, angle, height, just;
  line_pen pen;
  char *s;  // owned, 0-terminated
};

// Axes: their data and settings, kept and drawn by the axes module
// (axes/axes.h); the list owns them and frees them with itself.
struct ax_axes;
struct fig_canvas;

// What the figure asks of an axes operation, handed over with it by the
// axes module when it records it: the replay draws it, the live data's
// redraw finds and draws its data layer, the list frees it.  The figure
// calls these back as it calls a device, so it includes nothing of the
// axes, which sit above it.
struct fig_axes_calls {
  void (*draw)(const fig_canvas &c, const ax_axes &a);
  // The data layer's box on canvas c (device pixels); false: none.
  bool (*data_box)(const fig_canvas &c, const ax_axes &a, int box[4]);
  // All the axes reaches into on canvas c, frame, labels and colour bar.
  void (*reach)(const fig_canvas &c, const ax_axes &a, int box[4]);
  // Only the data layer, within box.
  void (*draw_data)(const fig_canvas &c, const ax_axes &a, const int box[4]);
  void (*free)(ax_axes *a);
};

enum fig_kind : uint8_t { FIG_LINE, FIG_FILL, FIG_RASTER, FIG_TEXT, FIG_AXES };

struct fig_op {
  fig_kind kind;
  line_pen pen;        // FIG_LINE, FIG_FILL (colour only), resolved when recorded
  int32_t n;           // points
  const float *xy;     // n x values then n y values (plot coordinates)
  fig_raster *raster;  // FIG_RASTER
  fig_text *text;      // FIG_TEXT
  ax_axes *axes;       // FIG_AXES

  // FIG_AXES: how it is drawn and freed.
  const fig_axes_calls *axes_calls;
};

// Making and freeing operations (list.cc).  A raster for the header's grid
// (head's fixed part and its table of head.nctab entries, which must be
// 1..PV5_RH_MAXCOLORS) with room for its samples, which its maker fills in;
// null when the memory cannot be had.
fig_raster *fig_new_raster(const pv5rh &head, const float *table);
// Text of len bytes at s (malformed UTF-8 replaced) with its placing and
// pen; null when the memory cannot be had.
fig_text *fig_new_text(float x, float y, float angle, float height, float just, const line_pen &pen,
                       const char *s, size_t len);
// Frees a raster or text that no list holds; null is a no-op.
void fig_free_raster(fig_raster *r);
void fig_free_text(fig_text *t);
// A raster's colour table.
const tab *fig_raster_table(const fig_raster &r);

// ------------------------------------------------ markers (marker.cc)

// Marker shapes.  Each is a unit outline in one table (marker.cc), so a new
// shape is a new row there and a new name here.  The first four keep the
// numbers the "as" record gave them before the others came.
enum fig_mark_shape : int32_t {
  FIG_MARK_CIRCLE,
  FIG_MARK_SQUARE,
  FIG_MARK_PLUS,
  FIG_MARK_CROSS,
  FIG_MARK_POINT,  // a circle half the size
  FIG_MARK_TRIANGLE_UP,
  FIG_MARK_TRIANGLE_DOWN,
  FIG_MARK_TRIANGLE_LEFT,
  FIG_MARK_TRIANGLE_RIGHT,
  FIG_MARK_DIAMOND,
  FIG_MARK_PENTAGON,
  FIG_MARK_HEXAGON,
  FIG_MARK_STAR,
  FIG_MARK_VLINE,
  FIG_MARK_HLINE,
  FIG_MARK_SHAPES  // how many there are
};

// n markers of one shape at the centres x[i], y[i] (plot coordinates).
// Sizes and widths are in the canvas's user units: size across the shape
// (a circle's diameter, a square's side), edge_width the outline's stroke
// (0: one pixel of the canvas).  A colour with alpha 0 is not drawn: the
// shapes that are strokes only (+, x, |, _) draw their edge and no fill,
// and an open shape is one whose fill has alpha 0.
struct fig_markers {
  int32_t n;
  const float *x, *y;
  int32_t shape;  // fig_mark_shape
  float size;
  float fill[4], edge[4];  // r, g, b, alpha, 0..1
  float edge_width;
  // Per marker, when given (null: all alike): sizes (n, user units, in
  // place of size; 0 draws nothing), and colours as indices (n) into a
  // palette of npalette rgba entries, each taking the place of the fill
  // (or of the edge when colour_edge: open shapes and strokes).
  const float *sizes;
  const uint16_t *colour;
  const float *palette;
  int32_t npalette;
  bool colour_edge;
};

// Whether a shape is drawn as strokes only, so it has no fill.
bool fig_mark_stroked(int32_t shape);

// ------------------------------------------------ devices

struct fig_device;

// Where a replay draws: a target whose context is y-up in the window's user
// units (plot coordinates times sx, sy), scaled to the canvas, and whose
// window gives the extent (the content's shape); and the device that draws.
// The content's size in window pixels that a replay lays axes out for: the
// window's own (cw 0), or a page asked for in inches.
struct fig_canvas {
  draw_target t;
  const fig_device *dev;
  double cw = 0, ch = 0;
};

// What a device does with each kind of operation.  open and close bracket
// one replay (of one operation or of a whole list).
struct fig_device {
  void (*open)(const fig_canvas &c);
  void (*close)(const fig_canvas &c);
  void (*line)(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x, const float *y);
  void (*fill)(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x, const float *y);
  void (*image)(const fig_canvas &c, const fig_raster &r);
  void (*text)(const fig_canvas &c, const fig_text &t);
  void (*markers)(const fig_canvas &c, const fig_markers &m);
};

// Backing stores and PNGs (draw.cc); PDF and SVG surfaces (vector.cc).
extern const fig_device fig_pixel_device;
extern const fig_device fig_vector_device;

// The pieces the devices are made of.  Both open a replay by saving the
// context's state and close it by putting it back, so nothing a replay sets
// reaches the next command (draw.cc).
void fig_open_context(const fig_canvas &c);
void fig_close_context(const fig_canvas &c);
// A fill, through cairo on either device (draw.cc).  A raster's bitmap,
// rebuilt from its samples at the canvas's scale and coloured through its
// own table, drawn unsmoothed (image.cc); text (text.cc).
void fig_fill_polygon(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                      const float *y);
// Many polygons, a non-finite point between each two, filled as one path
// (no seams where they meet), through cairo on either device (draw.cc).
void fig_fill_pieces(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                     const float *y);
void fig_draw_raster(const fig_canvas &c, const fig_raster &r);
void fig_draw_text(const fig_canvas &c, const fig_text &t);
// Markers: on pixels one small image of the shape, made once and laid over
// the canvas at each centre (rounded to the pixel); in PDF the shape
// written once and placed at each centre, in SVG a path each (marker.cc).
void fig_pixel_markers(const fig_canvas &c, const fig_markers &m);
void fig_vector_markers(const fig_canvas &c, const fig_markers &m);

// Draws a w x h block of native-endian ARGB32 pixels, stored top row first,
// into the rectangle (x0, y0) .. (x1, y1) of a y-up context, with no
// smoothing: the block's row 0 goes to the top edge (image.cc).  Reachable
// from the benchmark so that it measures the very code the server runs.
void raster_draw(cairo_t *ctx, uint32_t *pixels, int32_t w, int32_t h, float x0, float y0, float x1,
                 float y1);

// A w x h block of cells (ARGB32, top row first), one colour each, stretched
// over the rectangle (x0, y0) .. (x1, y1) in plot coordinates (y up; x1 <
// x0 or y1 < y0 mirrors it) and cut to the rectangle clip (x0, y0, x1, y1,
// the same units): unsmoothed on either device, an image in PDF and SVG
// (image.cc).  Axes draw their images with it.
void fig_draw_cells(const fig_canvas &c, const uint32_t *cells, int32_t w, int32_t h,
                    const double place[4], const double clip[4]);

// ------------------------------------------------ replay (draw.cc)

// The canvas of window wix's backing store, on the pixel device; false when
// it cannot be drawn into (window_target).
bool fig_window_canvas(int32_t wix, fig_canvas *c);
// Draws one operation through the canvas's device.
void fig_draw(const fig_canvas &c, const fig_op &op);
// Draws window wix's whole list, in order, over what the canvas holds.
void fig_replay(const fig_canvas &c, int32_t wix);
// After a resize: a window that remembers is painted white and replayed at
// its new size; one that has forgotten keeps what it has.
void fig_redraw(int32_t wix);
// Live data: only axes a's data layer drawn again, within the box it
// covers, over the picture as the operations before the axes leave it (kept
// from the last time, made again after any other change).  The same pixels
// as fig_redraw.  False, nothing done, when it cannot be so (an operation
// after the axes reaches into the box, its colour bar there, a window that
// has forgotten): the caller then redraws all.
bool fig_redraw_axes_data(int32_t wix, const ax_axes *a);
// Window wix is gone: the picture kept for fig_redraw_axes_data is freed
// (a new window in its slot starts without one).
void fig_window_gone(int32_t wix);

// A command's operation in window wix: recorded in its list, then drawn
// onto its backing store (when it can be drawn into).  The text or raster
// belongs to the figure afterwards (kept in the list, or freed).
void fig_line(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y);
void fig_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y);
void fig_put_text(int32_t wix, fig_text *t);
void fig_put_raster(int32_t wix, fig_raster *r);

// ------------------------------------------------ display lists (list.cc)

// The budget of all lists together, unless configured: 256 MiB.
constexpr size_t kFigKeepDefaultMiB = 256;

// The figure's settings, from the command line: the budget of all lists in
// bytes (--keep), and the folder Ctrl+S saves into (--save-dir, else
// $PV5_SAVE_DIR; null or empty: the working directory).
void fig_configure(size_t keep_bytes, const char *save_dir);
size_t fig_keep_bytes();
const char *fig_save_dir();

// Back to start-up: every list empty, every window remembering.
void fig_reset();
// Forgets window wix's list and starts a new one (erase, create, destroy,
// close): the window remembers again from here.
void fig_clear(int32_t wix);
// False once window wix has forgotten its list (past the budget) and until
// its next erase: it then keeps only its pixels.
bool fig_remembers(int32_t wix);
// Bytes held by all lists now.
size_t fig_bytes();
// Window wix's operations in order, *n of them (none for a window that has
// forgotten its list).
const fig_op *fig_ops(int32_t wix, size_t *n);

// Recording.  Each adds one operation to window wix's list and answers it;
// null when nothing was recorded (the window has forgotten its list, or
// forgets it now).  The points are copied; a raster or text recorded
// belongs to the list from then on, one not recorded still to the caller.
const fig_op *fig_record_line(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y);
const fig_op *fig_record_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y);
const fig_op *fig_record_raster(int32_t wix, fig_raster *r);
const fig_op *fig_record_text(int32_t wix, fig_text *t);
const fig_op *fig_record_axes(int32_t wix, ax_axes *a, size_t bytes, const fig_axes_calls *calls);
// Axes data that grows or shrinks after its axes were recorded: counted
// against the budget as window wix's.  fig_reserve answers false (and
// counts nothing, forgets nothing) when the window has forgotten its list
// or the bytes would pass the budget.
bool fig_reserve(int32_t wix, size_t bytes);
void fig_unreserve(int32_t wix, size_t bytes);

// ------------------------------------------------ text (text.cc)

// Measures s at height em (plot units) as fig_draw_text draws it: width,
// ascent plus descent of its logical extent, and descent, in plot units.
void fig_text_measure(float em, const char *s, float *w, float *h, float *descent);
// s with malformed UTF-8 replaced by U+FFFD; malloc'd.
char *fig_text_valid(const char *s, size_t len);

// ------------------------------------------------ saving (save.cc)

// Saves window wix to path in the format its extension names (.png at scale
// 1..4: redrawn at that scale; .svg; .pdf: a page of the window's pixels x
// 72 / dpi points, dpi the screen's, axes_dpi), written whole or not at all.
// Answers 0, or -1 with a "pv5:" line that begins with who (the record, or
// the window's own save) and says why.
int32_t fig_save(int32_t wix, int32_t scale, double dpi, const char *path, const char *who);
// The same on a page of width x height inches (at the screen's dpi: PNG
// pixels are inches x dpi x scale), the figure laid out anew for it.
int32_t fig_save_page(int32_t wix, int32_t scale, double dpi, double width_in, double height_in,
                      const char *path, const char *who);
// Ctrl+S: window wix as PDF and PNG into the save folder, named
// pv5-window<k>-<YYYYmmdd-HHMMSS>, and one "pv5:" line naming them.
void fig_save_both(int32_t wix, double dpi);

#endif  // PV5_FIGURE_H
