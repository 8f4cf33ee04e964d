// The graphic cursor.  A "cc" or "ct" command puts a transparent overlay over
// the current plot window's content, draws a full-window cross hair (and, if
// asked, a rubber band from an anchor) into it, and runs a nested event loop
// until the user answers: one key or a mouse click for "cc", a line of text
// for "ct" (where a click only moves the cross hair).  Events the loop does
// not consume go on to the current window, so the user can still move,
// resize and close plot windows meanwhile (winevents.cc).  The plot's own
// backing store is never drawn into.
//
// cx and cy hold the cross hair's offset from the overlay's lower-left corner
// in units of the display width: multiplied by sx (= width) they are overlay
// pixels.  The answer divides them by the content width again, which puts it
// in plot coordinates.
#include "cursor.h"

#include <stdio.h>
#include <string.h>

#include "orphan.h"
#include "protocol.h"
#include "wintable.h"

static plat_window *cwin;  // the window carrying the overlay while the cursor is up
static cairo_t *cgc;       // overlay context; null unless a cursor interaction runs
static float cx, cy;       // cross-hair position, in display-width units

static void crosshair(plat_window *win, cairo_t *ctx, int32_t opts, float ox, float oy);

void cursor_reset() {
  cwin = nullptr;
  cgc = nullptr;
  cx = cy = 0;
}

void cursor_window_gone(plat_window *win) {
  if (!cgc || cwin != win) return;
  plat_overlay_end(win);
  cgc = nullptr;
  cwin = nullptr;
}

void cursor_window_rescaled(int32_t wix, plat_window *win) {
  if (!cgc || wix != window_current() || cwin != win) return;
  plat_overlay_update_bounds(win);
  crosshair(cwin, cgc, 0, cx, cy);
}

bool cursor_up() { return cgc != nullptr; }

int32_t MyPtInRect(Point pt, const plat_rect *r) {
  return pt.h >= r->left && pt.h <= r->right && pt.v >= r->top && pt.v <= r->bottom;
}

// A content extent in pixels as a divisor: a degenerate window must not turn
// the position into NaN, which would also put the overlay context into a
// permanent error state.
static float extent(int lo, int hi) { return hi > lo ? float(hi - lo) : 1.0f; }

// Places the cross hair at global point pt of content rectangle r.
static void place(Point pt, const plat_rect *r, float xsiz, float ysiz) {
  const float width = window_display_width();
  cx = (pt.h - r->left) / xsiz;
  cy = (r->bottom - pt.v) / ysiz;
  cx = (xsiz / width) * cx;
  cy = (ysiz / width) * cy;
}

// The key a button press answers "cc" with, as plotting libraries have it:
// 'A' left, 'D' middle, 'X' right; 0 for other buttons (wheel), which do not
// answer.
static int32_t click_key(int button) {
  switch (button) {
    case kPlatButtonLeft:
      return 'A';
    case kPlatButtonMiddle:
      return 'D';
    case kPlatButtonRight:
      return 'X';
    default:
      return 0;
  }
}

static void store_int(unsigned char *res, size_t reslen, int32_t v) {
  if (reslen >= sizeof v) memcpy(res, &v, sizeof v);
}

// What a refused or abandoned cursor leaves in the result slots: no key,
// or an empty text.
static void no_answer(bool string, unsigned char *res, size_t reslen) {
  if (string) {
    if (reslen > 0) res[0] = 0;
  } else {
    store_int(res, reslen, 0);
  }
}

// One cursor interaction, from the overlay's start to the answer.
struct session {
  bool string;         // "ct": a line of text; "cc": one key or click
  int32_t opts;        // PV5_CURSOR_* bits
  int32_t cur;         // the window number it was asked for
  plat_window *win;    // that window
  plat_rect r;         // its content, global pixels
  float xsiz, ysiz;    // the content's extent, as divisors
  float ox, oy;        // the rubber band's anchor, overlay units
  unsigned char *res;  // result slot 3 and the room from there
  size_t reslen;
  size_t n;  // "ct" bytes stored so far
};

// Headless with no input script, or one read to its end: no key can ever
// come, and a batch job would hang.  Refused at once, as nobody can answer,
// with the cross hair's position at the centre.
static int32_t refuse_unanswerable(const session &s, float *x, float *y) {
  plat_diag("No user can answer \"%s\": %s", s.string ? "ct" : "cc",
            plat_input_given() ? "the input has ended" : "headless without --input");
  *x = 0.5f;
  *y = 0.5f * s.ysiz / s.xsiz;
  no_answer(s.string, s.res, s.reslen);
  return -1;
}

// The window comes forward (and beeps if asked) and the cross hair starts
// where the pointer is, or at the centre when the pointer is elsewhere.
static void raise_cross_hair(const session &s) {
  const float width = window_display_width();
  plat_window_select(s.win);
  if (s.opts & PV5_CURSOR_BEEP) plat_beep();
  plat_window_flush(s.win);
  Point pt;
  plat_global_mouse(&pt.h, &pt.v);
  if (MyPtInRect(pt, &s.r) && !plat_window_is_collapsed(s.win)) {
    place(pt, &s.r, s.xsiz, s.ysiz);
  } else {
    cx = (s.xsiz / width) * 0.5f;
    cy = (s.ysiz / width) * 0.5f;
  }
  crosshair(cwin, cgc, s.opts, s.ox, s.oy);
}

