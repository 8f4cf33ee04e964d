// Where the frame's pieces go.  Everything is measured in text heights
// (th) so the frame keeps its proportions at any text size, and every
// label is placed from its measured extent: tick labels outside the box,
// clear of it and of each other, axis labels outside the tick labels, the
// title above.  Ticks are thinned (the next step of 1, 2, 5) until no two
// labels come closer than a fraction of th.
#include <math.h>

#include <map>

#include "layout.h"
#include "pv5client.h"

namespace {

struct Extent {
  double w, h, d;  // width, height (ascent + descent), descent
};

// The measure with a memo: a layout asks for the same texts repeatedly.
struct Measurer {
  const axes_measure &m;
  float th;
  std::map<std::string, Extent> memo;
  int rc = PV5C_OK;
  Extent of(const std::string &s) {
    auto it = memo.find(s);
    if (it != memo.end()) return it->second;
    float w = 0, h = 0, d = 0;
    if (rc == PV5C_OK) rc = m.fn(m.ctx, th, s.c_str(), &w, &h, &d);
    Extent e = {w, h, d};
    memo[s] = e;
    return e;
  }
};

// Lengths in text heights.
const double kMajor = 0.6, kMinor = 0.3;     // ticks, drawn inward
const double kGap = 0.4;                     // between box, labels and axis labels
const double kApartX = 0.5, kApartY = 0.25;  // least room between two tick labels
const double kPad = 0.5;                     // between the outermost text and the window edge
const double kBarGap = 1.0, kBarWidth = 1.0;

struct AxisTicks {
  std::vector<double> major, minor;
};

// Ticks of one axis whose labels fit along length `len` (plot units):
// dense first, thinned until neighbours keep apart.  along_w: labels lie
// side by side (x axis: widths count), else stacked (heights count).
void choose_ticks(const axes_axis &a, const axes_map1 &m, double len, bool along_w, Measurer &ms,
                  AxisTicks *t) {
  double th = ms.th;
  int maxn = int(fabs(len) / (4 * th)) + 1;
  maxn = maxn < 4 ? 4 : maxn > 10 ? 10 : maxn;
  AxisTicks best;
  bool linear = !a.log;
  for (int ask = 0; ask < 40; ask++) {
    AxisTicks c;
    bool ok = false;
    if (!linear) {
      ok = ax_log_ticks(a.lo, a.hi, maxn, ask, &c.major, &c.minor);
      // A logarithmic range too narrow for 1, 2, 5 x 10^d is ticked linearly.
      if (!ok && ask == 0) linear = true;
    }
    if (linear) {
      ok = ax_linear_ticks(a.lo, a.hi, maxn, ask, &c.major, &c.minor, nullptr);
      if (a.log) c.minor.clear();
    }
    if (!ok) break;
    best = c;
    bool clear = true;
    for (size_t i = 1; i < c.major.size() && clear; i++) {
      Extent e0 = ms.of(ax_tick_label(c.major[i - 1])), e1 = ms.of(ax_tick_label(c.major[i]));
      double room = fabs(axes_fwd(m, c.major[i]) - axes_fwd(m, c.major[i - 1]));
      double need = along_w ? (e0.w + e1.w) / 2 + kApartX * th : (e0.h + e1.h) / 2 + kApartY * th;
      if (room < need) clear = false;
    }
    if (clear || c.major.size() < 2) break;
  }
  *t = best;
}

double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void axes_colorbar_box(const axes_layout &lay, float th, double box[4]) {
  box[0] = lay.vp[2] + kBarGap * th;
  box[1] = lay.vp[1];
  box[2] = box[0] + kBarWidth * th;
  box[3] = lay.vp[3];
}

int axes_lay_out(const axes_setup &s, const axes_measure &meas, axes_layout *out) {
  Measurer ms{meas, s.th, {}};
  const double th = s.th;
  const bool dflt = !(s.vp[0] < s.vp[2] && s.vp[1] < s.vp[3]);
  double vp[4];
  if (!dflt) {
    vp[0] = s.vp[0];
    vp[1] = s.vp[1] * s.ratio;
    vp[2] = s.vp[2];
    vp[3] = s.vp[3] * s.ratio;
  } else {
    vp[0] = 0.12, vp[1] = 0.1 * s.ratio, vp[2] = 0.95, vp[3] = 0.92 * s.ratio;
  }
  Extent lab[3];
  for (int i = 0; i < 3; i++) lab[i] = s.label[i].empty() ? Extent{0, 0, 0} : ms.of(s.label[i]);
  AxisTicks t[2];
  axes_map1 m[2];
  double ywmax = 0, yhmax = 0, xhmax = 0;
  // The margins depend on the labels, the labels on the ticks and the ticks
  // on the room left: a few rounds settle it.
  for (int round = 0; round < (dflt ? 3 : 1); round++) {
    axes_maps(s.ax, vp, m);
    choose_ticks(s.ax[0], m[0], vp[2] - vp[0], true, ms, &t[0]);
    choose_ticks(s.ax[1], m[1], vp[3] - vp[1], false, ms, &t[1]);
    ywmax = yhmax = xhmax = 0;
    double xw_last = 0;
    for (double v : t[1].major) {
      Extent e = ms.of(ax_tick_label(v));
      ywmax = fmax(ywmax, e.w);
      yhmax = fmax(yhmax, e.h);
    }
    for (double v : t[0].major) {
      Extent e = ms.of(ax_tick_label(v));
      xhmax = fmax(xhmax, e.h);
      // The label at the right end hangs past the box by half its width.
      if (fabs(axes_fwd(m[0], v) - vp[2]) < 1e-9 + fabs(axes_fwd(m[0], v) - vp[0]))
        xw_last = e.w / 2;
    }
    if (!dflt) break;
    double gx = fmax(kGap * th, yhmax / 2 + 0.15 * th);
    double left = kPad * th + (lab[1].h > 0 ? lab[1].h + kGap * th : 0) + ywmax + kGap * th;
    double bottom = kPad * th + (lab[0].h > 0 ? lab[0].h + kGap * th : 0) + xhmax + gx;
    double top = kPad * th + (lab[2].h > 0 ? lab[2].h + gx : yhmax / 2);
    double right = kPad * th + xw_last;
    if (s.colorbar)
      right = fmax(right, kPad * th + (kBarGap + kBarWidth + kGap) * th + ms.of("-0.0000").w);
    vp[0] = left;
    vp[1] = bottom;
    vp[2] = 1 - right;
    vp[3] = s.ratio - top;
    if (!(vp[0] < vp[2] && vp[1] < vp[3])) {  // a window too small for text: the plot first
      vp[0] = 0, vp[1] = 0, vp[2] = 1, vp[3] = s.ratio;
      break;
    }
  }
  if (ms.rc != PV5C_OK) return ms.rc;
  axes_maps(s.ax, vp, m);

  axes_layout &L = *out;
  L = axes_layout();
  for (int i = 0; i < 4; i++) L.vp[i] = vp[i];
  double gx = fmax(kGap * th, yhmax / 2 + 0.15 * th);
  for (int a = 0; a < 2; a++) {
    double p0 = fmin(vp[a], vp[a + 2]), p1 = fmax(vp[a], vp[a + 2]);
    for (int major = 1; major >= 0; major--) {
      const std::vector<double> &vals = major ? t[a].major : t[a].minor;
      double len = (major ? kMajor : kMinor) * th;
      for (double v : vals) {
        axes_tick k;
        k.v = v;
        k.pos = clampd(axes_fwd(m[a], v), p0, p1);
        k.major = major;
        if (major) k.text = ax_tick_label(v);
        L.ticks[a].push_back(k);
        // Inward from both sides of the box.
        double q = k.pos;
        if (a == 0) {
          double seg[8] = {q, vp[1], q, vp[1] + len, q, vp[3], q, vp[3] - len};
          L.segs.insert(L.segs.end(), seg, seg + 8);
        } else {
          double seg[8] = {vp[0], q, vp[0] + len, q, vp[2], q, vp[2] - len, q};
          L.segs.insert(L.segs.end(), seg, seg + 8);
        }
        if (!major) continue;
        Extent e = ms.of(k.text);
        axes_text tx;
        tx.role = AXES_TICK_LABEL;
        tx.angle = 0;
        tx.text = k.text;
        if (a == 0) {
          double top = vp[1] - gx;
          tx.x = q;
          tx.y = top - (e.h - e.d);
          tx.just = 0.5f;
          tx.box[0] = q - e.w / 2, tx.box[1] = top - e.h, tx.box[2] = q + e.w / 2, tx.box[3] = top;
        } else {
          double right = vp[0] - kGap * th;
          tx.x = right;
          tx.y = q - (e.h - 2 * e.d) / 2;
          tx.just = 1.0f;
          tx.box[0] = right - e.w, tx.box[1] = q - e.h / 2, tx.box[2] = right,
          tx.box[3] = q + e.h / 2;
        }
        L.texts.push_back(tx);
      }
    }
  }
  double cx = (vp[0] + vp[2]) / 2, cy = (vp[1] + vp[3]) / 2;
  if (lab[0].h > 0) {
    double top = vp[1] - gx - xhmax - kGap * th;
    axes_text tx = {cx,         top - (lab[0].h - lab[0].d),
                    0,          0.5f,
                    s.label[0], {cx - lab[0].w / 2, top - lab[0].h, cx + lab[0].w / 2, top},
                    AXES_XLABEL};
    L.texts.push_back(tx);
  }
  if (lab[1].h > 0) {
    // Turned a quarter left: the text runs upward and its ascent points left.
    double right = vp[0] - kGap * th - ywmax - kGap * th;
    axes_text tx = {right - lab[1].d,
                    cy,
                    90,
                    0.5f,
                    s.label[1],
                    {right - lab[1].h, cy - lab[1].w / 2, right, cy + lab[1].w / 2},
                    AXES_YLABEL};
    L.texts.push_back(tx);
  }
  if (lab[2].h > 0) {
    double bottom = vp[3] + gx;
    axes_text tx = {cx,         bottom + lab[2].d,
                    0,          0.5f,
                    s.label[2], {cx - lab[2].w / 2, bottom, cx + lab[2].w / 2, bottom + lab[2].h},
                    AXES_TITLE};
    L.texts.push_back(tx);
  }
  return ms.rc;
}

int axes_lay_out_bar(const double box[4], double lo, double hi, float th, const axes_measure &meas,
                     axes_layout *out) {
  Measurer ms{meas, th, {}};
  axes_axis a = {lo, hi, false};
  double vp[4] = {box[0], box[1], box[2], box[3]};
  axes_map1 m[2];
  axes_axis both[2] = {{0, 1, false}, a};
  axes_maps(both, vp, m);
  AxisTicks t;
  choose_ticks(a, m[1], box[3] - box[1], false, ms, &t);
  axes_layout &L = *out;
  L = axes_layout();
  for (int i = 0; i < 4; i++) L.vp[i] = box[i];
  for (double v : t.major) {
    axes_tick k;
    k.v = v;
    k.pos = clampd(axes_fwd(m[1], v), box[1], box[3]);
    k.major = true;
    k.text = ax_tick_label(v);
    L.ticks[1].push_back(k);
    double seg[8] = {box[0], k.pos, box[0] + kMinor * th, k.pos,
                     box[2], k.pos, box[2] - kMinor * th, k.pos};
    L.segs.insert(L.segs.end(), seg, seg + 8);
    Extent e = ms.of(k.text);
    double left = box[2] + kGap * th;
    axes_text tx = {left,
                    k.pos - (e.h - 2 * e.d) / 2,
                    0,
                    0.0f,
                    k.text,
                    {left, k.pos - e.h / 2, left + e.w, k.pos + e.h / 2},
                    AXES_TICK_LABEL};
    L.texts.push_back(tx);
  }
  return ms.rc;
}
