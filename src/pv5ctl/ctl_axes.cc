// pv5ctl's commands in data units, all on axes that pv5 keeps and lays out
// itself: "axes" makes axes in a window (its limits, scales and box),
// "label" names its axes, title and last series, "plot", "mark",
// "scatter", "errorbar", "image", "contour" and "contourf" add series,
// "legend", "gridlines", "hline" and "vline" add guides; the lower-level
// "subplot", "axlim", "axlabel", "series", "setdata", "view" and "savepage"
// send one record each.  The latest "axes" is the one that "label", "plot",
// "mark", "scatter" and "errorbar" go to.
#include "ctl_axes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "pv5axes.h"

namespace {

// The axes handle that the latest accepted "axes" made, owned here: it is freed only when a later
// "axes" has attached its own. While it is null, every data-unit command fails with "no axes",
// after its words have been parsed.
pv5c_axes *cur_axes = nullptr;
std::string pending[3];    // x label, y label, title for the next "axes"
int32_t last_series = -1;  // the series "plot" or "mark" added last, for "label series"
// The line colour table the script loaded last ("st"), (r, g, b) triples:
// "plot" and "mark" name their colour by its index, as "dr" does.
std::vector<float> table;

// Prints the command's name and the server's reply code, for example "plot 0" when the plot was
// accepted, then lets ctl_end_reply finish the line from h and r. The lower-level commands use
// server_reply instead, which can append a slot number.
void reply_line(FILE *out, pv5c *h, const char *name, int32_t r) {
  fprintf(out, "%s %d", name, int(r));
  ctl_end_reply(out, h, r);
}

// X Y pairs from words[first] on.
int pairs(const Words &w, size_t first, std::vector<double> *x, std::vector<double> *y, char *err,
          size_t errlen) {
  // At least one pair and an even count of words from first on: with first 4, a line of 6 words
  // gives one pair, 7 words fail and 4 words (no points) fail as well.
  if (w.size() <= first || (w.size() - first) % 2)
    return ctl_fail(err, errlen, "points come as X Y pairs");
  // Each pass appends one value to x and one to y, so the two vectors always keep the same length.
  for (size_t i = first; i < w.size(); i += 2) {
    double a, b;
    // On failure the first word is parsed again only to tell which of the two words to name in the
    // message.
    if (!ctl_double(w[i], &a) || !ctl_double(w[i + 1], &b))
      return ctl_fail(err, errlen, "bad number '%s'",
                      (ctl_double(w[i], &a) ? w[i + 1] : w[i]).c_str());
    x->push_back(a);
    y->push_back(b);
  }
  return 0;
}

// The r, g, b of colour index k of the table "st" loaded (0 is black before
// any table).
int colour_of(const std::string &word, float rgb[3], char *err, size_t errlen) {
  // Only integers are colour indices; a colour map name or a word like "red" fails here with "bad
  // integer".
  int k;
  if (!ctl_int(word, &k)) return ctl_fail(err, errlen, "bad integer '%s'", word.c_str());
  // Whole colours in the table: 9 floats give n = 3, and any trailing one or two floats are
  // ignored.
  size_t n = table.size() / 3;
  // Before any table is loaded, index 0 still works and means black, so a script can draw without
  // "st"; every other index is refused until a table exists.
  if (k == 0 && n == 0) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return 0;
  }
  // With 3 colours loaded, index 3 is refused and index 2 reads floats 6, 7 and 8.
  if (k < 0 || size_t(k) >= n)
    return ctl_fail(err, errlen, "colour %d: the table loaded by \"st\" has %zu colours", k, n);
  for (int i = 0; i < 3; i++) rgb[i] = table[3 * size_t(k) + size_t(i)];
  return 0;
}

// Marker names: the older names, kept (a dot is a circle; every circle
// and square is filled), then those of pv5c_marker (". o s ^ v < > d p h *
// + x | _" and their words).
const struct {
  // Matched against the whole word, case and all.
  const char *name;
  // A pv5c marker code, passed on as the series' marker.
  int shape;
} kMarkers[] = {{"circle", PV5C_AX_CIRCLE},       {"square", PV5C_AX_SQUARE},
                {"plus", PV5C_AX_PLUS},           {"cross", PV5C_AX_CROSS},
                {"dot", PV5C_AX_CIRCLE},          {"filled-circle", PV5C_AX_CIRCLE},
                {"filled-square", PV5C_AX_SQUARE}};

// The names in kMarkers are tried first, so "dot" and the "filled-" names map to circle and square
// before pv5c_marker sees them. A negative result means the name is unknown; do_mark and
// do_scatter test for m < 0.
int marker_of(const std::string &name) {
  for (const auto &m : kMarkers)
    if (name == m.name) return m.shape;
  return pv5c_marker(name.c_str());
}

// The axes' words beside xlog and ylog: their bit of pv5c_ax_limits, or 0.
int flag_of(const std::string &word) {
  // Returning 0 for any other word lets the callers write "else if (int bit = flag_of(...))" and
  // fall through to their usage error.
  if (word == "xtime") return PV5C_AX_XTIME;
  if (word == "ytime") return PV5C_AX_YTIME;
  if (word == "equal") return PV5C_AX_EQUAL;
  return 0;
}

