// Text with pango on cairo, in the default sans font that fontconfig finds.
//
// Text must scale with the window as lines do, and "tm" must answer what
// "tx" draws at any window size, so nothing may depend on the device scale:
// hinting is off (outlines and advances are the font's own, unrounded), and
// every string is laid out once at a fixed reference size and then scaled
// by the context to its height.  The measure is then the layout's extent
// times that scale, whatever canvas the text goes to.  Glyphs are
// antialiased in grey (no subpixel colours: a saved PNG is no screen).
//
// A text with a "$...$" span is laid out from the markup mathtext.cc makes
// of it (scripts smaller and shifted, Greek letters), measure and drawing
// alike; any other text is laid out exactly as given.
#include <glib.h>
#include <math.h>
#include <pango/pangocairo.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "figure.h"
#include "figure/mathtext.h"

namespace {

// Layout size in user units: large enough that pango's 1/1024 units are far
// below a pixel once scaled, small enough for any font's tables.
const double kRefSize = 256;

PangoContext *text_context() {
  static PangoContext *ctx;
  if (ctx) return ctx;
  ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t *fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  PangoFontDescription *fd = pango_font_description_from_string("Sans");
  pango_font_description_set_absolute_size(fd, kRefSize * PANGO_SCALE);
  pango_context_set_font_description(ctx, fd);
  pango_font_description_free(fd);
  return ctx;
}

// s laid out at the reference size; its logical extent and baseline in
// reference units.
PangoLayout *layout_of(const char *s, PangoRectangle *logical, double *baseline) {
  PangoLayout *l = pango_layout_new(text_context());
  std::string markup;
  if (fig_math_markup(s, kRefSize * PANGO_SCALE, &markup))
    pango_layout_set_markup(l, markup.c_str(), -1);
  else
    pango_layout_set_text(l, s, -1);
  pango_layout_get_extents(l, nullptr, logical);
  *baseline = double(pango_layout_get_baseline(l)) / PANGO_SCALE;
  return l;
}

// The extents of strings measured before.  Axes measure every tick label,
// label and title each time they are laid out (a zoom step, a resize, a
// change of limits), mostly the same short strings again, and a pango
// layout costs far more than a look-up.  Direct-mapped by a hash of the
// text; texts too long for a slot are measured each time.  The extents are
// the font's and depend on nothing else, so the table is never cleared.
struct measured {
  char s[48];  // the text, 0-terminated; "" marks an empty slot
  PangoRectangle logical;
  double baseline;
};
measured measures[512];

measured *measure_slot(const char *s, size_t len) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < len; i++) h = (h ^ uint8_t(s[i])) * 16777619u;
  return &measures[h % (sizeof measures / sizeof measures[0])];
}

}  // namespace

char *fig_text_valid(const char *s, size_t len) {
  gchar *v = g_utf8_make_valid(s, gssize(len));
  char *r = strdup(v ? v : "");
  g_free(v);
  return r;
}

void fig_text_measure(float em, const char *s, float *w, float *h, float *descent) {
  PangoRectangle lr;
  double base;
  size_t len = strlen(s);
  measured *m = len > 0 && len < sizeof m->s ? measure_slot(s, len) : nullptr;
  if (m && strcmp(m->s, s) == 0) {
    lr = m->logical, base = m->baseline;
  } else {
    g_object_unref(layout_of(s, &lr, &base));
    if (m) memcpy(m->s, s, len + 1), m->logical = lr, m->baseline = base;
  }
  // Reference units to plot units: the height is the font size.
  double k = double(em) / kRefSize;
  double lh = double(lr.height) / PANGO_SCALE;
  if (w) *w = float(double(lr.width) / PANGO_SCALE * k);
  if (h) *h = float(lh * k);
  if (descent) *descent = float((lh + double(lr.y) / PANGO_SCALE - base) * k);
}

void fig_draw_text(const fig_canvas &c, const fig_text &t) {
  if (!t.s[0]) return;
  PangoRectangle lr;
  double base;
  PangoLayout *l = layout_of(t.s, &lr, &base);
  cairo_t *cr = c.t.ctx;
  double k = double(t.height) * double(c.t.sx) / kRefSize;
  // A scale cairo cannot invert (a subnormal height rounds it to 0) would
  // leave the context in an error state for good, losing every later
  // drawing; text that small has no ink anyway.
  if (!(fabs(k) >= 1e-9 && fabs(k) <= 1e9)) {
    g_object_unref(l);
    return;
  }
  cairo_save(cr);
  cairo_set_source_rgba(cr, t.pen.r, t.pen.g, t.pen.b, 1.0);
  cairo_translate(cr, double(t.x) * c.t.sx, double(t.y) * c.t.sy);
  // The context is y-up: a positive turn is counter-clockwise on the page.
  cairo_rotate(cr, double(t.angle) * M_PI / 180.0);
  cairo_scale(cr, k, -k);  // pango lays out y-down
  cairo_move_to(cr, -double(lr.x) / PANGO_SCALE - double(t.just) * lr.width / PANGO_SCALE, -base);
  pango_cairo_show_layout(cr, l);
  cairo_restore(cr);
  g_object_unref(l);
}
