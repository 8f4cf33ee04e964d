// The line state (style.cc): dash pattern, width and colour number, set by
// "st" and by every "dr" group, and the line colour table "st" loads.
// style.cc is their only writer and the only reader of the table: a
// drawing routine gets the state as a line_pen value, colour resolved.
#ifndef PV5_STYLE_H
#define PV5_STYLE_H

#include <stdint.h>

// A dash pattern: nseg lengths, on and off, in user units (0: solid).
struct lstyle {
  int32_t nseg;
  const float *segs;
};
// The six patterns, style numbers 1 to 6.
extern const lstyle linestyles[6];

// What one line or fill is drawn with.
struct line_pen {
  const lstyle *dash;  // one of linestyles
  int32_t width;       // user units; 0 is the thinnest line the screen shows
  float r, g, b;       // through the line colour table; black without one
};

// Back to start-up: line state zero, no line colour table (released).
void style_reset();
int32_t style(int32_t lstyle, int32_t lwidth, int32_t lfcolor, int32_t nc, const float *ents);
// The line state now, as a pen.
line_pen style_pen();
// A "fi" group's colour number becomes the line colour, the rest of the
// line state stays; answers the pen it fills with.
line_pen style_fill(int32_t color);

// For tests: the line state and the table's size, and entry i (false when
// there is no such entry).
void style_query(int32_t *linestyle, int32_t *linewidth, int32_t *linecolor, int32_t *ncolor);
bool style_color(int32_t i, float rgb[3]);

#endif  // PV5_STYLE_H
