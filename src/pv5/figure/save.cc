// A window's picture in a file: the "sv" record and Ctrl+S.  A canvas on a
// surface of the format the file's extension names, the window's list
// replayed onto it (a window that has forgotten its list gives its pixels
// instead), the bytes written whole or not at all through the platform's
// one writer of whole files (a temporary file beside it, then renamed).
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <string>

#include "figure.h"
#include "platform/platform.h"

namespace {

// The window's content size in pixels.
void content_size(int32_t wix, int *cw, int *ch) {
  plat_rect r;
  plat_window_content_bounds(window_at(wix), &r);
  *cw = r.right - r.left > 0 ? r.right - r.left : 1;
  *ch = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
}

cairo_surface_t *png_surface(cairo_write_func_t, void *, double w, double h) {
  return cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
}

// The page is the window at the screen's size: its pixels times 72 / dpi
// points, one user unit a point in both formats.
cairo_surface_t *svg_surface(cairo_write_func_t out, void *sink, double w, double h) {
  cairo_surface_t *s = cairo_svg_surface_create_for_stream(out, sink, w, h);
  cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PT);
  return s;
}

cairo_surface_t *pdf_surface(cairo_write_func_t out, void *sink, double w, double h) {
  cairo_surface_t *s = cairo_pdf_surface_create_for_stream(out, sink, w, h);
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "pv5");
  return s;
}

// The formats a window saves as.  A vector format's surface writes itself
// as it is drawn on and finished, at scale 1; a pixel format's is drawn at
// the scale asked for and then written as a PNG.
struct save_format {
  const char *ext;
  cairo_surface_t *(*surface)(cairo_write_func_t out, void *sink, double w, double h);
  bool vector;
};

const save_format formats[] = {
    {".png", png_surface, false},
    {".svg", svg_surface, true},
    {".pdf", pdf_surface, true},
};

const save_format *format_of(const char *path) {
  const char *slash = strrchr(path, '/');
  const char *dot = strrchr(slash ? slash : path, '.');
  if (!dot) return nullptr;
  for (const save_format &f : formats)
    if (strcasecmp(dot, f.ext) == 0) return &f;
  return nullptr;
}

// A y-up canvas for window wix on a surface of its content size times
// scale, prepared as the window's own context is, on the device the format
// calls for.
fig_canvas canvas_on(cairo_surface_t *s, int32_t wix, double scale, bool vector, double cw,
                     double ch) {
  cairo_t *c = cairo_create(s);
  // White under everything, as an erased window is.
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  cairo_translate(c, 0, ch * scale);
  double k = scale * cw / window_display_width();
  cairo_scale(c, k, -k);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  fig_canvas cv;
  cv.t.ctx = c;
  cv.t.win = window_at(wix);
  window_plot_scale(&cv.t.sx, &cv.t.sy);
  cv.dev = vector ? &fig_vector_device : &fig_pixel_device;
  cv.cw = cw, cv.ch = ch;
  cv.t.aspect = ch / cw;
  return cv;
}

// The picture of a window that has forgotten its list: its backing store,
// scale times its size, without smoothing.
void draw_pixels(const fig_canvas &c, int32_t wix, double scale) {
  cairo_surface_t *store = cairo_get_target(window_context(wix));
  cairo_t *cr = c.t.ctx;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, scale, scale);
  cairo_pattern_t *p = cairo_pattern_create_for_surface(store);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

struct picture {
  const save_format *fmt;
  int32_t wix;
  int scale;
  double dpi;
  double cw, ch;  // the content's size the page stands for, window pixels
};

