// The user's moves over axes.  winevents.cc hands every mouse and key event
// of a plot window here; each is turned into device pixels of the window
// (y down from the content's top-left, a pointer at the centre of its
// pixel), the axes under it found through axes_view.h, and the new view
// worked out by view.cc and handed back to the axes, which redraw.  Nothing
// here draws into the window's picture: the rubber band and the readout go
// into the overlay, so no save ever shows them.
//
// A drag belongs to the axes it started in and works from what that axes
// was at the press: a pan always moves by the whole way from the press
// point, so the view does not drift with the number of motion events, and
// a relaid frame meanwhile does not bend it.
//
// The overlay is shared with the cursor, which clears it when it comes up
// and drops it when it ends; so it is never held between events, only
// asked for (plat_overlay_begin answers the one there is) while no cursor
// is up.
#include "explore.h"

#include <math.h>
#include <pango/pangocairo.h>
#include <string.h>

#include "axes/axes_view.h"
#include "axes/view.h"
#include "cursor.h"

namespace {

// Home goes through the axes a window may hold, numbered from 0.
constexpr int kMaxAxes = 256;

struct drag_state {
  bool on;
  plat_window *win;
  int32_t wix;
  int axes;
  int button;
  bool pan;
  view_geom at_press;
  double px0, py0;  // the press, device pixels
  double px, py;    // the latest point
};
drag_state drag;

// The readout, and the window whose overlay this module last drew into.
plat_window *overlay_win;
char readout[96];

// The event's point in the window's device pixels.
void device_point(const plat_event *ev, double *px, double *py) {
  plat_rect r;
  plat_window_content_bounds(ev->win, &r);
  *px = ev->x - r.left + 0.5;
  *py = ev->y - r.top + 0.5;
}

bool geometry(int32_t wix, int a, view_geom *g) {
  return axes_geometry(wix, a, g->frame, g->lim, &g->xlog, &g->ylog);
}

// The readout for (px, py): the data point under it, or nothing when no
// axes is there.
void update_readout(int32_t wix, double px, double py) {
  readout[0] = 0;
  view_geom g;
  int a = axes_at(wix, px, py);
  if (a >= 0 && geometry(wix, a, &g)) view_readout(g, px, py, readout, sizeof readout);
}

void draw_band(cairo_t *c) {
  const double *f = drag.at_press.frame;
  auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
  double l = clamp(drag.px0 < drag.px ? drag.px0 : drag.px, f[0], f[2]);
  double r = clamp(drag.px0 < drag.px ? drag.px : drag.px0, f[0], f[2]);
  double t = clamp(drag.py0 < drag.py ? drag.py0 : drag.py, f[1], f[3]);
  double b = clamp(drag.py0 < drag.py ? drag.py : drag.py0, f[1], f[3]);
  // On pixel centres, so a 1-pixel line stays sharp.
  cairo_rectangle(c, int(l) + 0.5, int(t) + 0.5, int(r) - int(l), int(b) - int(t));
  cairo_set_source_rgba(c, 0.2, 0.4, 0.9, 0.15);
  cairo_fill_preserve(c);
  cairo_set_source_rgba(c, 0, 0, 0, 1);
  cairo_set_line_width(c, 1);
  cairo_stroke(c);
}

// The readout in the bottom-right corner, dark on a light box that keeps it
// legible over any plot.
void draw_readout(cairo_t *c, int w, int h) {
  PangoLayout *layout = pango_cairo_create_layout(c);
  PangoFontDescription *font = pango_font_description_from_string("Sans 9");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, readout, -1);
  int tw, th;
  pango_layout_get_pixel_size(layout, &tw, &th);
  const int pad = 3;
  double x = w - tw - 2 * pad, y = h - th - 2 * pad;
  cairo_rectangle(c, x, y, tw + 2 * pad, th + 2 * pad);
  cairo_set_source_rgba(c, 1, 1, 1, 0.85);
  cairo_fill(c);
  cairo_set_source_rgba(c, 0, 0, 0, 1);
  cairo_move_to(c, x + pad, y + pad);
  pango_cairo_show_layout(c, layout);
  g_object_unref(layout);
}

