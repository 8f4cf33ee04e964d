// A window's picture at a new size, in a file, or both: the redraw after a
// resize, the "sv" record and Ctrl+S.  Each makes a canvas and replays the
// window's list onto it; a window that has forgotten its list gives its
// pixels instead.
//
// A file is written whole or not at all: into a temporary file beside it
// (opened here, so a failure has the system's reason), then renamed.
#include <errno.h>
#include <fcntl.h>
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

const char *fig_save_dir = ".";

namespace {

enum save_kind { SAVE_NONE, SAVE_PNG, SAVE_SVG, SAVE_PDF };

save_kind kind_of(const char *path) {
  const char *slash = strrchr(path, '/');
  const char *dot = strrchr(slash ? slash : path, '.');
  if (!dot) return SAVE_NONE;
  if (strcasecmp(dot, ".png") == 0) return SAVE_PNG;
  if (strcasecmp(dot, ".svg") == 0) return SAVE_SVG;
  if (strcasecmp(dot, ".pdf") == 0) return SAVE_PDF;
  return SAVE_NONE;
}

// cairo's stream writer onto a descriptor; the first failure's errno stays.
struct sink {
  int fd;
  int err;
};

cairo_status_t sink_write(void *closure, const unsigned char *data, unsigned int len) {
  sink *s = static_cast<sink *>(closure);
  while (len > 0) {
    ssize_t n = write(s->fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!s->err) s->err = n < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    len -= unsigned(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// The window's content size in pixels.
void content_size(int32_t wix, int *cw, int *ch) {
  plat_rect r;
  plat_window_content_bounds(window_at(wix), &r);
  *cw = r.right - r.left > 0 ? r.right - r.left : 1;
  *ch = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
}

// A y-up canvas for window wix on a surface of its content size times
// scale, prepared as the window's own context is.
fig_canvas canvas_on(cairo_surface_t *s, int32_t wix, double scale, bool vector) {
  int cw, ch;
  content_size(wix, &cw, &ch);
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
  cv.vector = vector;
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

void draw_picture(const fig_canvas &c, int32_t wix, double scale) {
  if (fig_remembers(wix))
    fig_replay(c, wix);
  else
    draw_pixels(c, wix, scale);
}

// Writes the picture in the chosen format to fd.  Answers 0, or -1 with why
// (errno's text or cairo's).
int write_picture(int fd, save_kind kind, int32_t wix, int scale, std::string *why) {
  sink out{fd, 0};
  int cw, ch;
  content_size(wix, &cw, &ch);
  cairo_status_t st;
  if (kind == SAVE_PNG) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw * scale, ch * scale);
    fig_canvas c = canvas_on(s, wix, scale, false);
    draw_picture(c, wix, scale);
    cairo_destroy(c.t.ctx);
    st = cairo_surface_status(s);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png_stream(s, sink_write, &out);
    cairo_surface_destroy(s);
  } else {
    // The page is the window: one point (PDF) or pixel (SVG) a pixel.
    cairo_surface_t *s = kind == SAVE_SVG
                             ? cairo_svg_surface_create_for_stream(sink_write, &out, cw, ch)
                             : cairo_pdf_surface_create_for_stream(sink_write, &out, cw, ch);
    if (kind == SAVE_PDF) cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "pv5");
    if (kind == SAVE_SVG) cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
    fig_canvas c = canvas_on(s, wix, 1, true);
    draw_picture(c, wix, 1);
    cairo_destroy(c.t.ctx);
    cairo_surface_finish(s);
    st = cairo_surface_status(s);
    cairo_surface_destroy(s);
  }
  if (st == CAIRO_STATUS_SUCCESS && !out.err) return 0;
  *why = out.err ? strerror(out.err) : cairo_status_to_string(st);
  return -1;
}

}  // namespace

void fig_redraw(int32_t wix) {
  fig_canvas c;
  if (!fig_remembers(wix) || !fig_window_canvas(wix, &c)) return;
  cairo_save(c.t.ctx);
  cairo_set_source_rgb(c.t.ctx, 1, 1, 1);
  cairo_paint(c.t.ctx);
  cairo_restore(c.t.ctx);
  fig_replay(c, wix);
  plat_window_synchronize(c.t.win);
}

int32_t fig_save(int32_t wix, int32_t scale, const char *path) {
  if (!window_valid(wix)) {
    plat_diag("Record \"sv\": there is no window %d to save", wix);
    return -1;
  }
  if (scale < 1 || scale > 4) {
    plat_diag("Record \"sv\": scale %d is outside 1..4", scale);
    return -1;
  }
  save_kind kind = kind_of(path);
  if (kind == SAVE_NONE) {
    plat_diag("Record \"sv\": %s does not end in .png, .svg or .pdf", path);
    return -1;
  }
  if (!window_drawable(wix)) return -1;
  int cw, ch;
  content_size(wix, &cw, &ch);
  // Past cairo's image limit the surface cannot be made; near it, it would
  // take gigabytes.
  const int64_t kMaxSide = 32767, kMaxPixels = int64_t(1) << 28;
  int64_t pw = int64_t(cw) * scale, ph = int64_t(ch) * scale;
  if (kind == SAVE_PNG && (pw > kMaxSide || ph > kMaxSide || pw * ph > kMaxPixels)) {
    plat_diag(
        "Record \"sv\": a PNG of %lld x %lld pixels is too large (at most %lld a side and "
        "%lld in all)",
        (long long)pw, (long long)ph, (long long)kMaxSide, (long long)kMaxPixels);
    return -1;
  }
  char suffix[48];
  snprintf(suffix, sizeof suffix, ".%d.tmp", int(getpid()));
  std::string tmp = std::string(path) + suffix;
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    plat_diag("Record \"sv\": cannot write %s: %s", path, strerror(errno));
    return -1;
  }
  std::string why;
  int rc = write_picture(fd, kind, wix, scale, &why);
  if (close(fd) < 0 && rc == 0) {
    why = strerror(errno);
    rc = -1;
  }
  if (rc == 0 && rename(tmp.c_str(), path) < 0) {
    why = strerror(errno);
    rc = -1;
  }
  if (rc < 0) {
    unlink(tmp.c_str());
    plat_diag("Record \"sv\": cannot write %s: %s", path, why.c_str());
  }
  return rc;
}

void fig_save_both(int32_t wix) {
  char stamp[32];
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
  std::string base = std::string(fig_save_dir) + "/pv5-window" + std::to_string(wix) + "-" + stamp;
  std::string pdf = base + ".pdf", png = base + ".png";
  if (fig_save(wix, 1, pdf.c_str()) == 0 && fig_save(wix, 1, png.c_str()) == 0)
    plat_diag("Window %d saved as %s and %s", wix, pdf.c_str(), png.c_str());
}