// Writes the picture in its format to fd (a plat_file_writer).  Answers 0,
// or -1 with why (errno's text or cairo's).
int write_picture(int fd, void *arg, char *why, size_t whylen) {
  const picture &p = *static_cast<const picture *>(arg);
  plat_fd_sink out{fd, 0};
  double cw = p.cw, ch = p.ch;
  double scale = p.fmt->vector ? 72.0 / p.dpi : p.scale;
  cairo_surface_t *s = p.fmt->surface(plat_fd_sink_write, &out, cw * scale, ch * scale);
  fig_canvas c = canvas_on(s, p.wix, scale, p.fmt->vector, cw, ch);
  if (fig_remembers(p.wix))
    fig_replay(c, p.wix);
  else
    draw_pixels(c, p.wix, scale);
  cairo_destroy(c.t.ctx);
  cairo_status_t st;
  if (p.fmt->vector) {
    cairo_surface_finish(s);
    st = cairo_surface_status(s);
  } else {
    st = cairo_surface_status(s);
    if (st == CAIRO_STATUS_SUCCESS)
      st = cairo_surface_write_to_png_stream(s, plat_fd_sink_write, &out);
  }
  cairo_surface_destroy(s);
  if (st == CAIRO_STATUS_SUCCESS && !out.err) return 0;
  snprintf(why, whylen, "%s", out.err ? strerror(out.err) : cairo_status_to_string(st));
  return -1;
}

}  // namespace

int32_t fig_save(int32_t wix, int32_t scale, double dpi, const char *path, const char *who) {
  return fig_save_page(wix, scale, dpi, 0, 0, path, who);
}

int32_t fig_save_page(int32_t wix, int32_t scale, double dpi, double width_in, double height_in,
                      const char *path, const char *who) {
  if (!window_valid(wix)) {
    plat_diag("%s: there is no window %d to save", who, wix);
    return -1;
  }
  if (scale < 1 || scale > 4) {
    plat_diag("%s: scale %d is outside 1..4", who, scale);
    return -1;
  }
  const save_format *fmt = format_of(path);
  if (!fmt) {
    plat_diag("%s: %s does not end in .png, .svg or .pdf", who, path);
    return -1;
  }
  if (!window_drawable(wix)) return -1;
  int cw, ch;
  content_size(wix, &cw, &ch);
  if (width_in > 0) {
    // The page in window pixels at the screen's dpi, whole ones.
    cw = int(lround(width_in * dpi)), ch = int(lround(height_in * dpi));
    if (cw < 1) cw = 1;
    if (ch < 1) ch = 1;
  }
  // Past cairo's image limit the surface cannot be made; near it, it would
  // take gigabytes.
  const int64_t kMaxSide = 32767, kMaxPixels = int64_t(1) << 28;
  int64_t pw = int64_t(cw) * scale, ph = int64_t(ch) * scale;
  if (!fmt->vector && (pw > kMaxSide || ph > kMaxSide || pw * ph > kMaxPixels)) {
    plat_diag("%s: a PNG of %lld x %lld pixels is too large (at most %lld a side and %lld in all)",
              who, (long long)pw, (long long)ph, (long long)kMaxSide, (long long)kMaxPixels);
    return -1;
  }
  char suffix[48];
  snprintf(suffix, sizeof suffix, ".%d.tmp", int(getpid()));
  std::string tmp = std::string(path) + suffix;
  picture pic{fmt, wix, scale, dpi, double(cw), double(ch)};
  char why[256];
  if (plat_write_whole(path, tmp.c_str(), write_picture, &pic, why, sizeof why) == 0) return 0;
  plat_diag("%s: cannot write %s: %s", who, path, why);
  return -1;
}

void fig_save_both(int32_t wix, double dpi) {
  char stamp[32];
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
  std::string base =
      std::string(fig_save_dir()) + "/pv5-window" + std::to_string(wix) + "-" + stamp;
  std::string pdf = base + ".pdf", png = base + ".png";
  // Said as the window's own save: no record asked for it.
  char who[48];
  snprintf(who, sizeof who, "Window %d, saving", wix);
  if (fig_save(wix, 1, dpi, pdf.c_str(), who) == 0 && fig_save(wix, 1, dpi, png.c_str(), who) == 0)
    plat_diag("Window %d saved as %s and %s", wix, pdf.c_str(), png.c_str());
}
