// The transmit-buffer protocol between pv5 and its client, defined once for
// both sides: the record layouts, with every offset checked below.  What the
// fields mean, their units, the replies and the handshake are described in
// docs/protocol.md; the notes here only name what a layout cannot show.
#ifndef PV5_PROTOCOL_H
#define PV5_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The only message id that makes the server execute a record. */
#define PV5_MSG_WORK 30

/* Limits implied by the record layouts. */
#define PV5_NWIN 5
#define PV5_ST_MAXCOLORS 256
#define PV5_RH_MAXCOLORS 256

/* Common 8-byte header.  op[0..1] is the opcode; op[2..3] are never read. */
typedef struct pv5hdr {
  char op[4];
  int16_t wnum;
  int16_t npts;
} pv5hdr;

/* "cr": coords are top, left, right, bottom, in that order. */
typedef struct pv5cr {
  pv5hdr hdr;
  float coords[4];
} pv5cr;

/* "st": data is planar, nctable reds, then greens, then blues. */
typedef struct pv5st {
  pv5hdr hdr;
  int16_t lstyle;
  int16_t lwidth;
  int16_t lfcolor;
  int16_t nctable;
  float data[768];
} pv5st;

/* One "dr" group: npts x values then npts y values follow it. */
typedef struct pv5drg {
  int16_t npts;
  int16_t width;
  int16_t style;
  int16_t color;
  /* float data[2 * npts]; */
} pv5drg;

/* One "fi" group: colour before count, the reverse of pv5drg. */
typedef struct pv5fig {
  int16_t color;
  int16_t npts;
  /* float data[2 * npts]; */
} pv5fig;

/* "rh": raster header.  data holds nctab entries of (level, r, g, b). */
typedef struct pv5rh {
  pv5hdr hdr;
  int32_t opts;
  int32_t iw;
  int32_t ih;
  float pxmn, pymn, pxmx, pymx;
  float dxmn, dymn, dxmx, dymx;
  int32_t nctab;
  float data[1024];
} pv5rh;

/* "rd": raster data; hdr.npts samples follow. */
typedef struct pv5rd {
  pv5hdr hdr;
  /* float data[npts]; */
} pv5rd;

/* "cc" and "ct": graphic cursor. */
typedef struct pv5cc {
  pv5hdr hdr;
  int32_t opts;
  float pos[2];
} pv5cc;
typedef pv5cc pv5ct;

/* "tx": text in the current window.  The UTF-8 text runs from text[0] to
   its 0 byte, which must lie inside the buffer. */
typedef struct pv5tx {
  pv5hdr hdr;
  float x, y;    /* anchor on the baseline, plot coordinates */
  float angle;   /* degrees, counter-clockwise about the anchor */
  float height;  /* character height (the font size), plot units */
  float just;    /* where the anchor lies along the width: 0 left .. 1 right */
  int32_t color; /* index into the line colour table */
  char text[4];  /* runs on to its 0 byte */
} pv5tx;

/* "tm": measures text as "tx" would draw it at height; answers width,
   height and descent in result slots 1, 2 and 3. */
typedef struct pv5tm {
  pv5hdr hdr;
  float height;
  char text[4]; /* runs on to its 0 byte */
} pv5tm;

/* "sv": saves window hdr.wnum to path; the format follows its extension. */
typedef struct pv5sv {
  pv5hdr hdr;
  int32_t scale; /* PNG: 1..4 pixels a window pixel */
  char path[4];  /* runs on to its 0 byte */
} pv5sv;

/* Axes: plots in data units that pv5 keeps and lays out itself.  The
   numbers (axes, series) count from 0 within the window hdr.wnum; every
   double lies at a multiple of 8 from the record's start. */
