// Ticks at nice numbers and their labels.  A tick's value is made from its
// decimal digits by strtod, never by multiplying a step, so 0.3 is the
// double nearest 0.3 and its label reads back exactly, at any exponent.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ticks.h"

namespace {

// n x 10^k as the double nearest that decimal.
double decimal(long long n, int k) {
  char s[48];
  snprintf(s, sizeof s, "%llde%d", n, k);
  return strtod(s, nullptr);
}

// The multiples of step m x 10^k in [a, b] as integers i (value i*m x 10^k);
// false when the range is too narrow for its magnitude to be counted.
bool multiples(double a, double b, int m, int k, long long *i0, long long *i1) {
  double step = m * pow(10.0, k);
  double f0 = a / step, f1 = b / step;
  if (!(fabs(f0) < 1e15 && fabs(f1) < 1e15)) return false;
  // A limit that is itself a tick counts, whatever the division rounded to.
  *i0 = (long long)ceil(f0 - 1e-9);
  *i1 = (long long)floor(f1 + 1e-9);
  return true;
}

const int kMant[3] = {1, 2, 5};

}  // namespace

std::string ax_tick_label(double v) {
  if (v == 0) return "0";  // also -0
  // Of the texts at each precision that read back exactly, the shortest;
  // "10" rather than "1e+01", "1e-06" rather than "0.000001", and on a tie
  // the one without an exponent ("10000").
  std::string best;
  for (int p = 1; p <= 17; p++) {
    char s[40];
    snprintf(s, sizeof s, "%.*g", p, v);
    if (strtod(s, nullptr) != v) continue;
    std::string t = s;
    bool exp = t.find('e') != std::string::npos, best_exp = best.find('e') != std::string::npos;
    if (best.empty() || t.size() < best.size() || (t.size() == best.size() && best_exp && !exp))
      best = t;
  }
  return best;
}

bool ax_linear_ticks(double lo, double hi, int maxn, int ask, std::vector<double> *major,
                     std::vector<double> *minor, ax_step *step) {
  double a = fmin(lo, hi), b = fmax(lo, hi), span = b - a;
  if (!(span > 0) || !isfinite(span) || maxn < 1) return false;
  // A span of a few subnormals over many ticks divides to 0: no step to take.
  const double unit = span / maxn;
  if (!(unit > 0)) return false;
  // Walk the steps 1, 2, 5 x 10^k upward from one too small to matter.
  int k = int(floor(log10(unit))) - 1;
  int idx = 0, found = -1;
  long long i0 = 0, i1 = 0;
  for (int guard = 0; guard < 64; guard++) {
    int m = kMant[idx];
    if (!multiples(a, b, m, k, &i0, &i1)) {
      if (found >= 0) return false;  // past the range's resolution
    } else if (found >= 0 || i1 - i0 + 1 <= maxn) {
      if (found < 0) found = 0;
      if (found == ask || i1 < i0) break;
      found++;
    }
    if (++idx == 3) idx = 0, k++;
  }
  if (found < 0) return false;
  int m = kMant[idx];
  if (step) *step = {m, k};
  if (major) {
    major->clear();
    for (long long i = i0; i <= i1; i++) major->push_back(decimal(i * m, k));
  }
  if (minor) {
    // 1 x 10^k: fifths; 2 x 10^k: quarters; 5 x 10^k: fifths.
    int mm = m == 2 ? 5 : m == 1 ? 2 : 1, mk = m == 5 ? k : k - 1;
    int per = m == 2 ? 4 : 5;
    long long j0, j1;
    minor->clear();
    if (multiples(a, b, mm, mk, &j0, &j1) && j1 - j0 < 1000)
      for (long long j = j0; j <= j1; j++)
        if (j % per != 0) minor->push_back(decimal(j * mm, mk));
  }
  return i0 <= i1;
}

