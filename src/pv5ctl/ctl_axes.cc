// pv5ctl's commands in data units: "axes" frames a window, "label" names
// its axes and title, "plot" and "mark" draw in its data units.  One axes
// at a time: the latest "axes" replaces the one before.
#include "ctl_axes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "pv5axes.h"

namespace {

pv5c_axes *cur_axes = nullptr;
std::string pending[3];  // x label, y label, title for the next "axes"

void reply_line(FILE *out, pv5c *h, const char *name, int32_t r) {
  fprintf(out, "%s %d", name, int(r));
  ctl_end_reply(out, h, r);
}

// X Y pairs from words[first] on.
int pairs(const Words &w, size_t first, std::vector<double> *x, std::vector<double> *y, char *err,
          size_t errlen) {
  if (w.size() <= first || (w.size() - first) % 2)
    return ctl_fail(err, errlen, "points come as X Y pairs");
  for (size_t i = first; i < w.size(); i += 2) {
    double a, b;
    if (!ctl_double(w[i], &a) || !ctl_double(w[i + 1], &b))
      return ctl_fail(err, errlen, "bad number '%s'",
                      (ctl_double(w[i], &a) ? w[i + 1] : w[i]).c_str());
    x->push_back(a);
    y->push_back(b);
  }
  return 0;
}

const char *const kMarkers[] = {"dot", "plus", "cross", "circle", "square"};

int marker_of(const std::string &name) {
  std::string s = name;
  int filled = 0;
  if (s.rfind("filled-", 0) == 0) s.erase(0, 7), filled = PV5C_MARK_FILLED;
  for (int i = 0; i < 5; i++)
    if (s == kMarkers[i]) return i | filled;
  return -1;
}

int do_axes(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage = "usage: axes W XMIN XMAX YMIN YMAX [xlog] [ylog] [box LEFT BOTTOM RIGHT TOP]";
  int wnum;
  double lim[4];
  if (w.size() < 6 || !ctl_int(w[1], &wnum)) return ctl_fail(err, errlen, "%s", usage);
  for (int i = 0; i < 4; i++)
    if (!ctl_double(w[size_t(2 + i)], &lim[i]))
      return ctl_fail(err, errlen, "bad number '%s'", w[size_t(2 + i)].c_str());
  int xlog = 0, ylog = 0;
  double box[4] = {0, 0, 0, 0};
  for (size_t i = 6; i < w.size(); i++) {
    if (w[i] == "xlog")
      xlog = 1;
    else if (w[i] == "ylog")
      ylog = 1;
    else if (w[i] == "box" && i + 4 < w.size()) {
      for (int k = 0; k < 4; k++)
        if (!ctl_double(w[i + 1 + size_t(k)], &box[k]))
          return ctl_fail(err, errlen, "bad number '%s'", w[i + 1 + size_t(k)].c_str());
      i += 4;
    } else {
      return ctl_fail(err, errlen, "%s", usage);
    }
  }
  pv5c_axes *ax = nullptr;
  int rc = pv5c_axes_new(h, wnum, &ax);
  int32_t r = 0;
  if (rc == PV5C_OK) rc = pv5c_axes_log(ax, xlog, ylog);
  if (rc == PV5C_OK) rc = pv5c_axes_xlim(ax, lim[0], lim[1]);
  if (rc == PV5C_OK) rc = pv5c_axes_ylim(ax, lim[2], lim[3]);
  if (rc == PV5C_OK)
    rc = pv5c_axes_viewport(ax, float(box[0]), float(box[1]), float(box[2]), float(box[3]));
  if (rc == PV5C_OK)
    rc = pv5c_axes_labels(ax, pending[0].c_str(), pending[1].c_str(), pending[2].c_str(), &r);
  if (rc == PV5C_OK) rc = pv5c_axes_frame(ax, &r);
  if (rc != PV5C_OK) {
    pv5c_axes_free(ax);
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  }
  pv5c_axes_free(cur_axes);
  cur_axes = ax;
  reply_line(out, h, "axes", r);
  return 0;
}

int do_label(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  static const char *const kWhich[3] = {"x", "y", "title"};
  int which = -1;
  for (int i = 0; i < 3; i++)
    if (w.size() >= 2 && w[1] == kWhich[i]) which = i;
  if (which < 0) return ctl_fail(err, errlen, "usage: label x|y|title TEXT...");
  std::string text;
  for (size_t i = 2; i < w.size(); i++) text += (i > 2 ? " " : "") + w[i];
  pending[which] = text;
  int32_t r = 0;
  if (cur_axes) {
    const char *t[3] = {nullptr, nullptr, nullptr};
    t[which] = text.c_str();
    if (pv5c_axes_labels(cur_axes, t[0], t[1], t[2], &r) != PV5C_OK)
      return ctl_fail(err, errlen, "%s", pv5c_error(h));
  }
  reply_line(out, h, "label", r);
  return 0;
}

int do_plot(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  int v[3];
  if (w.size() < 4) return ctl_fail(err, errlen, "usage: plot WIDTH STYLE COLOR X Y X Y...");
  for (int i = 0; i < 3; i++)
    if (!ctl_int(w[size_t(1 + i)], &v[i]))
      return ctl_fail(err, errlen, "bad integer '%s'", w[size_t(1 + i)].c_str());
  std::vector<double> x, y;
  if (pairs(w, 4, &x, &y, err, errlen)) return -1;
  if (!cur_axes) return ctl_fail(err, errlen, "plot: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_plot(cur_axes, x.size(), x.data(), y.data(), v[0], v[1], v[2], &r) != PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "plot", r);
  return 0;
}

int do_mark(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  if (w.size() < 4) return ctl_fail(err, errlen, "usage: mark MARKER SIZE COLOR X Y X Y...");
  int m = marker_of(w[1]), color;
  double size;
  if (m < 0)
    return ctl_fail(
        err, errlen,
        "unknown marker '%s' (dot, plus, cross, circle, square, filled-circle, filled-square)",
        w[1].c_str());
  if (!ctl_double(w[2], &size)) return ctl_fail(err, errlen, "bad number '%s'", w[2].c_str());
  if (!ctl_int(w[3], &color)) return ctl_fail(err, errlen, "bad integer '%s'", w[3].c_str());
  std::vector<double> x, y;
  if (pairs(w, 4, &x, &y, err, errlen)) return -1;
  if (!cur_axes) return ctl_fail(err, errlen, "mark: no axes (use \"axes\" first)");
  int32_t r = 0;
  if (pv5c_axes_marks(cur_axes, x.size(), x.data(), y.data(), m, float(size), 1, color, &r) !=
      PV5C_OK)
    return ctl_fail(err, errlen, "%s", pv5c_error(h));
  reply_line(out, h, "mark", r);
  return 0;
}

// ---- axes that the server keeps (pv5c_ax_*) ----

// Integers from words[first] on into v, n of them.
int ints(const Words &w, size_t first, int n, int *v, char *err, size_t errlen) {
  for (int i = 0; i < n; i++)
    if (!ctl_int(w[first + size_t(i)], &v[i]))
      return ctl_fail(err, errlen, "bad integer '%s'", w[first + size_t(i)].c_str());
  return 0;
}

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
  std::string slot = " " + std::to_string(a);
  return server_reply(h, out, "subplot", rc, r, slot.c_str(), err, errlen);
}

int do_axlim(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  const char *usage = "usage: axlim W AXES X0|auto X1|auto Y0|auto Y1|auto [xlog] [ylog]";
  int v[2];
  if (w.size() < 7 || ints(w, 1, 2, v, err, errlen)) return ctl_fail(err, errlen, "%s", usage);
  double lim[4];
  for (int i = 0; i < 4; i++) {
    const std::string &s = w[size_t(3 + i)];
    if (s == "auto")
      lim[i] = NAN;
    else if (!ctl_double(s, &lim[i]))
      return ctl_fail(err, errlen, "bad number '%s'", s.c_str());
  }
  int log = 0;
  for (size_t i = 7; i < w.size(); i++) {
    if (w[i] == "xlog")
      log |= PV5C_AX_XLOG;
    else if (w[i] == "ylog")
      log |= PV5C_AX_YLOG;
    else
      return ctl_fail(err, errlen, "%s", usage);
  }
  int32_t r = 0;
  int rc = pv5c_ax_limits(h, v[0], v[1], log, lim, &r);
  return server_reply(h, out, "axlim", rc, r, "", err, errlen);
}

int do_axlabel(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  static const char *const kWhich[3] = {"x", "y", "title"};
  int v[2], which = -1;
  if (w.size() >= 4)
    for (int i = 0; i < 3; i++)
      if (w[3] == kWhich[i]) which = i;
  if (which < 0 || ints(w, 1, 2, v, err, errlen))
    return ctl_fail(err, errlen, "usage: axlabel W AXES x|y|title TEXT...");
  std::string text;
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
  double lim[4] = {0, 0, 0, 0};
  int32_t r = 0;
  int rc = pv5c_ax_view(h, v[0], v[1], lim, &r);
  char slot[128];
  snprintf(slot, sizeof slot, " %.17g %.17g %.17g %.17g", lim[0], lim[1], lim[2], lim[3]);
  return server_reply(h, out, "view", rc, r, slot, err, errlen);
}

int do_savepage(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  int wnum, scale = 1;
  double wi, hi;
  if (w.size() < 5 || w.size() > 6 || !ctl_int(w[1], &wnum) || !ctl_double(w[3], &wi) ||
      !ctl_double(w[4], &hi) || (w.size() == 6 && !ctl_int(w[5], &scale)))
    return ctl_fail(err, errlen, "usage: savepage W PATH WIDTH_IN HEIGHT_IN [SCALE]");
  int32_t r = 0;
  int rc = pv5c_save_page(h, wnum, scale, wi, hi, w[2].c_str(), &r);
  return server_reply(h, out, "savepage", rc, r, "", err, errlen);
}

}  // namespace