#define PV5_AX_MAXGRID 16     /* rows and columns of a grid */
#define PV5_AX_MAX 64         /* axes a window */
#define PV5_AX_MAXSERIES 4096 /* series an axes */
#define PV5_AX_XLOG 1         /* "al" log bits */
#define PV5_AX_YLOG 2
#define PV5_AX_XTIME 4 /* "al": the axis counts seconds since 1970 UTC */
#define PV5_AX_YTIME 8
#define PV5_AX_EQUAL 16 /* "al": one data unit as long on x as on y */
#define PV5_AX_ALLBITS 31
#define PV5_AX_XLABEL 0 /* "ab" roles */
#define PV5_AX_YLABEL 1
#define PV5_AX_TITLE 2
#define PV5_AX_BARLABEL 3  /* beside the colour bar */
#define PV5_SERIES_CURVE 0 /* "as" kinds */
#define PV5_SERIES_MARKERS 1
#define PV5_SERIES_FILL 2
#define PV5_SERIES_IMAGE 3    /* made by "ai", never by "as" */
#define PV5_SERIES_CONTOUR 4  /* made by "ac", never by "as" */
#define PV5_SERIES_ERRORBAR 5 /* made by "ar", never by "as" */
#define PV5_MARKER_CIRCLE 0   /* "as" marker shapes, in style */
#define PV5_MARKER_SQUARE 1
#define PV5_MARKER_PLUS 2
#define PV5_MARKER_CROSS 3
#define PV5_MARKER_POINT 4 /* a circle half the size */
#define PV5_MARKER_TRIANGLE_UP 5
#define PV5_MARKER_TRIANGLE_DOWN 6
#define PV5_MARKER_TRIANGLE_LEFT 7
#define PV5_MARKER_TRIANGLE_RIGHT 8
#define PV5_MARKER_DIAMOND 9
#define PV5_MARKER_PENTAGON 10
#define PV5_MARKER_HEXAGON 11
#define PV5_MARKER_STAR 12
#define PV5_MARKER_VLINE 13
#define PV5_MARKER_HLINE 14
#define PV5_MARKER_SHAPES 15

/* "ax": new axes in window hdr.wnum, in cell (row, col) of a rows x cols
   grid of the content, or, when rows is 0, in box (left, bottom, right,
   top, fractions of the content).  Answers the axes' number in slot 1. */
typedef struct pv5ax {
  pv5hdr hdr;
  int32_t rows, cols, row, col;
  double box[4];
} pv5ax;

/* "al": limits x0, x1, y0, y1 of axes (NaN: automatic) and its log bits. */
typedef struct pv5al {
  pv5hdr hdr;
  int32_t axes;
  int32_t log;
  double lim[4];
} pv5al;

/* "ab": label role of axes; the UTF-8 text runs on to its 0 byte. */
typedef struct pv5ab {
  pv5hdr hdr;
  int32_t axes;
  int32_t role;
  char text[8];
} pv5ab;

/* "as": a new series of axes: n x values then n y values (doubles) follow.
   style is the dash style (0 solid, 1..6) of a curve or the shape of
   markers; width is a curve's width or a marker's size, in points.
   Answers the series' number in slot 1. */
typedef struct pv5as {
  pv5hdr hdr;
  int32_t axes;
  int32_t kind;
  int32_t style;
  float width;
  float rgb[3];
  int32_t n;
  /* double data[2 * n]; */
} pv5as;

/* "ad": more data for series of axes (replace 0: appended; 1: the data
   replaced, style kept; plus PV5_AD_MORE: more pieces follow, and the
   window is drawn again after the last; plus PV5_AD_FLUSH: the axes'
   window is flushed after the last piece, as an "fl" would, so that an
   animation's frame is one round trip); n x values then n y values
   follow. */
#define PV5_AD_MORE 2
#define PV5_AD_FLUSH 4
typedef struct pv5ad {
  pv5hdr hdr;
  int32_t axes;
  int32_t series;
  int32_t replace;
  int32_t n;
  /* double data[2 * n]; */
} pv5ad;

/* "ai": a new image series of axes: iw x ih samples (2 and up each, row 0
   at the bottom), sample (0, 0) at data (extent[0], extent[2]) and the last
   at (extent[1], extent[3]); ncolors (2..256) colours, r, g, b floats 0..1
   each, follow the fixed part, then the first n samples (floats).  The
   colours are spread over vmin .. vmax (NaN: from the finite samples);
   colorbar 1 adds a colour bar right of the frame.  Answers the series'
   number in slot 1. */
#define PV5_AI_MAXCOLORS 256
typedef struct pv5ai {
  pv5hdr hdr;
  int32_t axes;
  int32_t iw, ih;
  int32_t ncolors;
  int32_t colorbar;
  int32_t n;
  double extent[4];
  double vmin, vmax;
  /* float rgb[3 * ncolors]; float z[n]; */
} pv5ai;
#define PV5_AI_SIZE(ncolors, n) \
  (sizeof(pv5ai) + PV5_AX_RGB_SIZE * (size_t)(ncolors) + PV5_AX_SAMPLE_SIZE * (size_t)(n))

/* "ae": n more samples of image (or "ac" contour) series of axes, written from sample offset
   on (offset at most the number written so far: no gaps; offset 0 again
   replaces the image in place); n floats follow. */
typedef struct pv5ae {
  pv5hdr hdr;
  int32_t axes;
  int32_t series;
  int32_t offset;
  int32_t n;
  /* float z[n]; */
} pv5ae;
#define PV5_AE_SIZE(n) (sizeof(pv5ae) + PV5_AX_SAMPLE_SIZE * (size_t)(n))

