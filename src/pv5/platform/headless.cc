// The headless backend: windows live in memory only.  It records what a
// screen would have shown (frames presented, beeps) for tests; the snapshots
// and the events log make the rest visible from outside the process.
#include "internal.h"

static int hl_open(const plat_options *opt, char *err, size_t errlen) {
  int w = opt->display_w, h = opt->display_h;
  if (w == 0 && h == 0) {
    w = 1280;
    h = 1024;
  }
  if (w <= 0 || h <= 0) {
    plat_errtext(err, errlen, "invalid display size %dx%d", w, h);
    return -1;
  }
  plat.display_w = w;
  plat.display_h = h;
  plat.dpi = 0;  // no monitor: the default resolution
  return 0;
}

static void hl_close() {}
static int hl_fd() { return -1; }
static int hl_window_create(plat_window *) { return 0; }
static void hl_window_destroy(plat_window *) {}
static void hl_window_title(plat_window *) {}
static void hl_window_bounds(plat_window *) {}

// One active window at a time, raised to the top: what a desktop does.
static void hl_window_select(plat_window *win) {
  for (plat_window *w = plat.windows; w; w = w->next) w->active = w == win;
  plat_window **p = &plat.windows;
  while (*p && *p != win) p = &(*p)->next;
  if (*p) {
    *p = win->next;
    win->next = plat.windows;
    plat.windows = win;
  }
}

// A window shown comes to the front and takes the focus.
static void hl_window_show(plat_window *win) { hl_window_select(win); }

static void hl_present(plat_window *, bool) { plat.record.presents++; }

static void hl_global_mouse(int *x, int *y) {
  *x = plat.mouse_x;
  *y = plat.mouse_y;
}

static void hl_beep() { plat.record.beeps++; }
static void hl_icon(cairo_surface_t *) {}

// Filled slot by slot, by name: a slot added to plat_ops cannot shift the others.
static plat_ops hl_table() {
  plat_ops o{};  // a slot left out stays null
  o.open = hl_open;
  o.close = hl_close;
  o.fd = hl_fd;
  // pump, idle: no display to drain or flush
  o.window_create = hl_window_create;
  o.window_destroy = hl_window_destroy;
  o.window_show = hl_window_show;
  o.window_title = hl_window_title;
  o.window_bounds = hl_window_bounds;
  o.window_select = hl_window_select;
  o.present = hl_present;
  o.global_mouse = hl_global_mouse;
  o.beep = hl_beep;
  o.icon = hl_icon;
  return o;
}

const plat_ops plat_headless_ops = hl_table();