const char kCtlAxesHelp[] =
    "in data units, on the axes of the latest \"axes\":\n"
    "  axes W XMIN XMAX YMIN YMAX [xlog] [ylog] [box LEFT BOTTOM RIGHT TOP]\n"
    "                                  frame window W (current) with ticks and labels;\n"
    "                                  box: the plot's edges as fractions of the window\n"
    "  label x|y|title TEXT...         axis label or title (before \"axes\", or drawn at once)\n"
    "  plot WIDTH STYLE COLOR X Y X Y...  a polyline in data units, clipped to the box\n"
    "  mark MARKER SIZE COLOR X Y...   markers (dot plus cross circle square filled-circle\n"
    "                                  filled-square), SIZE user units across\n"
    "axes that pv5 keeps and lays out itself (sizes in points):\n"
    "  subplot W ROWS COLS ROW COL     new axes in a grid cell of window W; prints its number\n"
    "  axlim W AXES X0 X1 Y0 Y1 [xlog] [ylog]  limits (auto: from all the data)\n"
    "  axlabel W AXES x|y|title TEXT...  an axis label or the title\n"
    "  series W AXES curve|markers|fill STYLE WIDTH R G B X Y...  a new series; prints its\n"
    "                                  number (STYLE: dash 0..5, or marker circle 0 square 1\n"
    "                                  plus 2 cross 3; WIDTH in points)\n"
    "  setdata W AXES SERIES X Y...    replaces a series' data\n"
    "  view W AXES                     prints the limits shown: X0 X1 Y0 Y1\n"
    "  savepage W PATH WIDTH_IN HEIGHT_IN [SCALE]  saves on a page of that size in inches\n";

int ctl_axes_line(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  if (w[0] == "axes") return do_axes(w, h, out, err, errlen);
  if (w[0] == "label") return do_label(w, h, out, err, errlen);
  if (w[0] == "plot") return do_plot(w, h, out, err, errlen);
  if (w[0] == "mark") return do_mark(w, h, out, err, errlen);
  if (w[0] == "subplot") return do_subplot(w, h, out, err, errlen);
  if (w[0] == "axlim") return do_axlim(w, h, out, err, errlen);
  if (w[0] == "axlabel") return do_axlabel(w, h, out, err, errlen);
  if (w[0] == "series") return do_series(w, h, out, err, errlen);
  if (w[0] == "setdata") return do_setdata(w, h, out, err, errlen);
  if (w[0] == "view") return do_view(w, h, out, err, errlen);
  if (w[0] == "savepage") return do_savepage(w, h, out, err, errlen);
  return 1;
}