/* "ac": contour lines (filled 0), filled bands (filled 1) or bands with a
   colour bar (filled 3: PV5_AC_BANDS | PV5_AC_COLORBAR; lines take no bar)
   of a grid of samples, a new series of axes.  The grid is as "ai"'s: iw x ih samples
   (2 and up each, row 0 at the bottom, NaN or infinite ones missing),
   sample (0, 0) at data (extent[0], extent[2]) and the last at (extent[1],
   extent[3]).  The levels: nlevels of them (at most PV5_AC_MAXLEVELS,
   finite and increasing; bands need 2) follow the fixed part, or, with
   nlevels 0, the server picks round ones, about count (1..
   PV5_AC_MAXLEVELS) bands over the finite samples' range.  Bands fill
   levels[k] <= z < levels[k + 1].  The colours (r, g, b floats 0..1) follow
   the levels: ncolors 1, every line or band in that colour, or 2..256, a
   table that line or band k of K takes entry round(k (ncolors - 1) /
   (K - 1)) of (the middle one when K is 1).  Lines are drawn in dash style
   (0..5) and width points.  Then the first n samples (floats); the rest
   follow through "ae".  A colour bar shows the bands' colours from the
   first level to the last, each band as tall as its share of that range,
   as an image's bar does (the last series of the axes asking for a bar has
   it).  Answers the series' number in slot 1. */
#define PV5_AC_MAXLEVELS 256
#define PV5_AC_BANDS 1
#define PV5_AC_COLORBAR 2
typedef struct pv5ac {
  pv5hdr hdr;
  int32_t axes;
  int32_t iw, ih;
  int32_t filled;
  int32_t nlevels;
  int32_t count;
  int32_t ncolors;
  int32_t style;
  float width;
  int32_t n;
  double extent[4];
  /* double levels[nlevels]; float rgb[3 * ncolors]; float z[n]; */
} pv5ac;
#define PV5_AC_SIZE(nlevels, ncolors, n)                                                      \
  (sizeof(pv5ac) + sizeof(double) * (size_t)(nlevels) + PV5_AX_RGB_SIZE * (size_t)(ncolors) + \
   PV5_AX_SAMPLE_SIZE * (size_t)(n))

/* "at": text at data point (x, y) of axes, size points high, turned angle
   degrees counter-clockwise about its anchor on the baseline, just 0 (left)
   .. 1 (right) along its width; the UTF-8 text runs on to its 0 byte. */
typedef struct pv5at {
  pv5hdr hdr;
  int32_t axes;
  float size;
  float angle;
  float just;
  float rgb[3];
  int32_t unused; /* 0 */
  double x, y;
  char text[8];
} pv5at;

/* "ag": a guide of axes, by what: PV5_AG_LABEL names series arg with the
   text (a legend shows labelled series); PV5_AG_LEGEND shows the legend at
   loc arg (PV5_LEGEND_OFF hides it); PV5_AG_GRID draws grid lines at the
   major ticks (arg 1) or not (0); PV5_AG_HLINE and PV5_AG_VLINE draw a line
   across the frame at data value y or x, dash style arg (0..5), width
   points, colour rgb, without widening automatic limits.  The UTF-8 text
   runs on to its 0 byte ("" where unused). */
typedef struct pv5ag {
  pv5hdr hdr;
  int32_t axes;
  int32_t what;
  int32_t arg;
  float width;
  float rgb[3];
  int32_t unused; /* 0 */
  double value;
  char text[8];
} pv5ag;
#define PV5_AG_LABEL 0 /* "ag" whats */
#define PV5_AG_LEGEND 1
#define PV5_AG_GRID 2
#define PV5_AG_HLINE 3
#define PV5_AG_VLINE 4
#define PV5_AG_WHATS 5
#define PV5_LEGEND_OFF (-1) /* "ag" legend places */
#define PV5_LEGEND_BEST 0
#define PV5_LEGEND_UPPER_LEFT 1
#define PV5_LEGEND_UPPER_RIGHT 2
#define PV5_LEGEND_LOWER_LEFT 3
#define PV5_LEGEND_LOWER_RIGHT 4
#define PV5_LEGEND_OUTSIDE_RIGHT 5
#define PV5_LEGEND_PLACES 6
#define PV5_AX_MAXLINES 256 /* "ag" lines an axes */

/* "ar": error bars, a series of axes of their own: at each of n points
   (x, y) a bar from y - ylo to y + yhi (PV5_AR_Y) and one from x - xlo to
   x + xhi (PV5_AR_X), with caps capsize points across at their ends, in
   one colour, width (points) and dash style (0..5, as "as").  series -1
   makes a new series (its number in slot 1); an error-bar series' number
   appends to its points (replace 0) or replaces them (1), plus
   PV5_AD_MORE as in "ad" (the look fields are then ignored, and has must
   be the series' when appending).  Data: n x, n y, then n ylo and n yhi
   when has PV5_AR_Y, then n xlo and n xhi when has PV5_AR_X; an error is
   0 or more, NaN for no bar on that side. */
