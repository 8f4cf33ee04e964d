// Opening and closing the platform, and the calls that only pick the backend.
// plat_open and plat_close mirror each other step by step; closing what was
// never opened does nothing.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "internal.h"

// Opens and closes the platform and forwards the calls that only need the backend. plat_open
// resets the loop and the record, picks the X11 or headless backend table and opens it, then the
// snapshot directory and, headless only, the input script; a failure after the backend opened
// calls plat_close to undo it. plat_close runs only when opened: it disposes of the windows and
// closes each source before the backend. Descriptor fields start at -1, meaning none.
plat_state plat = [] {
  plat_state s{};
  s.msgfd = -1;
  s.wakefd = -1;
  s.sigpipe[0] = s.sigpipe[1] = -1;
  s.logfd = -1;
  s.client_fd = -1;
  return s;
}();

void plat_errtext(char *err, size_t errlen, const char *fmt, ...) {
  if (!err || errlen == 0) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(err, errlen, fmt, ap);
  va_end(ap);
}

int plat_open(const plat_options *opt, char *err, size_t errlen) {
  if (plat.opened) {
    plat_errtext(err, errlen, "platform already open");
    return -1;
  }
  plat_options none{};
  if (!opt) opt = &none;
  plat_loop_reset();
  plat.record = plat_record{};
  plat.mouse_x = plat.mouse_y = -1;  // off-screen until the input moves it
  plat.ops = opt->backend == PLAT_X11 ? &plat_x11_ops : &plat_headless_ops;
  // The backend failed, so plat.ops is cleared and opened stays false, and a later plat_close does
  // nothing.
  if (plat.ops->open(opt, err, errlen) < 0) {
    plat.ops = nullptr;
    return -1;
  }
  plat.opened = true;
  // opened is already set here, so the plat_close on this failure path also closes the backend.
  if (opt->snapshot_dir && plat_snapshot_open(opt->snapshot_dir, err, errlen) < 0) {
    plat_close();
    return -1;
  }
  if (opt->backend == PLAT_HEADLESS && opt->input_path &&
      plat_input_open(opt->input_path, err, errlen) < 0) {
    plat_close();
    return -1;
  }
  return 0;
}

void plat_close() {
  if (!plat.opened) return;
  plat_input_close();
  while (plat.windows) plat_window_dispose(plat.windows);
  plat_free_doomed();
  if (plat.icon) cairo_surface_destroy(plat.icon);
  plat.icon = nullptr;
  plat_snapshot_close();
  plat_signal_close();
  plat_msgport_close();
  plat_client_unwatch();
  plat.ops->close();
  plat.ops = nullptr;
  plat_loop_reset();
  plat.opened = false;
}

void plat_display_size(int *w, int *h) {
  *w = plat.display_w;
  *h = plat.display_h;
}

double plat_display_dpi() { return plat.opened ? plat.dpi : 0; }

double plat_dpi_from(const char *resources, int px, int mm) {
  // Desktops set Xft.dpi to the resolution they scale text for; it wins
  // over the monitor's own size, which is often made up.
  for (const char *p = resources; p && *p;) {
    const char *end = strchr(p, '\n');
    // strtod skips the blank after the colon, so "Xft.dpi: 96" gives 96; values outside 10..2400
    // fall through to the next line.
    if (strncmp(p, "Xft.dpi:", 8) == 0) {
      double d = strtod(p + 8, nullptr);
      if (d >= 10 && d <= 2400) return d;
    }
    p = end ? end + 1 : nullptr;
  }
  if (px > 0 && mm > 0) {
    // 1920 px over 508 mm gives 1920 * 25.4 / 508 = 96.
    double d = px * 25.4 / mm;
    if (d >= 10 && d <= 2400) return d;
  }
  return 0;
}

int plat_set_icon(const char *png_path) {
  if (!png_path) return -1;
  cairo_surface_t *img = cairo_image_surface_create_from_png(png_path);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return -1;
  }
  // Desktops show icons small; a large PNG would make a huge property.
  int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  int side = w > h ? w : h;
  // A 512x256 PNG gives k = 0.25 and a 128x64 icon; a 1000x1 one truncates its height to 0, kept
  // at 1.
  double k = side > 128 ? 128.0 / side : 1.0;
  int iw = int(w * k) > 0 ? int(w * k) : 1, ih = int(h * k) > 0 ? int(h * k) : 1;
  cairo_surface_t *icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
  cairo_t *c = cairo_create(icon);
  cairo_scale(c, k, k);
  cairo_set_source_surface(c, img, 0, 0);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_destroy(img);
  cairo_surface_flush(icon);
  if (plat.icon) cairo_surface_destroy(plat.icon);
  plat.icon = icon;
  if (plat.ops && plat.ops->icon) plat.ops->icon(icon);
  return 0;
}

void plat_global_mouse(int *x, int *y) {
  if (plat.ops) {
    plat.ops->global_mouse(x, y);
  } else {
    *x = *y = -1;
  }
}

void plat_beep() {
  if (!plat.ops) return;
  plat.ops->beep();
  plat_log("beep");
}

const plat_record *plat_headless_record() { return &plat.record; }

bool plat_has_display() { return plat.ops == &plat_x11_ops; }

bool plat_user_input_ended() {
  // Only the headless backend can run out of input; with X11 this is always false.
  return plat.ops == &plat_headless_ops && plat.queue.empty() && plat_input_ended();
}