// Every word is parsed and the limits are checked before any record is sent, so a malformed line
// changes nothing on the server. After that come the axes (in a box or filling the window), a
// handle to them, their limits, and then the labels "label" left pending.
int do_axes(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage =
      "usage: axes W XMIN|auto XMAX|auto YMIN|auto YMAX|auto [xlog] [ylog] [xtime] [ytime] [equal] "
      "[box LEFT BOTTOM RIGHT TOP]";
  int wnum;
  double lim[4];
  // Words 1 to 5 are the window and four limits; with fewer than 6 words the usage text is the
  // error.
  if (w.size() < 6 || !ctl_int(w[1], &wnum)) return ctl_fail(err, errlen, "%s", usage);
  for (int i = 0; i < 4; i++) {
    const std::string &v = w[size_t(2 + i)];
    // "auto" becomes NaN, which passes all three checks below (isinf is false, NaN == NaN is
    // false, NaN <= 0 is false), so the server is left to choose that limit.
    if (v == "auto")
      lim[i] = NAN;
    else if (!ctl_double(v, &lim[i]))
      return ctl_fail(err, errlen, "bad number '%s'", v.c_str());
  }
  int xlog = 0, ylog = 0, more = 0;
  bool boxed = false;
  double box[4] = {0, 0, 1, 1};
  // Options may come in any order and may repeat; a second "box" overwrites the first.
  for (size_t i = 6; i < w.size(); i++) {
    if (w[i] == "xlog")
      xlog = 1;
    else if (w[i] == "ylog")
      ylog = 1;
    else if (int bit = flag_of(w[i]))
      more |= bit;
    else if (w[i] == "box" && i + 4 < w.size()) {
      for (int k = 0; k < 4; k++)
        if (!ctl_double(w[i + 1 + size_t(k)], &box[k]))
          return ctl_fail(err, errlen, "bad number '%s'", w[i + 1 + size_t(k)].c_str());
      boxed = true;
      // Moves past the four numbers; the loop's i++ then steps beyond the last of them.
      i += 4;
    } else {
      return ctl_fail(err, errlen, "%s", usage);
    }
  }
  // Limits the server would refuse are refused here, before the axes is
  // made: a refused line leaves no empty axes in the window.
  const char *kAxis[2] = {"xlim", "ylim"};
  for (int i = 0; i < 2; i++) {
    // i = 0 checks lim[0] and lim[1] (x), i = 1 checks lim[2] and lim[3] (y). Only equality is
    // refused, not order, so lo > hi passes.
    double lo = lim[2 * i], hi = lim[2 * i + 1];
    if (isinf(lo) || isinf(hi))
      return ctl_fail(err, errlen, "%s: limits must be finite (%g, %g)", kAxis[i], lo, hi);
    // For example "axes 1 2 2 auto auto" fails on xlim here, before any axes exists.
    if (lo == hi)
      return ctl_fail(err, errlen, "%s: limits are equal (%g and %g)", kAxis[i], lo, hi);
    // Only the axis marked logarithmic is checked; an "auto" limit (NaN) passes, since NaN <= 0 is
    // false.
    if ((i ? ylog : xlog) && (lo <= 0 || hi <= 0))
      return ctl_fail(err, errlen, "%s: limits of a logarithmic axis must be above 0 (%g, %g)",
                      kAxis[i], lo, hi);
  }
  // One record after another; the first the server refuses ends the line
  // with its reply and reason, and the axes made so far stay current.
  pv5c_axes *ax = nullptr;
  // num receives the number the server gives the new axes.
  int32_t r = 0, num = -1;
  // Without "box", a 1 by 1 grid with its single cell at row 0, column 0 covers the whole window.
  int rc = boxed ? pv5c_ax_box(h, wnum, box[0], box[1], box[2], box[3], &num, &r)
                 : pv5c_ax_grid(h, wnum, 1, 1, 0, 0, &num, &r);
  // rc is the library's own status and r is the server's reply. An rc failure fails the line with
  // pv5c_error's text, while a refusal in r is still printed as the line's reply.
  if (rc != PV5C_OK) return ctl_fail(err, errlen, "%s", pv5c_error(h));
  // When the server refuses the axes, nothing else is sent, cur_axes keeps the previous axes, and
  // only the reply line is printed.
  if (r == 0) {
    // A handle for the axes just made (its refusal is this line's reply,
    // which pv5c_axes_new_* would turn into a failure of pv5ctl).
    rc = pv5c_axes_attach(h, wnum, num, &ax);
    if (rc != PV5C_OK) return ctl_fail(err, errlen, "%s", pv5c_error(h));
    // The old handle is freed only after the attach has succeeded, so a failed attach leaves the
    // previous axes current.
    pv5c_axes_free(cur_axes);
    cur_axes = ax;
    // Reset so that "label series" cannot reach a series that belongs to the previous axes.
    last_series = -1;
    // xtime, ytime and equal ride in the same flags word as the log bits.
    const int log = (xlog ? PV5C_AX_XLOG : 0) | (ylog ? PV5C_AX_YLOG : 0) | more;
    rc = pv5c_ax_limits(h, wnum, num, log, lim, &r);
    // Sends roles 0, 1 and 2 (x, y, title) in that order, skips empty ones, and stops at the first
    // transport failure or refusal.
    for (int role = 0; rc == PV5C_OK && r == 0 && role < 3; role++)
      if (!pending[role].empty()) rc = pv5c_ax_label(h, wnum, num, role, pending[role].c_str(), &r);
    if (rc != PV5C_OK) return ctl_fail(err, errlen, "%s", pv5c_error(h));
  }
  // r is the reply of the last record sent: the box or grid, the limits, or the first label
  // refused.
  reply_line(out, h, "axes", r);
  return 0;
}