// A key: true once it has answered ("cc": any key; "ct": Return or Escape
// ends the text).
static bool take_key(session &s, const plat_event &ev) {
  unsigned char c = (unsigned char)(ev.ch & 0xff);
  if (!s.string) {
    store_int(s.res, s.reslen, c);
    return true;
  }
  if (c == kPlatKeyReturn || c == kPlatKeyEscape) c = 0;
  // The text stops growing where the buffer ends: the last byte that fits
  // is kept for the terminating 0.
  if (s.n + 1 < s.reslen || (c == 0 && s.n < s.reslen)) s.res[s.n++] = c;
  return c == 0;
}

// The pointer over the plot moves the cross hair; true when a press there
// answers "cc".
static bool take_mouse(session &s, const plat_event &ev) {
  plat_window_content_bounds(s.win, &s.r);
  Point at = {ev.y, ev.x};
  if (!MyPtInRect(at, &s.r) || plat_window_is_collapsed(s.win)) return false;
  s.xsiz = extent(s.r.left, s.r.right);
  s.ysiz = extent(s.r.top, s.r.bottom);
  place(at, &s.r, s.xsiz, s.ysiz);
  crosshair(cwin, cgc, s.opts, s.ox, s.oy);
  // A press in the plot itself (not in a window lying over it) answers
  // "cc" there, like a key; it is consumed as a key is.
  int32_t key = click_key(ev.ch);
  if (s.string || ev.kind != kPlatMouseDown || ev.win != s.win || !key) return false;
  store_int(s.res, s.reslen, key);
  return true;
}

// The nested loop.  0 when a key answered; -1 when the window went away,
// the server is stopping, the client has ended, or (headless) the input has
// run out, so the client is not left waiting for a key that cannot come.
static int32_t await_answer(session &s) {
  for (;;) {
    plat_event ev;
    int got = plat_receive_next_event(&ev, -1);
    if (got < 0) return -1;
    if (got > 0) {
      if (!plat_user_input_ended()) continue;
      plat_diag("No user can answer \"%s\": the input has ended", s.string ? "ct" : "cc");
      return -1;
    }
    if (ev.cls == kPlatClassKeyboard && ev.kind == kPlatKeyRawKeyDown) {
      if (take_key(s, ev)) return 0;
      continue;
    }
    if (ev.cls == kPlatClassMouse && take_mouse(s, ev)) return 0;
    plat_send_event_to_window(s.win, &ev);
    // The user closed the window, or the client that asked has ended
    // (nobody is waiting for the answer any more).
    if (window_at(s.cur) != s.win || orphan_client_gone()) return -1;
  }
}

int32_t cursor(bool string, int32_t opts, float px, float py, float *x, float *y,
               unsigned char *res, size_t reslen) {
  // Without a window no key can answer, and the client would wait forever.
  // A cursor already up cannot be nested either (no command runs meanwhile).
  session s{};
  s.cur = window_current();
  if (!window_valid(s.cur) || cgc || orphan_client_gone()) return -1;
  s.string = string;
  s.opts = opts;
  s.win = window_at(s.cur);
  s.res = res;
  s.reslen = reslen;
  plat_window_content_bounds(s.win, &s.r);
  s.xsiz = extent(s.r.left, s.r.right);
  s.ysiz = extent(s.r.top, s.r.bottom);
  if (plat_user_input_ended()) return refuse_unanswerable(s, x, y);

  cgc = plat_overlay_begin(s.win);
  if (!cgc) return -1;
  cwin = s.win;
  const float width = window_display_width();
  s.ox = px * s.xsiz / width;
  s.oy = py * s.xsiz / width;
  raise_cross_hair(s);
  int32_t status = await_answer(s);

  // A closed window took its overlay with it (slot_release, through
  // cursor_window_gone) and may already be gone: only a window still in the
  // table is touched.
  if (cgc && window_at(s.cur) == s.win) plat_overlay_end(s.win);
  cgc = nullptr;
  cwin = nullptr;
  *x = cx * width / s.xsiz;
  *y = cy * width / s.xsiz;
  if (status != 0) no_answer(string, res, reslen);
  return status;
}

static void crosshair(plat_window *win, cairo_t *ctx, int32_t opts, float ox, float oy) {
  // The overlay lives inside its plot window here, so it never has to be
  // brought forward or kept in front of other windows' layers.
  if (!win || !ctx) return;
  plat_rect r;
  plat_window_content_bounds(win, &r);
  int right = r.right - r.left, bottom = r.bottom - r.top;
  if (right <= 0 || bottom <= 0) return;
  float sx, sy;
  window_plot_scale(&sx, &sy);

  cairo_save(ctx);
  cairo_set_operator(ctx, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(ctx, 0, 0, right, bottom);
  cairo_fill(ctx);
  cairo_restore(ctx);

  cairo_new_path(ctx);
  cairo_move_to(ctx, 0, sx * cy);
  cairo_line_to(ctx, sx, sx * cy);
  cairo_move_to(ctx, sx * cx, 0);
  cairo_line_to(ctx, sx * cx, (float(bottom) / float(right)) * sx);
  if (opts & PV5_CURSOR_RUBBERBAND) {
    cairo_move_to(ctx, sx * ox, sx * oy);
    cairo_line_to(ctx, sx * cx, sx * cy);
  }
  cairo_set_source_rgba(ctx, 0, 0, 0, 1);
  cairo_set_line_width(ctx, 1);
  cairo_set_dash(ctx, nullptr, 0, 0);
  cairo_stroke(ctx);
  plat_overlay_flush(win);
}