bool ax_log_ticks(double lo, double hi, int maxn, int ask, std::vector<double> *major,
                  std::vector<double> *minor) {
  double a = log10(fmin(lo, hi)), b = log10(fmax(lo, hi));
  if (!(b > a) || !isfinite(a) || !isfinite(b)) return false;
  long long d0 = (long long)floor(a), d1 = (long long)ceil(b);
  if (d1 - d0 > 700) return false;
  // The candidates, densest first: every 1..9 x 10^d; 1, 2, 5 x 10^d; every
  // decade; every 2, 5, 10, 20, 50 ... decades.  A value is kept when it
  // lies in the range (the limits themselves to within rounding).
  auto inside = [&](double v) {
    double l = log10(v);
    return l >= a - 1e-9 && l <= b + 1e-9;
  };
  auto mantissas = [&](const int *ms, int nm, std::vector<double> *out) {
    for (long long d = d0; d <= d1; d++)
      for (int i = 0; i < nm; i++) {
        double v = decimal(ms[i], int(d));
        if (inside(v)) out->push_back(v);
      }
  };
  auto decades = [&](long long every, std::vector<double> *out, bool skip) {
    for (long long d = d0; d <= d1; d++) {
      bool on = d % every == 0;
      double v = decimal(1, int(d));
      if (on != skip && inside(v)) out->push_back(v);
    }
  };
  static const int kAll[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  static const int kRest[6] = {3, 4, 6, 7, 8, 9};
  static const int kFrom2[8] = {2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<double> cand, small;
  int found = -1;
  for (int level = 0; level < 40; level++) {
    cand.clear();
    small.clear();
    long long every = 1;
    if (level == 0) {
      mantissas(kAll, 9, &cand);
    } else if (level == 1) {
      mantissas(kMant, 3, &cand);
      mantissas(kRest, 6, &small);
    } else {
      // level 2: every decade; then 2, 5, 10, 20, 50 ...
      int s = level - 2;
      every = (long long)(kMant[s % 3] * pow(10.0, s / 3));
      if (every > d1 - d0 + 1 && found < 0 && cand.empty()) return false;
      decades(every, &cand, false);
      if (every == 1) {
        mantissas(kFrom2, 8, &small);
      } else if ((d1 - d0) < 200) {
        decades(every, &small, true);
      }
    }
    if (found < 0 && cand.size() >= 2 && int(cand.size()) <= maxn)
      found = 0;
    else if (found >= 0)
      found++;
    if (found == ask || (found >= 0 && cand.size() < 2)) break;
  }
  if (found < 0 || cand.empty()) return false;
  if (major) *major = cand;
  if (minor) *minor = small;
  return true;
}

void ax_nice_limits(double *lo, double *hi, bool log) {
  double a = fmin(*lo, *hi), b = fmax(*lo, *hi);
  if (log) {
    // A margin in decades, not a rounding out to whole decades: a marker on
    // a decade stays whole, and data over two decades keeps its room.
    double l0 = log10(a), l1 = log10(b), m = l1 > l0 ? (l1 - l0) * 0.03 : 0.5;
    *lo = pow(10.0, l0 - m);
    *hi = pow(10.0, l1 + m);
    return;
  }
  if (a == b) {
    double d = a == 0 ? 1 : fabs(a) * 0.1;
    a -= d;
    b += d;
  } else {
    double margin = (b - a) * 0.02;
    a -= margin;
    b += margin;
  }
  // The ends go out to a step about a fortieth of the range: nice numbers
  // without losing a tenth of the plot to the rounding.
  ax_step st;
  if (ax_linear_ticks(a, b, 40, 0, nullptr, nullptr, &st)) {
    long long i0, i1;
    double step = st.m * pow(10.0, st.k);
    double f0 = floor(a / step + 1e-9), f1 = ceil(b / step - 1e-9);
    if (fabs(f0) < 1e15 && fabs(f1) < 1e15) {
      i0 = (long long)f0;
      i1 = (long long)f1;
      a = decimal(i0 * st.m, st.k);
      b = decimal(i1 * st.m, st.k);
    }
  }
  *lo = a;
  *hi = b;
}

void ax_decade_limits(double *lo, double *hi) {
  double a = fmin(*lo, *hi), b = fmax(*lo, *hi);
  double la = floor(log10(a) + 1e-9), lb = ceil(log10(b) - 1e-9);
  if (la >= lb) la -= 1, lb += 1;
  *lo = decimal(1, int(la));
  *hi = decimal(1, int(lb));
}