#define PV5_AR_Y 1 /* "ar" has bits */
#define PV5_AR_X 2
typedef struct pv5ar {
  pv5hdr hdr;
  int32_t axes;
  int32_t series;
  int32_t replace;
  int32_t has;
  float capsize;
  float width;
  float rgb[3];
  int32_t style;
  int32_t n;
  int32_t unused; /* 0 */
  /* double data[(2 + 2 * bits of has) * n]; */
} pv5ar;
#define PV5_AR_VALUES(has) (2 + 2 * (((has)&PV5_AR_Y) != 0) + 2 * (((has)&PV5_AR_X) != 0))
#define PV5_AR_SIZE(has, n) \
  (sizeof(pv5ar) + sizeof(double) * (size_t)PV5_AR_VALUES(has) * (size_t)(n))

/* "aq": the view limits of axes now, as the user sees them (zoomed or
   not): x0, x1, y0, y1 as doubles from PV5_AQ_LIM_OFF. */
typedef struct pv5aq {
  pv5hdr hdr;
  int32_t axes;
} pv5aq;
#define PV5_AQ_LIM_OFF 16
#define PV5_AQ_REPLY_SIZE (PV5_AQ_LIM_OFF + 4 * 8)
#define PV5_AS_SIZE(n) (sizeof(pv5as) + PV5_AX_POINT_SIZE * (size_t)(n))

/* "am": the look of markers series of axes beyond what "as" gives it, set
   anew by each record: PV5_AM_OPEN draws the shapes' edges only;
   PV5_AM_EDGE edges them in colour edge (else the edge is the face
   colour); PV5_AM_SIZES and PV5_AM_VALUES give the points from offset on
   sizes (points, 0..100) and values coloured through ncolors (2..256)
   colours spread over vmin .. vmax (NaN: from the finite values), the
   arrays then ending at offset + n (offset at most the number given so
   far; points past them take the series' size and colour; a NaN value's
   marker is not drawn); PV5_AM_COLORBAR shows the values' colour bar;
   PV5_AM_MORE: more pieces follow, and the window is drawn after the last.
   After the fixed part: float rgb[3 * ncolors], float size[n] (with
   PV5_AM_SIZES), float value[n] (with PV5_AM_VALUES). */
#define PV5_AM_OPEN 1
#define PV5_AM_EDGE 2
#define PV5_AM_SIZES 4
#define PV5_AM_VALUES 8
#define PV5_AM_COLORBAR 16
#define PV5_AM_MORE 32
#define PV5_AM_ALLBITS 63
typedef struct pv5am {
  pv5hdr hdr;
  int32_t axes;
  int32_t series;
  int32_t flags;
  int32_t ncolors; /* 0 without PV5_AM_VALUES */
  float edge[3];
  int32_t offset;
  int32_t n;
  int32_t unused; /* 0 */
  double vmin, vmax;
  /* float rgb[3 * ncolors]; float size[n]; float value[n]; */
} pv5am;
#define PV5_AM_SIZE(ncolors, n, arrays)                  \
  (sizeof(pv5am) + PV5_AX_RGB_SIZE * (size_t)(ncolors) + \
   PV5_AX_SAMPLE_SIZE * (size_t)(n) * (size_t)(arrays))
#define PV5_AD_SIZE(n) (sizeof(pv5ad) + PV5_AX_POINT_SIZE * (size_t)(n))

/* "sp": saves window hdr.wnum as "sv" does on a page of size[0] x size[1]
   inches (the figure laid out anew for it; a PNG is inches x dpi x scale
   pixels). */
typedef struct pv5sp {
  pv5hdr hdr;
  int32_t scale;
  int32_t unused; /* 0 */
  double size[2];
  char path[8]; /* runs on to its 0 byte */
} pv5sp;

/* Reply: word at offset 0, result slots at 4, 8 and 12 ("ct" text runs on
   from 12 to its terminating 0 byte), the reason for a refusal at 16. */
#define PV5_REPLY_OFF 0
#define PV5_SLOT1_OFF 4
#define PV5_SLOT2_OFF 8
#define PV5_SLOT3_OFF 12
/* A reply that is not 0 carries the server's reason from offset 16: one
   line of at most PV5_REASON_MAX - 1 bytes, 0-terminated, cut to the
   buffer (nothing when the buffer ends at 16 or before), the same words
   as pv5's line on standard error when it printed one ("window 1 was
   closed" otherwise).  Bytes after the 0 keep what they held. */
