// The window table: the slots and what is known of the display.  Plot
// coordinates and user units (docs/protocol.md, "The drawing model"): drawing
// multiplies plot coordinates by sx = sy = display width, and each context is
// scaled by content width / display width.
#include "wintable.h"

#include "protocol.h"

// EventWindow and gc keep the names of the platform the server was first
// written for (its windows and their graphics contexts).
namespace {

plat_window *EventWindow[PV5_NWIN];  // null: slot empty
cairo_t *gc[PV5_NWIN];               // context of the slot's window
uint8_t wvis[PV5_NWIN];              // created shown
int32_t cur;                         // current window number, any value
float width, height;                 // main display size in pixels
float sx, sy;                        // plot units to user units (= width)

bool in_table(int32_t wix) { return wix >= 0 && wix < PV5_NWIN; }

}  // namespace

void wintable_init() {
  int w = 0, h = 0;
  plat_display_size(&w, &h);
  width = (float)w;
  height = (float)h;
  sx = sy = width;
  cur = 0;
}

cairo_t *wintable_put(int32_t wix, plat_window *win, cairo_t *ctx) {
  cairo_t *old = gc[wix];
  EventWindow[wix] = win;
  gc[wix] = ctx;
  return old;
}

void wintable_take(int32_t wix, plat_window **win, cairo_t **ctx) {
  *win = EventWindow[wix];
  *ctx = gc[wix];
  EventWindow[wix] = nullptr;
  gc[wix] = nullptr;
  wvis[wix] = 0;
}

void wintable_set_shown(int32_t wix, bool shown) { wvis[wix] = shown; }

bool window_valid(int32_t wix) { return in_table(wix) && EventWindow[wix]; }

bool window_drawable(int32_t wix) {
  if (!window_valid(wix)) return false;
  cairo_status_t st = cairo_status(gc[wix]);
  if (st == CAIRO_STATUS_SUCCESS) return true;
  // A context in an error state keeps it for good and only leaks what it
  // is asked for: nothing is drawn into it.
  plat_diag("Window %d cannot be drawn into: %s", wix, cairo_status_to_string(st));
  return false;
}

int32_t window_current() { return cur; }

void window_make_current(int32_t wix) { cur = wix; }

plat_window *window_at(int32_t wix) { return window_valid(wix) ? EventWindow[wix] : nullptr; }

cairo_t *window_context(int32_t wix) { return window_valid(wix) ? gc[wix] : nullptr; }

bool window_shown(int32_t wix) { return window_valid(wix) && wvis[wix]; }

int32_t window_slot_of(const plat_window *win) {
  if (!win) return -1;
  for (int32_t k = 0; k < PV5_NWIN; k++)
    if (EventWindow[k] == win) return k;
  return -1;
}

int window_shown_count() {
  int n = 0;
  for (int32_t k = 0; k < PV5_NWIN; k++)
    if (EventWindow[k] && wvis[k]) n++;
  return n;
}

float window_display_width() { return width; }

float window_display_height() { return height; }

void window_plot_scale(float *x, float *y) {
  *x = sx;
  *y = sy;
}

bool window_target(int32_t wix, draw_target *t) {
  if (!window_drawable(wix)) return false;
  *t = {gc[wix], EventWindow[wix], sx, sy};
  return true;
}