// "label series TEXT...": the legend's label of the series added last.
int label_series(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  std::string text;
  // The words after "series" are joined with one space between them; with no words the label is
  // empty.
  for (size_t i = 2; i < w.size(); i++) text += (i > 2 ? " " : "") + w[i];
  // Needs both current axes and a series added since those axes were made.
  if (!cur_axes || last_series < 0)
    return ctl_fail(err, errlen, "label series: no series (use \"plot\" or \"mark\" first)");
  int32_t r = 0;
  if (pv5c_axes_label_series(cur_axes, last_series, text.c_str(), &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "label", r);
  return 0;
}

// Stores the text so that the next "axes" sends it, and sets it on the current axes too when there
// are any.
int do_label(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  static const char *const kWhich[3] = {"x", "y", "title"};
  int which = -1;
  // which stays -1 unless word 1 is x, y or title.
  for (int i = 0; i < 3; i++)
    if (w.size() >= 2 && w[1] == kWhich[i]) which = i;
  // "series" is sent to label_series before the usage check, since kWhich does not list it.
  if (w.size() >= 2 && w[1] == "series") return label_series(w, h, out, err, errlen);
  if (which < 0) return ctl_fail(err, errlen, "usage: label x|y|title TEXT...");
  std::string text;
  for (size_t i = 2; i < w.size(); i++) text += (i > 2 ? " " : "") + w[i];
  // Stored even when there are no axes yet. An empty text empties the pending slot, so the next
  // "axes" sends no label for that role.
  pending[which] = text;
  int32_t r = 0;
  if (cur_axes) {
    // Only the chosen role is given a string; the other two arguments are null.
    const char *t[3] = {nullptr, nullptr, nullptr};
    t[which] = text.c_str();
    if (pv5c_axes_labels(cur_axes, t[0], t[1], t[2], &r) != PV5C_OK)
      return ctl_fail(err, errlen, "%s", pv5c_error(h));
  }
  // With no axes yet, r stays 0 and the line prints "label 0".
  reply_line(out, h, "label", r);
  return 0;
}

// Every word is parsed before the check for axes, so a bad number is reported before a missing
// "axes".
int do_plot(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  double width;
  int style;
  float rgb[3];
  if (w.size() < 4) return ctl_fail(err, errlen, "usage: plot WIDTH STYLE COLOR X Y X Y...");
  if (!ctl_double(w[1], &width)) return ctl_fail(err, errlen, "bad number '%s'", w[1].c_str());
  if (!ctl_int(w[2], &style)) return ctl_fail(err, errlen, "bad integer '%s'", w[2].c_str());
  // colour_of has already written its own message into err, so this only returns the failure.
  if (colour_of(w[3], rgb, err, errlen)) return -1;
  std::vector<double> x, y;
  if (pairs(w, 4, &x, &y, err, errlen)) return -1;
  if (!cur_axes) return ctl_fail(err, errlen, "plot: no axes (use \"axes\" first)");
  int32_t r = 0;
  // The library writes the new series' number into last_series, which "label series" then uses.
  if (pv5c_axes_plot(cur_axes, x.size(), x.data(), y.data(), float(width), style, rgb, &last_series,
                     &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "plot", r);
  return 0;
}

int do_mark(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // Four words are the least a line can have; pairs then insists on at least one point.
  if (w.size() < 4) return ctl_fail(err, errlen, "usage: mark MARKER SIZE COLOR X Y X Y...");
  // The marker is checked before the size, so with both wrong only the marker is reported.
  int m = marker_of(w[1]);
  double size;
  float rgb[3];
  if (m < 0)
    return ctl_fail(err, errlen,
                    "unknown marker '%s' (circle, square, plus, cross; dot, filled-circle, "
                    "filled-square; " PV5C_MARKER_NAMES ")",
                    w[1].c_str());
  if (!ctl_double(w[2], &size)) return ctl_fail(err, errlen, "bad number '%s'", w[2].c_str());
  if (colour_of(w[3], rgb, err, errlen)) return -1;
  std::vector<double> x, y;
  if (pairs(w, 4, &x, &y, err, errlen)) return -1;
  if (!cur_axes) return ctl_fail(err, errlen, "mark: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_marks(cur_axes, x.size(), x.data(), y.data(), m, float(size), rgb, &last_series,
                      &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "mark", r);
  return 0;
}

// "errorbar WIDTH STYLE COLOR CAPSIZE y|x|xy X Y LO HI [XLO XHI]...": error
// bars, each point with its lower and upper errors on the axes named.
int do_errorbar(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage =
      "usage: errorbar WIDTH STYLE COLOR CAPSIZE y|x|xy X Y LO HI [XLO XHI] X Y LO HI...";
  double width, capsize;
  int style;
  float rgb[3];
  if (w.size() < 6) return ctl_fail(err, errlen, "%s", usage);
  if (!ctl_double(w[1], &width)) return ctl_fail(err, errlen, "bad number '%s'", w[1].c_str());
  if (!ctl_int(w[2], &style)) return ctl_fail(err, errlen, "bad integer '%s'", w[2].c_str());
  if (colour_of(w[3], rgb, err, errlen)) return -1;
  if (!ctl_double(w[4], &capsize)) return ctl_fail(err, errlen, "bad number '%s'", w[4].c_str());
  // "xy" sets both flags; any other word sets neither and is refused.
  const bool ybars = w[5] == "y" || w[5] == "xy", xbars = w[5] == "x" || w[5] == "xy";
  if (!ybars && !xbars)
    return ctl_fail(err, errlen, "errorbar: '%s' is not y, x or xy", w[5].c_str());
  // Columns of each point: x, y, then the errors named.
  const size_t per = 2 + 2 * size_t(ybars) + 2 * size_t(xbars);
  // At least one point, and a whole number of them: with "xy", 12 numbers make two points and 13
  // are refused.
  if (w.size() <= 6 || (w.size() - 6) % per)
    return ctl_fail(err, errlen, "errorbar: points come as groups of %zu numbers", per);
  std::vector<double> col[6];
  for (size_t i = 6; i < w.size(); i++) {
    double v;
    if (!ctl_double(w[i], &v)) return ctl_fail(err, errlen, "bad number '%s'", w[i].c_str());
    // Each number goes to the column of its place in its group: word 6 + k lands in column k %
    // per, so with "xy" the columns are x, y, ylo, yhi, xlo, xhi.
    col[(i - 6) % per].push_back(v);
  }
  if (!cur_axes) return ctl_fail(err, errlen, "errorbar: no axes (use \"axes\" first)");
  // The y errors (when given) come before the x errors on each point.
  const double *ylo = ybars ? col[2].data() : nullptr, *yhi = ybars ? col[3].data() : nullptr;
  // With "x" only, the x errors sit in columns 2 and 3; with "xy" they follow the y errors in
  // columns 4 and 5.
  size_t xc = ybars ? 4 : 2;
  const double *xlo = xbars ? col[xc].data() : nullptr, *xhi = xbars ? col[xc + 1].data() : nullptr;
  int32_t r = 0;
  // col[0] holds one x a point, so its size is the number of points.
  if (pv5c_axes_errorbar(cur_axes, col[0].size(), col[0].data(), col[1].data(), ylo, yhi, xlo, xhi,
                         float(capsize), float(width), style, rgb, &last_series, &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "errorbar", r);
  return 0;
}

// "scatter MARKER SIZE COLOR [open] [edge COLOR] [sizes] [values CMAP VMIN
// VMAX] [colorbar] X Y [S] [V] ...": markers with the look of pv5c_ax_marks,
// each point followed by its size with "sizes" and its value with "values".
int do_scatter(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage =
      "usage: scatter MARKER SIZE COLOR [open] [edge COLOR] [sizes] [values CMAP VMIN|auto "
      "VMAX|auto] [colorbar] X Y [S] [V]...";
  if (w.size() < 4) return ctl_fail(err, errlen, "%s", usage);
  int m = marker_of(w[1]);
  if (m < 0)
    return ctl_fail(err, errlen, "unknown marker '%s' (" PV5C_MARKER_NAMES ")", w[1].c_str());
  double size;
  float rgb[3], edge[3] = {0, 0, 0};
  if (!ctl_double(w[2], &size)) return ctl_fail(err, errlen, "bad number '%s'", w[2].c_str());
  if (colour_of(w[3], rgb, err, errlen)) return -1;
  int flags = 0;
  bool sized = false, valued = false;
  double v[2] = {NAN, NAN};
  std::vector<float> cmap;
  size_t i = 4;
  // The options end at the first word that is not one of them; that word and those after it are
  // the point numbers.
  for (; i < w.size(); i++) {
    if (w[i] == "open") {
      flags |= PV5C_MK_OPEN;
    } else if (w[i] == "colorbar") {
      flags |= PV5C_MK_COLORBAR;
    } else if (w[i] == "sizes") {
      sized = true;
    } else if (w[i] == "edge") {
      // "edge" must have a colour word after it.
      if (i + 1 >= w.size()) return ctl_fail(err, errlen, "%s", usage);
      if (colour_of(w[++i], edge, err, errlen)) return -1;
      flags |= PV5C_MK_EDGE;
    } else if (w[i] == "values") {
      // "values" must be followed by a map name and two limits.
      if (i + 3 >= w.size()) return ctl_fail(err, errlen, "%s", usage);
      // The map is sampled to 256 colours, r, g, b each.
      cmap.resize(3 * 256);
      if (pv5c_cmap(w[i + 1].c_str(), 256, cmap.data()) != PV5C_OK)
        return ctl_fail(err, errlen, "unknown colour map '%s'", w[i + 1].c_str());
      for (int k = 0; k < 2; k++) {
        const std::string &t = w[i + 2 + size_t(k)];
        if (t == "auto")
          v[k] = NAN;
        else if (!ctl_double(t, &v[k]))
          return ctl_fail(err, errlen, "bad number '%s'", t.c_str());
      }
      // Skips the map name and the two limits; the loop's i++ moves past the last of them.
      valued = true, i += 3;
    } else {
      break;
    }
  }
  // Numbers a point takes: 2, plus one with "sizes", plus one with "values"; with both it is 4,
  // which d[4] below just holds.
  const size_t per = 2 + (sized ? 1 : 0) + (valued ? 1 : 0);
  // Only whole points are checked, not their count: zero numbers pass (0 % per is 0), and the
  // series is sent with no points.
  if ((w.size() - i) % per != 0)
    return ctl_fail(err, errlen, "scatter: %zu numbers a point expected, %zu given", per,
                    w.size() - i);
  std::vector<double> x, y;
  std::vector<float> sz, val;
  for (size_t k = i; k < w.size(); k += per) {
    double d[4];
    for (size_t j = 0; j < per; j++)
      if (!ctl_double(w[k + j], &d[j]))
        return ctl_fail(err, errlen, "bad number '%s'", w[k + j].c_str());
    x.push_back(d[0]), y.push_back(d[1]);
    if (sized) sz.push_back(float(d[2]));
    // The value is always the last number of a point: index 2 without "sizes", 3 with it.
    if (valued) val.push_back(float(d[per - 1]));
  }
  // Like the other series commands, every word is checked before the missing axes are reported.
  if (!cur_axes) return ctl_fail(err, errlen, "scatter: no axes (use \"axes\" first)");
  int32_t r = 0;
  // edge stays black unless "edge" was given, and PV5C_MK_EDGE in flags records that it was; the
  // value limits are NaN for "auto".
  if (pv5c_axes_scatter(cur_axes, x.size(), x.data(), y.data(), m, float(size), rgb, flags, edge,
                        sized ? sz.data() : nullptr, valued ? val.data() : nullptr,
                        valued ? 256 : 0, valued ? cmap.data() : nullptr, v[0], v[1], &last_series,
                        &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "scatter", r);
  return 0;
}

// Parses the size, map, value limits, colour bar switch, extent and samples, then hands everything
// to pv5c_axes_image as one image series.
int do_image(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage = "usage: image IW IH CMAP VMIN|auto VMAX|auto COLORBAR X0 X1 Y0 Y1 Z...";
  int iw, ih, bar;
  double v[2], ext[4];
  // Word 6 (COLORBAR) must be an integer; the first sample sits at word 11, so 11 words is the
  // shortest line that gets this far.
  if (w.size() < 11 || !ctl_int(w[1], &iw) || !ctl_int(w[2], &ih) || !ctl_int(w[6], &bar))
    return ctl_fail(err, errlen, "%s", usage);
  for (int i = 0; i < 2; i++) {
    const std::string &s = w[size_t(4 + i)];
    if (s == "auto")
      v[i] = NAN;
    else if (!ctl_double(s, &v[i]))
      return ctl_fail(err, errlen, "bad number '%s'", s.c_str());
  }
  for (int i = 0; i < 4; i++)
    if (!ctl_double(w[size_t(7 + i)], &ext[i]))
      return ctl_fail(err, errlen, "bad number '%s'", w[size_t(7 + i)].c_str());
  // The colour map is sampled to 256 colours, as in "scatter".
  std::vector<float> rgb(3 * 256);
  if (pv5c_cmap(w[3].c_str(), 256, rgb.data()) != PV5C_OK)
    return ctl_fail(err, errlen, "unknown colour map '%s'", w[3].c_str());
  // IW 3 and IH 2 need exactly 6 samples after the extent. Both sizes are tested as positive
  // before they are cast to size_t and multiplied.
  if (iw < 1 || ih < 1 || w.size() - 11 != size_t(iw) * size_t(ih))
    return ctl_fail(err, errlen, "image: IW x IH samples expected, %zu given", w.size() - 11);
  std::vector<float> z;
  for (size_t i = 11; i < w.size(); i++) {
    double d;
    if (!ctl_double(w[i], &d)) return ctl_fail(err, errlen, "bad number '%s'", w[i].c_str());
    // Samples are parsed as double and then narrowed to float for the request.
    z.push_back(float(d));
  }
  if (!cur_axes) return ctl_fail(err, errlen, "image: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_image(cur_axes, iw, ih, z.data(), ext, 256, rgb.data(), v[0], v[1], bar, nullptr,
                      &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "image", r);
  return 0;
}

// "contour IW IH LEVELS COLORS WIDTH STYLE X0 X1 Y0 Y1 Z..." and "contourf
// IW IH LEVELS COLORS [colorbar] X0 X1 Y0 Y1 Z..." (the word adds a colour
// bar of the bands): LEVELS a count N of round levels
// the server picks, or the levels themselves with commas ("0.5,1,2"; one
// level "1,"); COLORS a colour map's name (a colour a line or band) or a
// colour index of the table "st" loaded (one colour for all).
int do_contour(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // One handler for both commands; the first word decides which layout the other words follow.
  bool filled = w[0] == "contourf";
  const char *usage = filled ? "usage: contourf IW IH N|L1,L2,... CMAP|COLOR [colorbar] X0 X1 Y0 "
                               "Y1 Z..."
                             : "usage: contour IW IH N|L1,L2,... CMAP|COLOR WIDTH STYLE X0 X1 Y0 "
                               "Y1 Z...";
  // Only "contourf" takes the optional word "colorbar", and only right after COLORS.
  bool bar = filled && w.size() > 5 && w[5] == "colorbar";
  // "contour" has WIDTH and STYLE at words 5 and 6, so its extent begins at 7; "contourf" begins
  // at 5, or at 6 after "colorbar".
  size_t first = filled ? (bar ? 6 : 5) : 7;  // the extent's first word
  int iw, ih, count = 0, style = 1;
  double width = 0;
  // Checks the words up to the extent here; the sample count is checked after the extent.
  if (w.size() < first + 4 || !ctl_int(w[1], &iw) || !ctl_int(w[2], &ih))
    return ctl_fail(err, errlen, "%s", usage);
  std::vector<double> levels;
  const std::string &lv = w[3];
  // A word without a comma is a level count; with a comma it is a list. "0.5,1,2" gives three
  // levels, and "1," gives one, because after "1" the position steps to the end and the loop
  // stops.
  if (lv.find(',') == std::string::npos) {
    if (!ctl_int(lv, &count)) return ctl_fail(err, errlen, "bad integer '%s'", lv.c_str());
  } else {
    size_t at = 0;
    while (at < lv.size()) {
      size_t end = lv.find(',', at);
      if (end == std::string::npos) end = lv.size();
      double d;
      std::string one = lv.substr(at, end - at);
      if (!ctl_double(one, &d)) return ctl_fail(err, errlen, "bad level '%s'", one.c_str());
      levels.push_back(d);
      // Steps past the comma; a trailing comma ends the loop without producing an empty level.
      at = end + 1;
    }
  }
  std::vector<float> rgb(3 * 256);
  int ncolors = 256;
  int k;
  // A word that parses as an integer is always taken as a colour index, with ncolors 1, so a map
  // can never be named by digits alone.
  if (ctl_int(w[4], &k)) {
    if (colour_of(w[4], rgb.data(), err, errlen)) return -1;
    ncolors = 1;
  } else if (pv5c_cmap(w[4].c_str(), 256, rgb.data()) != PV5C_OK) {
    std::string known;
    // Builds the list of known names by calling pv5c_cmap_name with 0, 1, 2 and so on until it
    // returns null.
    for (int i = 0; pv5c_cmap_name(i); i++) known += std::string(i ? ", " : "") + pv5c_cmap_name(i);
    return ctl_fail(err, errlen, "unknown colour map '%s' (known: %s)", w[4].c_str(),
                    known.c_str());
  }
  // Only "contour" reads width and style; "contourf" keeps width 0 and style 1.
  if (!filled) {
    if (!ctl_double(w[5], &width)) return ctl_fail(err, errlen, "bad number '%s'", w[5].c_str());
    if (!ctl_int(w[6], &style)) return ctl_fail(err, errlen, "bad integer '%s'", w[6].c_str());
  }
  double ext[4];
  for (int i = 0; i < 4; i++)
    if (!ctl_double(w[first + size_t(i)], &ext[i]))
      return ctl_fail(err, errlen, "bad number '%s'", w[first + size_t(i)].c_str());
  size_t z0 = first + 4;
  // The same rule as "image": exactly IW times IH samples after the extent.
  if (iw < 1 || ih < 1 || w.size() - z0 != size_t(iw) * size_t(ih))
    return ctl_fail(err, errlen, "%s: IW x IH samples expected, %zu given", w[0].c_str(),
                    w.size() - z0);
  std::vector<float> z;
  for (size_t i = z0; i < w.size(); i++) {
    double d;
    if (!ctl_double(w[i], &d)) return ctl_fail(err, errlen, "bad number '%s'", w[i].c_str());
    z.push_back(float(d));
  }
  if (!cur_axes) return ctl_fail(err, errlen, "%s: no axes (use \"axes\" first)", w[0].c_str());
  int32_t r = 0;
  // "contour" sends 0; "contourf" sends the bands bit, plus the colour-bar bit when the word was
  // given.
  int fill = filled ? PV5C_CONTOUR_BANDS | (bar ? PV5C_CONTOUR_COLORBAR : 0) : 0;
  // Both level forms share this call: a count leaves the list empty, and a list leaves count at 0.
  if (pv5c_axes_contour(cur_axes, iw, ih, z.data(), ext, fill, int(levels.size()), levels.data(),
                        count, ncolors, rgb.data(), style, float(width), &last_series,
                        &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  // The reply names the command actually used, "contour" or "contourf".
  reply_line(out, h, w[0].c_str(), r);
  return 0;
}

// Places text at a data point of the current axes; the words after the colour are joined with
// single spaces.
int do_text(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  double x, y, size;
  float rgb[3];
  // Six words at least, so the text has at least one word.
  if (w.size() < 6 || !ctl_double(w[1], &x) || !ctl_double(w[2], &y) || !ctl_double(w[3], &size))
    return ctl_fail(err, errlen, "usage: text X Y SIZE COLOR TEXT...");
  if (colour_of(w[4], rgb, err, errlen)) return -1;
  std::string text;
  for (size_t i = 5; i < w.size(); i++) text += (i > 5 ? " " : "") + w[i];
  if (!cur_axes) return ctl_fail(err, errlen, "text: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_text(cur_axes, x, y, float(size), 0, 0, rgb, text.c_str(), &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "text", r);
  return 0;
}

// "legend LOC...", LOC a name of pv5c_axes_legend ("off" hides it).
int do_legend(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  std::string loc;
  for (size_t i = 1; i < w.size(); i++) loc += (i > 1 ? " " : "") + w[i];
  // With no words, the legend goes to "best".
  if (loc.empty()) loc = "best";
  // The name is checked with pv5c_legend_loc before the axes are, so a misspelt place is reported
  // even when there are no axes; -2 is the result treated as unknown.
  if (pv5c_legend_loc(loc.c_str()) == -2)
    return ctl_fail(err, errlen, "unknown legend place '%s' (%s)", loc.c_str(),
                    "best, upper left, upper right, lower left, lower right, outside right, off");
  if (!cur_axes) return ctl_fail(err, errlen, "legend: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_legend(cur_axes, loc.c_str(), &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "legend", r);
  return 0;
}

// "gridlines on|off": grid lines at the major ticks.
int do_grid(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // Exactly two words, the second "on" or "off".
  if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
    return ctl_fail(err, errlen, "usage: gridlines on|off");
  if (!cur_axes) return ctl_fail(err, errlen, "gridlines: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_grid_lines(cur_axes, w[1] == "on", &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "gridlines", r);
  return 0;
}

// "hline Y WIDTH STYLE COLOR", "vline X WIDTH STYLE COLOR".
int do_rule(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // "hline" and "vline" share one parse; only the call at the end differs.
  bool vertical = w[0] == "vline";
  double v, width;
  int style;
  float rgb[3];
  // Exactly five words, so a colour is always given.
  if (w.size() != 5)
    return ctl_fail(err, errlen, "usage: %s %s WIDTH STYLE COLOR", w[0].c_str(),
                    vertical ? "X" : "Y");
  if (!ctl_double(w[1], &v)) return ctl_fail(err, errlen, "bad number '%s'", w[1].c_str());
  if (!ctl_double(w[2], &width)) return ctl_fail(err, errlen, "bad number '%s'", w[2].c_str());
  if (!ctl_int(w[3], &style)) return ctl_fail(err, errlen, "bad integer '%s'", w[3].c_str());
  if (colour_of(w[4], rgb, err, errlen)) return -1;
  if (!cur_axes) return ctl_fail(err, errlen, "%s: no axes (use \"axes\" first)", w[0].c_str());
  int32_t r = 0;
  int rc = vertical ? pv5c_axes_vline(cur_axes, v, float(width), style, rgb, &r)
                    : pv5c_axes_hline(cur_axes, v, float(width), style, rgb, &r);
  if (rc != PV5C_OK) return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, w[0].c_str(), r);
  return 0;
}

// ---- axes that the server keeps (pv5c_ax_*) ----

// Integers from words[first] on into v, n of them.
int ints(const Words &w, size_t first, int n, int *v, char *err, size_t errlen) {
  // Does not check w's size: each caller first makes sure words first to first + n - 1 exist.
  for (int i = 0; i < n; i++)
    if (!ctl_int(w[first + size_t(i)], &v[i]))
      return ctl_fail(err, errlen, "bad integer '%s'", w[first + size_t(i)].c_str());
  return 0;
}

// Prints the slot only when the server accepted: an accepted subplot that became axes 2 prints
// "subplot 0 2", and a refusal with reply 5 prints "subplot 5".
int server_reply(pv5c *h, FILE *out, const char *name, int rc, int32_t r, const char *slot,
                 char *err, size_t errlen) {
  if (rc != PV5C_OK) return ctl_fail(err, errlen, "%s", pv5c_error(h));
  fprintf(out, "%s %d%s", name, int(r), r == 0 ? slot : "");
  ctl_end_reply(out, h, r);
  return 0;
}

int do_subplot(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  int v[5];
  if (w.size() != 6) return ctl_fail(err, errlen, "usage: subplot W ROWS COLS ROW COL");
  if (ints(w, 1, 5, v, err, errlen)) return -1;
  int32_t a = -1, r = 0;
  int rc = pv5c_ax_grid(h, v[0], v[1], v[2], v[3], v[4], &a, &r);
  // The slot is built before rc is looked at; server_reply prints it only when rc is OK and r is
  // 0.
  std::string slot = " " + std::to_string(a);
  return server_reply(h, out, "subplot", rc, r, slot.c_str(), err, errlen);
}

int do_axlim(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage =
      "usage: axlim W AXES X0|auto X1|auto Y0|auto Y1|auto [xlog] [ylog] [xtime] [ytime] [equal]";
  int v[2];
  // A bad window or axes number also ends in the usage failure.
  if (w.size() < 7 || ints(w, 1, 2, v, err, errlen)) return ctl_fail(err, errlen, "%s", usage);
  double lim[4];
  for (int i = 0; i < 4; i++) {
    const std::string &s = w[size_t(3 + i)];
    if (s == "auto")
      lim[i] = NAN;
    else if (!ctl_double(s, &lim[i]))
      return ctl_fail(err, errlen, "bad number '%s'", s.c_str());
  }
  // Despite its name, log holds every kind bit, not just the log ones.
  int log = 0;
  for (size_t i = 7; i < w.size(); i++) {
    if (w[i] == "xlog")
      log |= PV5C_AX_XLOG;
    else if (w[i] == "ylog")
      log |= PV5C_AX_YLOG;
    else if (int bit = flag_of(w[i]))
      log |= bit;
    else
      return ctl_fail(err, errlen, "%s", usage);
  }
  int32_t r = 0;
  int rc = pv5c_ax_limits(h, v[0], v[1], log, lim, &r);
  return server_reply(h, out, "axlim", rc, r, "", err, errlen);
}

int do_axlabel(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // Role 3, the colour bar's label, is only reachable here, not through "label".
  static const char *const kWhich[4] = {"x", "y", "title", "cbar"};
  int v[2], which = -1;
  if (w.size() >= 4)
    for (int i = 0; i < 4; i++)
      if (w[3] == kWhich[i]) which = i;
  if (which < 0 || ints(w, 1, 2, v, err, errlen))
    return ctl_fail(err, errlen, "usage: axlabel W AXES x|y|title|cbar TEXT...");
  std::string text;
  // The text is every word from 4 on, joined with one space; it may be empty.
  for (size_t i = 4; i < w.size(); i++) text += (i > 4 ? " " : "") + w[i];
  int32_t r = 0;
  int rc = pv5c_ax_label(h, v[0], v[1], which, text.c_str(), &r);
  return server_reply(h, out, "axlabel", rc, r, "", err, errlen);
}

int do_series(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage = "usage: series W AXES curve|markers|fill STYLE WIDTH R G B X Y X Y...";
  static const char *const kKinds[3] = {"curve", "markers", "fill"};
  int v[2], kind = -1, style;
  double width, rgb[3];
  // 11 words: window, axes, kind, style, width, three colour parts and at least one X Y pair.
  if (w.size() < 11) return ctl_fail(err, errlen, "%s", usage);
  for (int i = 0; i < 3; i++)
    if (w[3] == kKinds[i]) kind = i;
  if (kind < 0 || ints(w, 1, 2, v, err, errlen) || !ctl_int(w[4], &style) ||
      !ctl_double(w[5], &width))
    return ctl_fail(err, errlen, "%s", usage);
  for (int i = 0; i < 3; i++)
    if (!ctl_double(w[size_t(6 + i)], &rgb[i]))
      return ctl_fail(err, errlen, "bad number '%s'", w[size_t(6 + i)].c_str());
  std::vector<double> x, y;
  if (pairs(w, 9, &x, &y, err, errlen)) return -1;
  // The colour is given as three numbers rather than as an index of the "st" table, and is
  // narrowed to float.
  const float c[3] = {float(rgb[0]), float(rgb[1]), float(rgb[2])};
  int32_t s = -1, r = 0;
  int rc = pv5c_ax_series(h, v[0], v[1], kind, style, float(width), c, x.size(), x.data(), y.data(),
                          &s, &r);
  std::string slot = " " + std::to_string(s);
  return server_reply(h, out, "series", rc, r, slot.c_str(), err, errlen);
}

int do_setdata(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  int v[3];
  if (w.size() < 6 || ints(w, 1, 3, v, err, errlen))
    return ctl_fail(err, errlen, "usage: setdata W AXES SERIES X Y X Y...");
  std::vector<double> x, y;
  if (pairs(w, 4, &x, &y, err, errlen)) return -1;
  int32_t r = 0;
  int rc = pv5c_ax_set_data(h, v[0], v[1], v[2], x.size(), x.data(), y.data(), &r);
  return server_reply(h, out, "setdata", rc, r, "", err, errlen);
}

int do_view(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  int v[2];
  if (w.size() != 3 || ints(w, 1, 2, v, err, errlen))
    return ctl_fail(err, errlen, "usage: view W AXES");
  // Zeroed so the buffer always holds defined numbers; they are printed only when the server
  // accepts.
  double lim[4] = {0, 0, 0, 0};
  int32_t r = 0;
  int rc = pv5c_ax_view(h, v[0], v[1], lim, &r);
  char slot[128];
  // %.17g prints each double so that it reads back to the same value; four such numbers fit in the
  // 128 bytes.
  snprintf(slot, sizeof slot, " %.17g %.17g %.17g %.17g", lim[0], lim[1], lim[2], lim[3]);
  return server_reply(h, out, "view", rc, r, slot, err, errlen);
}

int do_savepage(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  // SCALE is 1 when the line has five words.
  int wnum, scale = 1;
  double wi, hi;
  if (w.size() < 5 || w.size() > 6 || !ctl_int(w[1], &wnum) || !ctl_double(w[3], &wi) ||
      !ctl_double(w[4], &hi) || (w.size() == 6 && !ctl_int(w[5], &scale)))
    return ctl_fail(err, errlen, "usage: savepage W PATH WIDTH_IN HEIGHT_IN [SCALE]");
  int32_t r = 0;
  // Word 2 is the path, given as it stands.
  int rc = pv5c_save_page(h, wnum, scale, wi, hi, w[2].c_str(), &r);
  return server_reply(h, out, "savepage", rc, r, "", err, errlen);
}

}  // namespace

// Printed as the help for these commands; its word layout is independent of the parsing above.
const char kCtlAxesHelp[] =
    "axes that pv5 keeps and lays out itself (sizes in points); the first eight work\n"
    "on the axes of the latest \"axes\", COLOR an index of the table \"st\" loaded:\n"
    "  axes W XMIN XMAX YMIN YMAX [xlog] [ylog] [xtime] [ytime] [equal]\n"
    "       [box LEFT BOTTOM RIGHT TOP]  new axes in window W (limits or auto); xtime,\n"
    "                                  ytime: seconds since 1970 UTC, dated ticks; equal:\n"
    "                                  one unit as long on x as on y; box: its edges as\n"
    "                                  fractions of the window (else all of it)\n"
    "  label x|y|title TEXT...         axis label or title (for the next \"axes\" too)\n"
    "  plot WIDTH STYLE COLOR X Y X Y...  a curve (WIDTH points, STYLE 1..6 as st)\n"
    "  mark MARKER SIZE COLOR X Y...   markers (circle square plus cross; dot\n"
    "                                  filled-circle filled-square; o s + x . ^ v < > d p h\n"
    "                                  * | _ or point triangle_up triangle_down\n"
    "                                  triangle_left triangle_right diamond pentagon\n"
    "                                  hexagon star vline hline), SIZE points across\n"
    "  scatter MARKER SIZE COLOR [open] [edge COLOR] [sizes] [values CMAP VMIN VMAX]\n"
    "       [colorbar] X Y [S] [V]...  markers as mark, open (edges only), edged in\n"
    "                                  COLOR, each point with its size S (points) and\n"
    "                                  its value V coloured through map CMAP (VMIN, VMAX\n"
    "                                  or auto), a colour bar of the values\n"
    "  errorbar WIDTH STYLE COLOR CAPSIZE y|x|xy X Y LO HI [XLO XHI]...  error bars: at\n"
    "                                  each point (X, Y) its lower and upper errors on y, x\n"
    "                                  or both (y first), caps CAPSIZE points across\n"
    "  image IW IH CMAP VMIN VMAX COLORBAR X0 X1 Y0 Y1 Z...  IW x IH samples (row 0 at the\n"
    "                                  bottom) from (X0, Y0) to (X1, Y1) through colour map\n"
    "                                  CMAP (VMIN, VMAX or auto; COLORBAR 0 or 1)\n"
    "  contour IW IH LEVELS CMAP|COLOR WIDTH STYLE X0 X1 Y0 Y1 Z...  contour lines of IW x\n"
    "                                  IH samples placed as image's; LEVELS a count N\n"
    "                                  (round levels) or L1,L2,... (one level: L1,);\n"
    "                                  a colour map's name, or one COLOR for all lines\n"
    "  contourf IW IH LEVELS CMAP|COLOR [colorbar] X0 X1 Y0 Y1 Z...  filled bands between\n"
    "                                  the levels; colorbar: a colour bar of the bands\n"
    "  text X Y SIZE COLOR TEXT...     text at a data point, SIZE points high\n"
    "  label series TEXT...            the legend's label of the series added last\n"
    "  legend [LOC]                    the legend at LOC: best (the default), upper left,\n"
    "                                  upper right, lower left, lower right, outside right;\n"
    "                                  off hides it\n"
    "  gridlines on|off                grid lines at the major ticks\n"
    "  hline Y WIDTH STYLE COLOR       a line across the axes at Y (vline: at X), not\n"
    "  vline X WIDTH STYLE COLOR       widening the limits (STYLE 1..6 as st)\n"
    "  subplot W ROWS COLS ROW COL     new axes in a grid cell of window W; prints its number\n"
    "  axlim W AXES X0 X1 Y0 Y1 [xlog] [ylog] [xtime] [ytime] [equal]  limits (auto: from\n"
    "                                  all the data) and the axes' kind, as \"axes\"\n"
    "  axlabel W AXES x|y|title|cbar TEXT...  an axis label, the title or the colour\n"
    "                                  bar's label\n"
    "  series W AXES curve|markers|fill STYLE WIDTH R G B X Y...  a new series; prints its\n"
    "                                  number (STYLE: dash 0..5, or marker circle 0 square 1\n"
    "                                  plus 2 cross 3 point 4 triangle_up 5 triangle_down 6\n"
    "                                  triangle_left 7 triangle_right 8 diamond 9 pentagon\n"
    "                                  10 hexagon 11 star 12 vline 13 hline 14; WIDTH in\n"
    "                                  points)\n"
    "  setdata W AXES SERIES X Y...    replaces a series' data\n"
    "  view W AXES                     prints the limits shown: X0 X1 Y0 Y1\n"
    "  savepage W PATH WIDTH_IN HEIGHT_IN [SCALE]  saves on a page of that size in inches\n";

// Keeps 3 times n floats, and a negative or zero n empties the table, after which index 0 is black
// again.
void ctl_axes_table(const float *rgb, int n) { table.assign(rgb, rgb + 3 * (n > 0 ? n : 0)); }

// Picks the handler by the first word and returns its result; 1 means the word is none of these
// commands, so the caller can try other tables. w must have at least one word, since w[0] is read
// without a check.
int ctl_axes_line(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  if (w[0] == "axes") return do_axes(w, h, out, err, errlen);
  if (w[0] == "label") return do_label(w, h, out, err, errlen);
  if (w[0] == "plot") return do_plot(w, h, out, err, errlen);
  if (w[0] == "mark") return do_mark(w, h, out, err, errlen);
  if (w[0] == "errorbar") return do_errorbar(w, h, out, err, errlen);
  if (w[0] == "scatter") return do_scatter(w, h, out, err, errlen);
  if (w[0] == "image") return do_image(w, h, out, err, errlen);
  if (w[0] == "contour" || w[0] == "contourf") return do_contour(w, h, out, err, errlen);
  if (w[0] == "text") return do_text(w, h, out, err, errlen);
  if (w[0] == "legend") return do_legend(w, h, out, err, errlen);
  if (w[0] == "gridlines") return do_grid(w, h, out, err, errlen);
  if (w[0] == "hline" || w[0] == "vline") return do_rule(w, h, out, err, errlen);
  if (w[0] == "subplot") return do_subplot(w, h, out, err, errlen);
  if (w[0] == "axlim") return do_axlim(w, h, out, err, errlen);
  if (w[0] == "axlabel") return do_axlabel(w, h, out, err, errlen);
  if (w[0] == "series") return do_series(w, h, out, err, errlen);
  if (w[0] == "setdata") return do_setdata(w, h, out, err, errlen);
  if (w[0] == "view") return do_view(w, h, out, err, errlen);
  if (w[0] == "savepage") return do_savepage(w, h, out, err, errlen);
  return 1;
}
