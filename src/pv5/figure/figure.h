// Windows that are figures: each window remembers what was drawn in it since
// its last erase, as decoded operations (a display list), and one replay
// path draws such operations onto a canvas.  A command draws by recording its
// operation and replaying that one operation onto the window's backing store;
// a resize, a save or Ctrl+S replays the whole list onto a new backing store,
// a larger PNG or cairo's PDF and SVG surfaces.  So the screen, a redraw and a
// saved file come from the same operations through the same code.
//
// What each canvas does with an operation:
//  - pixels (a window's backing store, a PNG at any scale): lines through our
//    rasterizers, fills, rasters and text through cairo and pango;
//  - vectors (PDF, SVG): lines as cairo stroked paths with their widths,
//    joins, ends and dashes, fills as paths, rasters as embedded images,
//    text as pango's glyphs (real text in the file).
//
// All lists together stay under a budget (--keep MIB).  The window whose
// recording passes it forgets its list, says so once, and keeps only its
// pixels until its next erase.
#ifndef PV5_FIGURE_H
#define PV5_FIGURE_H

#include <cairo.h>
#include <stddef.h>
#include <stdint.h>

#include "lookup.h"
#include "protocol.h"
#include "style.h"
#include "window.h"

// ------------------------------------------------ operations

// A raster as its header and data records delivered it: the grid, where it
// lies and where the image goes (plot coordinates), and the colour table.
struct fig_raster {
  int32_t iw, ih;
  float pxmn, pymn, pxmx, pymx;
  float dxmn, dymn, dxmx, dymx;
  int32_t ntab;
  tab ct[PV5_RH_MAXCOLORS];
  float *z;  // iw * ih samples, bottom row first; owned (malloc)
};

// Text as "tx" delivered it; s is valid UTF-8 (malformed bytes replaced).
struct fig_text {
  float x, y, angle, height, just;
  line_pen pen;
  char *s;  // owned (malloc), 0-terminated
};

enum fig_kind : uint8_t { FIG_LINE, FIG_FILL, FIG_RASTER, FIG_TEXT };

struct fig_op {
  fig_kind kind;
  line_pen pen;        // FIG_LINE, FIG_FILL (colour only), resolved when recorded
  int32_t n;           // points
  const float *xy;     // n x values then n y values (plot coordinates)
  fig_raster *raster;  // FIG_RASTER
  fig_text *text;      // FIG_TEXT
};

// ------------------------------------------------ canvases

// Where a replay draws: a target whose context is y-up in the window's user
// units (plot coordinates times sx, sy), scaled to the canvas, and whose
// window gives the extent (the content's shape); whether it is vectors.
struct fig_canvas {
  draw_target t;
  bool vector;  // PDF or SVG: lines as stroked paths
};

// The canvas of window wix's backing store; false when it cannot be drawn
// into (window_target).
bool fig_window_canvas(int32_t wix, fig_canvas *c);

// Draws one operation.
void fig_draw(const fig_canvas &c, const fig_op &op);
// Draws window wix's whole list, in order, over what the canvas holds.
void fig_replay(const fig_canvas &c, int32_t wix);

// The pieces the replay calls (draw.cc, raster.cc, text.cc).
void fig_draw_line(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                   const float *y);
void fig_draw_fill(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                   const float *y);
void fig_draw_raster(const fig_canvas &c, const fig_raster &r);
void fig_draw_text(const fig_canvas &c, const fig_text &t);
// A line on a vector canvas (vector.cc); on pixels fig_draw_line hands it
// to pathop and our rasterizers.
void fig_stroke_vector(const fig_canvas &c, const line_pen &pen, int32_t n, const float *x,
                       const float *y);

// A command's operation in window wix (draw.cc): recorded in its list, then
// drawn onto its backing store (when it can be drawn into).  The text or
// raster belongs to the list afterwards, or is freed.
void fig_line(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y);
void fig_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x, const float *y);
void fig_put_text(int32_t wix, fig_text *t);
void fig_put_raster(int32_t wix, fig_raster *r);

// ------------------------------------------------ display lists (list.cc)

// The budget of all lists together, in bytes (--keep MIB; 256 MiB unless
// set before start-up).
constexpr size_t kFigKeepDefaultMiB = 256;
extern size_t fig_keep;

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

// Recording.  Each adds one operation to window wix's list and answers it;
// null when nothing was recorded (the window has forgotten its list, or
// forgets it now).  Either way the caller then draws: the operation answered
// (fig_draw), or the values it holds (fig_draw_* directly).  The points are
// copied; a raster or text recorded belongs to the list from then on, one
// not recorded still to the caller.
const fig_op *fig_record_line(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y);
const fig_op *fig_record_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y);
const fig_op *fig_record_raster(int32_t wix, fig_raster *r);
const fig_op *fig_record_text(int32_t wix, fig_text *t);
// Frees a raster or text that no list holds.
void fig_free_raster(fig_raster *r);
void fig_free_text(fig_text *t);

// ------------------------------------------------ text (text.cc)

// Measures s at height em (plot units) as fig_draw_text draws it: width,
// ascent plus descent of its logical extent, and descent, in plot units.
void fig_text_measure(float em, const char *s, float *w, float *h, float *descent);
// s with malformed UTF-8 replaced by U+FFFD; malloc'd.
char *fig_text_valid(const char *s, size_t len);

// ------------------------------------------------ redraw and save (save.cc)

// After a resize: a window that remembers is painted white and replayed at
// its new size; one that has forgotten keeps what it has.
void fig_redraw(int32_t wix);
// Saves window wix to path: .png (scale 1..4: redrawn at that scale), .svg,
// .pdf; through a temporary file renamed into place.  Answers 0, or -1 with
// a "pv5:" line saying why.
int32_t fig_save(int32_t wix, int32_t scale, const char *path);
// Ctrl+S: window wix as PDF and PNG into the save folder, named
// pv5-window<k>-<YYYYmmdd-HHMMSS>, and one "pv5:" line naming them.
void fig_save_both(int32_t wix);
// The folder Ctrl+S saves into: --save-dir, else $PV5_SAVE_DIR, else ".".
extern const char *fig_save_dir;

#endif  // PV5_FIGURE_H