#define PV5_REASON_OFF 16
#define PV5_REASON_MAX 1024

/* The ready stamp: just before its ready post, pv5 writes the 4 bytes
   PV5_READY_MAGIC at offset 0 and its own process id (int32) at offset 4.
   It does so only once its endpoint is bound, so a client that finds the
   stamp with its server's pid knows that "pv5." N is its server's and not
   another process's; the post of a failed start-up (which never writes it)
   is told apart the same way.  The client reads the stamp before sending
   its first record. */
#define PV5_READY_MAGIC "pv5!"
#define PV5_READY_SIZE 8
typedef struct pv5ready {
  char magic[4]; /* PV5_READY_MAGIC, without its terminating 0 */
  int32_t pid;
} pv5ready;

/* The last word: a server that has to end on its own for a reason the
   client cannot see (its display is lost) writes the 4 bytes
   PV5_ENDED_MAGIC at offset 0 and a 0-terminated line of why from offset
   PV5_ENDED_TEXT_OFF (cut to the buffer), then exits without posting.  A
   client that finds its server gone reads it there; the names are removed
   by then, but the client's mapping stays. */
#define PV5_ENDED_MAGIC "pv5-"
#define PV5_ENDED_TEXT_OFF 4

/* A "cc" answered over axes: after the result slots, when the buffer holds
   PV5_CC_AXES_SIZE bytes, the number of the axes under the answer (s32, -1
   for none) at PV5_CC_AXES_OFF, and the data point there, x then y as
   doubles, from PV5_CC_DATA_OFF (in the axes' units as the user sees them,
   zoomed or not; NaN without axes). */
#define PV5_CC_AXES_OFF 16
#define PV5_CC_DATA_OFF 24
#define PV5_CC_AXES_SIZE 40

/* Cursor option bits. */
#define PV5_CURSOR_BEEP 1
#define PV5_CURSOR_RUBBERBAND 2

/* Byte sizes of groups and records, for both sides' bounds checks: a point
   of a "dr" or "fi" group is x, y; a colour of "st"'s table r, g, b; an
   entry of "rh"'s colour table level, r, g, b; all floats. */
#define PV5_POINT_SIZE 8
#define PV5_ST_COLOR_SIZE 12
#define PV5_RH_ENTRY_SIZE 16
#define PV5_GROUP_SIZE(head, n) ((size_t)(head) + PV5_POINT_SIZE * (size_t)(n))
#define PV5_DRG_SIZE(n) PV5_GROUP_SIZE(8, n)
#define PV5_FIG_SIZE(n) PV5_GROUP_SIZE(4, n)
#define PV5_ST_SIZE(nc) (offsetof(pv5st, data) + PV5_ST_COLOR_SIZE * (size_t)(nc))
#define PV5_RH_SIZE(nc) (offsetof(pv5rh, data) + PV5_RH_ENTRY_SIZE * (size_t)(nc))
#define PV5_RD_SIZE(n) (8 + 4 * (size_t)(n))
/* The axes records' items: a point of "as" and "ad" is x, y as doubles; a
   sample of "ai" and "ae" a float; a colour of "ai" r, g, b as floats. */
#define PV5_AX_POINT_SIZE 16
#define PV5_AX_SAMPLE_SIZE 4
#define PV5_AX_RGB_SIZE 12

/* Whether v fits the 16-bit fields of the records (window numbers, counts,
   styles, widths, colours). */
static inline int pv5_fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
#define PV5_STATIC_ASSERT static_assert
#else
#define PV5_STATIC_ASSERT _Static_assert
#endif

PV5_STATIC_ASSERT(sizeof(pv5hdr) == 8, "pv5hdr is 8 bytes");
PV5_STATIC_ASSERT(offsetof(pv5hdr, op) == 0, "op at 0");
PV5_STATIC_ASSERT(offsetof(pv5hdr, wnum) == 4, "wnum at 4");
PV5_STATIC_ASSERT(offsetof(pv5hdr, npts) == 6, "npts at 6");

PV5_STATIC_ASSERT(sizeof(pv5cr) == 24, "pv5cr is 24 bytes");
PV5_STATIC_ASSERT(offsetof(pv5cr, coords) == 8, "coords at 8");

PV5_STATIC_ASSERT(sizeof(pv5st) == 3088, "pv5st is 3088 bytes");
PV5_STATIC_ASSERT(offsetof(pv5st, lstyle) == 8, "lstyle at 8");
PV5_STATIC_ASSERT(offsetof(pv5st, lwidth) == 10, "lwidth at 10");
PV5_STATIC_ASSERT(offsetof(pv5st, lfcolor) == 12, "lfcolor at 12");
PV5_STATIC_ASSERT(offsetof(pv5st, nctable) == 14, "nctable at 14");
PV5_STATIC_ASSERT(offsetof(pv5st, data) == 16, "st data at 16");

