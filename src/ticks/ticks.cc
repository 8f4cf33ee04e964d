// Ticks at nice numbers and their labels.  A tick's value is made from its
// decimal digits by strtod, never by multiplying a step, so 0.3 is the
// double nearest 0.3 and its label reads back exactly, at any exponent.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ticks.h"

namespace {

// n x 10^k as the double nearest that decimal.  When n and 10^|k| are both
// exact doubles (|n| below 2^53, |k| at most 22), one multiplication or
// division, rounded once, is that nearest double (strtod's own fast path);
// otherwise strtod reads the digits.  Log axes over hundreds of decades
// make thousands of these a layout.
double decimal(long long n, int k) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const long long kExact = 1LL << 53;
  if (n > -kExact && n < kExact && k >= -22 && k <= 22)
    return k >= 0 ? double(n) * kPow10[k] : double(n) / kPow10[-k];
  // Beyond that, log axes ask for the same 1..9 x 10^d at every layout:
  // each is read once and kept (every double's decade lies within 330).
  const int kDecades = 330;
  static double kept[9][2 * kDecades + 1];
  static bool have[9][2 * kDecades + 1];
  bool keep = n >= 1 && n <= 9 && k >= -kDecades && k <= kDecades;
  if (keep && have[n - 1][k + kDecades]) return kept[n - 1][k + kDecades];
  char s[48];
  snprintf(s, sizeof s, "%llde%d", n, k);
  double v = strtod(s, nullptr);
  if (keep) kept[n - 1][k + kDecades] = v, have[n - 1][k + kDecades] = true;
  return v;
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
  // Four decades or more read best as decades alone (10⁰ 10¹ 10² 10³, the
  // rest minor ticks): 2×10ⁿ and 5×10ⁿ between them only crowd the axis.
  int whole = 0;
  for (long long d = d0; d <= d1 && whole < 4; d++) whole += inside(decimal(1, int(d)));
  for (int level = whole >= 4 ? 2 : 0; level < 40; level++) {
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

// ------------------------------------------------ an axis's ticks and labels

namespace {

const char *const kSup[10] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};

// 10 with exponent k as superscript digits: "10⁻¹²".
std::string power_of_ten(int k) {
  std::string s = "10";
  if (k < 0) s += "⁻";
  char d[16];
  snprintf(d, sizeof d, "%d", k < 0 ? -k : k);
  for (const char *c = d; *c; c++) s += kSup[*c - '0'];
  return s;
}

// The ASCII minus of a printed number as U+2212; "-0", "-0.00" lose it.
std::string with_minus(const std::string &t) {
  if (t.empty() || t[0] != '-') return t;
  if (t.find_first_of("123456789") == std::string::npos) return t.substr(1);
  return "−" + t.substr(1);
}

}  // namespace

std::string ax_pretty_number(const std::string &label) {
  size_t e = label.find_first_of("eE");
  if (e == std::string::npos) return with_minus(label);
  std::string m = label.substr(0, e);
  int k = atoi(label.c_str() + e + 1);
  std::string p = power_of_ten(k);
  if (m == "1") return p;
  if (m == "-1") return "−" + p;
  return with_minus(m) + "×" + p;
}

bool ax_axis_ticks(double lo, double hi, bool log, int maxn, std::vector<double> *major,
                   std::vector<double> *minor) {
  if (maxn > 10) maxn = 10;
  if (maxn < 2) maxn = 2;
  // The most ticks that fit; when that is under 4, the fewest from 4 up to
  // 10, where a finer step brings them (a short log range may not).
  bool any = false;
  std::vector<double> t, m;
  for (int n = maxn; n <= 10; n++) {
    bool ok =
        log ? ax_log_ticks(lo, hi, n, 0, &t, &m) : ax_linear_ticks(lo, hi, n, 0, &t, &m, nullptr);
    if (ok && (!any || t.size() > major->size())) {
      *major = t;
      if (minor) *minor = m;
      any = true;
    }
    if (any && major->size() >= 4) break;
  }
  return any;
}

void ax_axis_labels(const std::vector<double> &major, bool log, std::vector<std::string> *labels,
                    std::string *corner) {
  labels->clear();
  corner->clear();
  if (major.empty()) return;
  if (log) {
    for (double v : major) {
      int d = int(floor(log10(v) + 1e-9));
      long long m = llround(v / pow(10.0, d));
      std::string p = power_of_ten(d);
      labels->push_back(m == 1 ? p : std::to_string(m) + "×" + p);
    }
    return;
  }
  size_t n = major.size();
  if (n == 1) {  // no step to share: the shortest exact text
    labels->push_back(ax_pretty_number(ax_tick_label(major[0])));
    return;
  }
  double t0 = major.front(), t1 = major.back();
  double step = fabs(major[1] - major[0]);
  int ks = int(floor(log10(step) + 1e-9));  // the step's last digit's place
  // An offset when the numbers would carry four or more digits that never
  // change: the ticks' common leading part, rounded below the span's place.
  double off = 0, span = fabs(t1 - t0) > 0 ? fabs(t1 - t0) : step;
  double big = fmax(fabs(t0), fabs(t1));
  if (big / span >= 1e4) {
    int p = int(floor(log10(span) + 1e-9)) + 1;
    double q = floor(fmin(t0, t1) / pow(10.0, p));
    if (fabs(q) < 1e15) off = decimal((long long)q, p);
  }
  double most = 0;
  for (double v : major) most = fmax(most, fabs(v - off));
  int e = most > 0 ? int(floor(log10(most) + 1e-9)) : 0;
  if (e < 5 && e > -5) e = 0;
  int dec = e - ks > 0 ? e - ks : 0;
  double scale = pow(10.0, e);
  for (double v : major) {
    char s[64];
    snprintf(s, sizeof s, "%.*f", dec, (v - off) / scale);
    labels->push_back(with_minus(s));
  }
  if (e) *corner = "×" + power_of_ten(e);
  if (off != 0) {
    if (!corner->empty()) *corner += " ";
    *corner += (off < 0 ? "−" : "+") + ax_pretty_number(ax_tick_label(fabs(off)));
  }
}

// ------------------------------------------------ time axes

namespace {

// A calendar step: count units of unit (0 s, 1 months, 2 years).
struct time_step {
  int unit;
  long long count;
};

// Seconds since the epoch of y-m-01 00:00 UTC (m from 0, any value).
double month_start(long long y, long long m) {
  y += m >= 0 ? m / 12 : -((11 - m) / 12);
  m = ((m % 12) + 12) % 12;
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = int(y - 1900), t.tm_mon = int(m), t.tm_mday = 1;
  return double(timegm(&t));
}

void split(double s, struct tm *t) {
  time_t w = time_t(floor(s));
  gmtime_r(&w, t);
}

// The ticks of [a, b] at step st.
void time_ticks_at(double a, double b, time_step st, std::vector<double> *out) {
  out->clear();
  if (st.unit == 0) {
    double c = double(st.count);
    for (double v = ceil(a / c) * c; v <= b && out->size() < 1000; v += c) out->push_back(v);
    return;
  }
  struct tm t;
  split(a, &t);
  long long y = t.tm_year + 1900LL, m = st.unit == 1 ? t.tm_mon : 0;
  long long every = st.unit == 1 ? st.count : st.count * 12;
  long long i = y * 12 + m;  // months since year 0
  i = (i / every) * every;
  for (; out->size() < 1000; i += every) {
    double v = month_start(i / 12, i % 12);
    if (v > b) break;
    if (v >= a) out->push_back(v);
  }
}

}  // namespace

bool ax_time_ticks(double lo, double hi, int maxn, std::vector<double> *major,
                   std::vector<std::string> *labels, std::string *corner) {
  double a = fmin(lo, hi), b = fmax(lo, hi);
  // Years 1 .. 9999 of the proleptic Gregorian calendar.
  if (!(b - a >= 2) || !(a >= -62135596800.0) || !(b <= 253402300799.0)) return false;
  if (maxn < 2) maxn = 2;
  static const time_step kSteps[] = {
      {0, 1},     {0, 2},     {0, 5},     {0, 10},    {0, 15},     {0, 30},     {0, 60},
      {0, 120},   {0, 300},   {0, 600},   {0, 900},   {0, 1800},   {0, 3600},   {0, 7200},
      {0, 10800}, {0, 21600}, {0, 43200}, {0, 86400}, {0, 172800}, {0, 604800}, {0, 1209600},
      {1, 1},     {1, 2},     {1, 3},     {1, 6},     {2, 1},      {2, 2},      {2, 5},
      {2, 10},    {2, 20},    {2, 50},    {2, 100},   {2, 200},    {2, 500},    {2, 1000},
      {2, 2000},  {2, 5000}};
  time_step st{-1, 0};
  for (const time_step &s : kSteps) {
    // A step counts by its length first, so the list is not made for one
    // far too fine.
    double len = s.unit == 0 ? double(s.count) : s.count * (s.unit == 1 ? 2629746.0 : 31556952.0);
    if ((b - a) / len > 4.0 * maxn) continue;
    time_ticks_at(a, b, s, major);
    if (major->size() >= 2 && int(major->size()) <= maxn) {
      st = s;
      break;
    }
  }
  if (st.unit < 0) return false;
  labels->clear();
  corner->clear();
  const char *fmt = st.unit == 2         ? "%Y"
                    : st.unit == 1       ? "%Y-%m"
                    : st.count >= 86400  ? "%Y-%m-%d"
                    : st.count % 60 == 0 ? "%H:%M"
                                         : "%H:%M:%S";
  for (double v : *major) {
    struct tm t;
    split(v, &t);
    char s[40];
    strftime(s, sizeof s, fmt, &t);
    labels->push_back(s);
  }
  if (st.unit == 0 && st.count < 86400) {
    struct tm t;
    split(major->front(), &t);
    char s[40];
    strftime(s, sizeof s, "%Y-%m-%d", &t);
    *corner = s;
  }
  return true;
}