// Shows in win's overlay what there is to show for it, or drops the
// overlay when there is nothing.  Only win itself is touched: a window this
// module drew into before has had its exited event, or is gone.  present:
// show it now; otherwise the next present of the window (a redraw the axes
// present) shows it.
void paint(plat_window *win, bool present = true) {
  bool band = drag.on && !drag.pan && drag.win == win;
  if (!band && !readout[0]) {
    if (overlay_win == win) plat_overlay_end(win);
    overlay_win = nullptr;
    return;
  }
  overlay_win = win;
  cairo_t *c = plat_overlay_begin(win);
  if (!c) return;
  plat_rect r;
  plat_window_content_bounds(win, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  cairo_save(c);
  cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
  cairo_paint(c);
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  // The overlay is y up like the window; device pixels are y down.
  cairo_translate(c, 0, h);
  cairo_scale(c, 1, -1);
  if (band) draw_band(c);
  if (readout[0]) draw_readout(c, w, h);
  cairo_restore(c);
  if (present) plat_overlay_flush(win);
}

void end_drag() { drag = drag_state{}; }

int32_t press(int32_t wix, const plat_event *ev, double px, double py) {
  bool shift = ev->mods & kPlatModShift;
  bool pan = ev->ch == kPlatButtonMiddle || (ev->ch == kPlatButtonLeft && shift);
  if (drag.on || (ev->ch != kPlatButtonLeft && !pan)) return kPlatNotHandled;
  int a = axes_at(wix, px, py);
  view_geom g;
  if (a < 0 || !geometry(wix, a, &g) || !view_valid(g)) return kPlatNotHandled;
  drag = {true, ev->win, wix, a, ev->ch, pan, g, px, py, px, py};
  return kPlatHandled;
}

// Sets axes a's view to lim, keeping data point (x, y) at device point (px,
// py) as the move promised: a new view lays the axes out anew, and tick
// labels of another width move the frame, so when the point has moved the
// view is panned once more by what it moved.
void set_view_holding(int32_t wix, int a, const double lim[4], double x, double y, double px,
                      double py) {
  axes_set_view(wix, a, lim);
  view_geom g;
  double qx, qy, fixed[4];
  if (!geometry(wix, a, &g) || !view_to_device(g, x, y, &qx, &qy)) return;
  if (fabs(qx - px) < 0.5 && fabs(qy - py) < 0.5) return;
  if (view_pan(g, px - qx, py - qy, fixed) == kViewOk) axes_set_view(wix, a, fixed);
}

// The pan to the pointer's place now: the view at the press moved by the
// whole way, the point pressed on under the pointer.
void pan_to(double px, double py) {
  double lim[4], x, y;
  if (view_pan(drag.at_press, px - drag.px0, py - drag.py0, lim) != kViewOk) return;
  if (view_to_data(drag.at_press, drag.px0, drag.py0, &x, &y))
    set_view_holding(drag.wix, drag.axes, lim, x, y, px, py);
  else
    axes_set_view(drag.wix, drag.axes, lim);
}

int32_t release(const plat_event *ev, double px, double py) {
  if (!drag.on || drag.win != ev->win || ev->ch != drag.button) return kPlatNotHandled;
  if (drag.pan) {
    pan_to(px, py);
    end_drag();
    return kPlatHandled;
  }
  drag_state d = drag;
  // The band goes with the redraw of the zoomed axes rather than a frame
  // after it (when the readout keeps the overlay; an overlay dropped is
  // presented at once).
  end_drag();
  paint(ev->win, false);
  double lim[4];
  if (view_zoom_box(d.at_press, d.px0, d.py0, px, py, lim) == kViewOk)
    axes_set_view(d.wix, d.axes, lim);
  return kPlatHandled;
}

int32_t wheel(int32_t wix, const plat_event *ev, double px, double py) {
  int a = axes_at(wix, px, py);
  view_geom g;
  if (a < 0 || !geometry(wix, a, &g)) return kPlatNotHandled;
  double lim[4], x, y;
  if (view_wheel(g, px, py, ev->ch, lim) == kViewOk && view_to_data(g, px, py, &x, &y))
    set_view_holding(wix, a, lim, x, y, px, py);
  return kPlatHandled;
}

int32_t mouse(int32_t wix, const plat_event *ev) {
  double px, py;
  device_point(ev, &px, &py);
  int32_t st = kPlatNotHandled;
  switch (ev->kind) {
    case kPlatMouseDown:
      st = press(wix, ev, px, py);
      break;
    case kPlatMouseDragged:
      if (!drag.on || drag.win != ev->win) break;
      drag.px = px;
      drag.py = py;
      if (drag.pan) pan_to(px, py);
      st = kPlatHandled;
      break;
    case kPlatMouseUp:
      st = release(ev, px, py);
      break;
    case kPlatMouseWheelMoved:
      st = wheel(wix, ev, px, py);
      break;
    case kPlatMouseMoved:
      break;
    case kPlatMouseExited:
      // A drag goes on outside the window; otherwise nothing is under the
      // pointer any more.
      if (drag.on && drag.win == ev->win) return kPlatHandled;
      readout[0] = 0;
      paint(ev->win);
      return kPlatNotHandled;
    default:
      return kPlatNotHandled;
  }
  // The view may have changed under the pointer: the readout follows.
  update_readout(wix, px, py);
  if (ev->kind == kPlatMouseMoved && readout[0]) st = kPlatHandled;
  paint(ev->win);
  return st;
}

// h or Home: every axes of the window back to the client's view.
int32_t home(int32_t wix, const plat_event *ev) {
  bool any = false;
  for (int a = 0; a < kMaxAxes; a++) {
    view_geom g;
    if (!geometry(wix, a, &g)) continue;
    axes_home(wix, a);
    any = true;
  }
  if (!any) return kPlatNotHandled;
  if (drag.win == ev->win) end_drag();
  // The readout of the pointer, if it is in this window, in the view now.
  int x, y;
  plat_rect r;
  plat_global_mouse(&x, &y);
  plat_window_content_bounds(ev->win, &r);
  readout[0] = 0;
  if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
    update_readout(wix, x - r.left + 0.5, y - r.top + 0.5);
  paint(ev->win);
  return kPlatHandled;
}

}  // namespace

int32_t explore_event(int32_t wix, const plat_event *ev) {
  if (!ev || !ev->win || cursor_up()) return kPlatNotHandled;
  if (ev->cls == kPlatClassMouse) return mouse(wix, ev);
  if (ev->cls != kPlatClassKeyboard) return kPlatNotHandled;
  bool h = ev->kind == kPlatKeyRawKeyDown && ev->ch == 'h';
  bool home_key = ev->kind == kPlatKeyNamedKeyDown && ev->ch == kPlatKeyHome;
  return h || home_key ? home(wix, ev) : kPlatNotHandled;
}

void explore_window_changed(const plat_window *win) {
  if (drag.on && drag.win == win) end_drag();
  if (overlay_win == win) {
    overlay_win = nullptr;
    readout[0] = 0;
  }
}

void explore_reset() {
  end_drag();
  overlay_win = nullptr;
  readout[0] = 0;
}