PV5_STATIC_ASSERT(sizeof(pv5drg) == 8, "pv5drg header is 8 bytes");
PV5_STATIC_ASSERT(offsetof(pv5drg, npts) == 0, "drg npts at 0");
PV5_STATIC_ASSERT(offsetof(pv5drg, width) == 2, "drg width at 2");
PV5_STATIC_ASSERT(offsetof(pv5drg, style) == 4, "drg style at 4");
PV5_STATIC_ASSERT(offsetof(pv5drg, color) == 6, "drg color at 6");

PV5_STATIC_ASSERT(sizeof(pv5fig) == 4, "pv5fig header is 4 bytes");
PV5_STATIC_ASSERT(offsetof(pv5fig, color) == 0, "fig color at 0");
PV5_STATIC_ASSERT(offsetof(pv5fig, npts) == 2, "fig npts at 2");

PV5_STATIC_ASSERT(sizeof(pv5rh) == 4152, "pv5rh is 4152 bytes");
PV5_STATIC_ASSERT(offsetof(pv5rh, opts) == 8, "opts at 8");
PV5_STATIC_ASSERT(offsetof(pv5rh, iw) == 12, "iw at 12");
PV5_STATIC_ASSERT(offsetof(pv5rh, ih) == 16, "ih at 16");
PV5_STATIC_ASSERT(offsetof(pv5rh, pxmn) == 20, "pxmn at 20");
PV5_STATIC_ASSERT(offsetof(pv5rh, pymn) == 24, "pymn at 24");
PV5_STATIC_ASSERT(offsetof(pv5rh, pxmx) == 28, "pxmx at 28");
PV5_STATIC_ASSERT(offsetof(pv5rh, pymx) == 32, "pymx at 32");
PV5_STATIC_ASSERT(offsetof(pv5rh, dxmn) == 36, "dxmn at 36");
PV5_STATIC_ASSERT(offsetof(pv5rh, dymn) == 40, "dymn at 40");
PV5_STATIC_ASSERT(offsetof(pv5rh, dxmx) == 44, "dxmx at 44");
PV5_STATIC_ASSERT(offsetof(pv5rh, dymx) == 48, "dymx at 48");
PV5_STATIC_ASSERT(offsetof(pv5rh, nctab) == 52, "nctab at 52");
PV5_STATIC_ASSERT(offsetof(pv5rh, data) == 56, "rh data at 56");

PV5_STATIC_ASSERT(sizeof(pv5rd) == 8, "pv5rd header is 8 bytes");

