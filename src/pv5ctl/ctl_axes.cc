// pv5ctl's commands in data units: "axes" frames a window, "label" names
// its axes and title, "plot" and "mark" draw in its data units.  One axes
// at a time: the latest "axes" replaces the one before.
#include "ctl_axes.h"

#include <stdlib.h>
#include <string.h>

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

}  // namespace

const char kCtlAxesHelp[] =
    "in data units, on the axes of the latest \"axes\":\n"
    "  axes W XMIN XMAX YMIN YMAX [xlog] [ylog] [box LEFT BOTTOM RIGHT TOP]\n"
    "                                  frame window W (current) with ticks and labels;\n"
    "                                  box: the plot's edges as fractions of the window\n"
    "  label x|y|title TEXT...         axis label or title (before \"axes\", or drawn at once)\n"
    "  plot WIDTH STYLE COLOR X Y X Y...  a polyline in data units, clipped to the box\n"
    "  mark MARKER SIZE COLOR X Y...   markers (dot plus cross circle square filled-circle\n"
    "                                  filled-square), SIZE user units across\n";

int ctl_axes_line(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen) {
  if (w[0] == "axes") return do_axes(w, h, out, err, errlen);
  if (w[0] == "label") return do_label(w, h, out, err, errlen);
  if (w[0] == "plot") return do_plot(w, h, out, err, errlen);
  if (w[0] == "mark") return do_mark(w, h, out, err, errlen);
  return 1;
}