PV5_STATIC_ASSERT(sizeof(pv5ready) == PV5_READY_SIZE, "pv5ready is 8 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ready, pid) == 4, "ready pid at 4");

PV5_STATIC_ASSERT(sizeof(pv5cc) == 20, "pv5cc is 20 bytes");
PV5_STATIC_ASSERT(offsetof(pv5cc, opts) == 8, "cursor opts at 8");
PV5_STATIC_ASSERT(offsetof(pv5cc, pos) == 12, "cursor pos at 12");

PV5_STATIC_ASSERT(offsetof(pv5tx, x) == 8, "tx x at 8");
PV5_STATIC_ASSERT(offsetof(pv5tx, y) == 12, "tx y at 12");
PV5_STATIC_ASSERT(offsetof(pv5tx, angle) == 16, "tx angle at 16");
PV5_STATIC_ASSERT(offsetof(pv5tx, height) == 20, "tx height at 20");
PV5_STATIC_ASSERT(offsetof(pv5tx, just) == 24, "tx just at 24");
PV5_STATIC_ASSERT(offsetof(pv5tx, color) == 28, "tx color at 28");
PV5_STATIC_ASSERT(offsetof(pv5tx, text) == 32, "tx text at 32");

PV5_STATIC_ASSERT(offsetof(pv5tm, height) == 8, "tm height at 8");
PV5_STATIC_ASSERT(offsetof(pv5tm, text) == 12, "tm text at 12");

PV5_STATIC_ASSERT(offsetof(pv5sv, scale) == 8, "sv scale at 8");
PV5_STATIC_ASSERT(offsetof(pv5sv, path) == 12, "sv path at 12");

PV5_STATIC_ASSERT(sizeof(pv5ax) == 56, "pv5ax is 56 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ax, rows) == 8, "ax rows at 8");
PV5_STATIC_ASSERT(offsetof(pv5ax, cols) == 12, "ax cols at 12");
PV5_STATIC_ASSERT(offsetof(pv5ax, row) == 16, "ax row at 16");
PV5_STATIC_ASSERT(offsetof(pv5ax, col) == 20, "ax col at 20");
PV5_STATIC_ASSERT(offsetof(pv5ax, box) == 24, "ax box at 24");

PV5_STATIC_ASSERT(sizeof(pv5al) == 48, "pv5al is 48 bytes");
PV5_STATIC_ASSERT(offsetof(pv5al, axes) == 8, "al axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5al, log) == 12, "al log at 12");
PV5_STATIC_ASSERT(offsetof(pv5al, lim) == 16, "al lim at 16");

PV5_STATIC_ASSERT(offsetof(pv5ab, axes) == 8, "ab axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ab, role) == 12, "ab role at 12");
PV5_STATIC_ASSERT(offsetof(pv5ab, text) == 16, "ab text at 16");

PV5_STATIC_ASSERT(sizeof(pv5as) == 40, "pv5as is 40 bytes");
PV5_STATIC_ASSERT(offsetof(pv5as, axes) == 8, "as axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5as, kind) == 12, "as kind at 12");
PV5_STATIC_ASSERT(offsetof(pv5as, style) == 16, "as style at 16");
PV5_STATIC_ASSERT(offsetof(pv5as, width) == 20, "as width at 20");
PV5_STATIC_ASSERT(offsetof(pv5as, rgb) == 24, "as rgb at 24");
PV5_STATIC_ASSERT(offsetof(pv5as, n) == 36, "as n at 36");

PV5_STATIC_ASSERT(sizeof(pv5ad) == 24, "pv5ad is 24 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ad, axes) == 8, "ad axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ad, series) == 12, "ad series at 12");
PV5_STATIC_ASSERT(offsetof(pv5ad, replace) == 16, "ad replace at 16");
PV5_STATIC_ASSERT(offsetof(pv5ad, n) == 20, "ad n at 20");

PV5_STATIC_ASSERT(sizeof(pv5am) == 64, "pv5am is 64 bytes");
PV5_STATIC_ASSERT(offsetof(pv5am, axes) == 8, "am axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5am, series) == 12, "am series at 12");
PV5_STATIC_ASSERT(offsetof(pv5am, flags) == 16, "am flags at 16");
PV5_STATIC_ASSERT(offsetof(pv5am, ncolors) == 20, "am ncolors at 20");
PV5_STATIC_ASSERT(offsetof(pv5am, edge) == 24, "am edge at 24");
PV5_STATIC_ASSERT(offsetof(pv5am, offset) == 36, "am offset at 36");
PV5_STATIC_ASSERT(offsetof(pv5am, n) == 40, "am n at 40");
PV5_STATIC_ASSERT(offsetof(pv5am, vmin) == 48, "am vmin at 48");
PV5_STATIC_ASSERT(offsetof(pv5am, vmax) == 56, "am vmax at 56");
PV5_STATIC_ASSERT(sizeof(pv5ai) == 80, "pv5ai is 80 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ai, axes) == 8, "ai axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ai, iw) == 12, "ai iw at 12");
PV5_STATIC_ASSERT(offsetof(pv5ai, ih) == 16, "ai ih at 16");
PV5_STATIC_ASSERT(offsetof(pv5ai, ncolors) == 20, "ai ncolors at 20");
PV5_STATIC_ASSERT(offsetof(pv5ai, colorbar) == 24, "ai colorbar at 24");
PV5_STATIC_ASSERT(offsetof(pv5ai, n) == 28, "ai n at 28");
PV5_STATIC_ASSERT(offsetof(pv5ai, extent) == 32, "ai extent at 32");
PV5_STATIC_ASSERT(offsetof(pv5ai, vmin) == 64, "ai vmin at 64");
PV5_STATIC_ASSERT(offsetof(pv5ai, vmax) == 72, "ai vmax at 72");

PV5_STATIC_ASSERT(sizeof(pv5ae) == 24, "pv5ae is 24 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ae, axes) == 8, "ae axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ae, series) == 12, "ae series at 12");
PV5_STATIC_ASSERT(offsetof(pv5ae, offset) == 16, "ae offset at 16");
PV5_STATIC_ASSERT(offsetof(pv5ae, n) == 20, "ae n at 20");

PV5_STATIC_ASSERT(sizeof(pv5ac) == 80, "pv5ac is 80 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ac, axes) == 8, "ac axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ac, iw) == 12, "ac iw at 12");
PV5_STATIC_ASSERT(offsetof(pv5ac, ih) == 16, "ac ih at 16");
PV5_STATIC_ASSERT(offsetof(pv5ac, filled) == 20, "ac filled at 20");
PV5_STATIC_ASSERT(offsetof(pv5ac, nlevels) == 24, "ac nlevels at 24");
PV5_STATIC_ASSERT(offsetof(pv5ac, count) == 28, "ac count at 28");
PV5_STATIC_ASSERT(offsetof(pv5ac, ncolors) == 32, "ac ncolors at 32");
PV5_STATIC_ASSERT(offsetof(pv5ac, style) == 36, "ac style at 36");
PV5_STATIC_ASSERT(offsetof(pv5ac, width) == 40, "ac width at 40");
PV5_STATIC_ASSERT(offsetof(pv5ac, n) == 44, "ac n at 44");
PV5_STATIC_ASSERT(offsetof(pv5ac, extent) == 48, "ac extent at 48");
PV5_STATIC_ASSERT(offsetof(pv5at, axes) == 8, "at axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5at, size) == 12, "at size at 12");
PV5_STATIC_ASSERT(offsetof(pv5at, angle) == 16, "at angle at 16");
PV5_STATIC_ASSERT(offsetof(pv5at, just) == 20, "at just at 20");
PV5_STATIC_ASSERT(offsetof(pv5at, rgb) == 24, "at rgb at 24");
PV5_STATIC_ASSERT(offsetof(pv5at, x) == 40, "at x at 40");
PV5_STATIC_ASSERT(offsetof(pv5at, y) == 48, "at y at 48");
PV5_STATIC_ASSERT(offsetof(pv5at, text) == 56, "at text at 56");

PV5_STATIC_ASSERT(offsetof(pv5ag, axes) == 8, "ag axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ag, what) == 12, "ag what at 12");
PV5_STATIC_ASSERT(offsetof(pv5ag, arg) == 16, "ag arg at 16");
PV5_STATIC_ASSERT(offsetof(pv5ag, width) == 20, "ag width at 20");
PV5_STATIC_ASSERT(offsetof(pv5ag, rgb) == 24, "ag rgb at 24");
PV5_STATIC_ASSERT(offsetof(pv5ag, value) == 40, "ag value at 40");
PV5_STATIC_ASSERT(offsetof(pv5ag, text) == 48, "ag text at 48");

PV5_STATIC_ASSERT(sizeof(pv5ar) == 56, "pv5ar is 56 bytes");
PV5_STATIC_ASSERT(offsetof(pv5ar, axes) == 8, "ar axes at 8");
PV5_STATIC_ASSERT(offsetof(pv5ar, series) == 12, "ar series at 12");
PV5_STATIC_ASSERT(offsetof(pv5ar, replace) == 16, "ar replace at 16");
PV5_STATIC_ASSERT(offsetof(pv5ar, has) == 20, "ar has at 20");
PV5_STATIC_ASSERT(offsetof(pv5ar, capsize) == 24, "ar capsize at 24");
PV5_STATIC_ASSERT(offsetof(pv5ar, width) == 28, "ar width at 28");
PV5_STATIC_ASSERT(offsetof(pv5ar, rgb) == 32, "ar rgb at 32");
PV5_STATIC_ASSERT(offsetof(pv5ar, style) == 44, "ar style at 44");
PV5_STATIC_ASSERT(offsetof(pv5ar, n) == 48, "ar n at 48");

PV5_STATIC_ASSERT(sizeof(pv5aq) == 12, "pv5aq is 12 bytes");
PV5_STATIC_ASSERT(offsetof(pv5aq, axes) == 8, "aq axes at 8");
PV5_STATIC_ASSERT(PV5_AQ_LIM_OFF % 8 == 0, "aq limits on a double's boundary");
PV5_STATIC_ASSERT(offsetof(pv5sp, scale) == 8, "sp scale at 8");
PV5_STATIC_ASSERT(offsetof(pv5sp, size) == 16, "sp size at 16");
PV5_STATIC_ASSERT(offsetof(pv5sp, path) == 32, "sp path at 32");
PV5_STATIC_ASSERT(PV5_CC_AXES_OFF == PV5_SLOT3_OFF + 4, "cc axes right after the slots");
PV5_STATIC_ASSERT(PV5_CC_DATA_OFF % 8 == 0, "cc data point on a double's boundary");
PV5_STATIC_ASSERT(PV5_CC_AXES_SIZE == PV5_CC_DATA_OFF + 16, "cc data point is two doubles");
PV5_STATIC_ASSERT(PV5_AX_POINT_SIZE == 2 * sizeof(double), "as, ad point is two doubles");
PV5_STATIC_ASSERT(PV5_AX_SAMPLE_SIZE == sizeof(float), "ai, ae sample is a float");
PV5_STATIC_ASSERT(PV5_AX_RGB_SIZE == 3 * sizeof(float), "ai colour is three floats");

#endif /* PV5_PROTOCOL_H */
