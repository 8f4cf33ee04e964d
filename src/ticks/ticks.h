// Ticks at nice numbers and their shortest labels (ticks.cc), pure and
// including nothing of ours: the server's axes module asks them of every
// layout, and the client library's own axes (pv5axes.h) of theirs.
#ifndef PV5_TICKS_H
#define PV5_TICKS_H

#include <string>
#include <vector>

// The shortest text that reads back (strtod) as v: "0.5", "-2", "1e-06".
std::string ax_tick_label(double v);
// Major ticks of the range [lo, hi] (either order) at step m x 10^k (m 1, 2
// or 5, chosen by ask: the smallest step with at most maxn ticks; ask
// counts up from there), values exact to the last bit a decimal allows.
// Answers false when the range has no tick at that step.
struct ax_step {
  int m, k;  // linear: m x 10^k; log: m decades (k unused)
};
bool ax_linear_ticks(double lo, double hi, int maxn, int ask, std::vector<double> *major,
                     std::vector<double> *minor, ax_step *step);
bool ax_log_ticks(double lo, double hi, int maxn, int ask, std::vector<double> *major,
                  std::vector<double> *minor);
// Widens [lo, hi] for autoscaling: a margin, then out to the next ticks;
// one value gets a range around it.  log: in decades, with a margin first,
// so that a value on a decade is not on the frame.
void ax_nice_limits(double *lo, double *hi, bool log);
// Widens [lo, hi] (positive) out to whole decades, one at least: the client
// library's axes autoscale a log axis so.
void ax_decade_limits(double *lo, double *hi);

// ---- an axis's ticks and their labels, as the server's axes show them

// Major (and minor) ticks of [lo, hi] for an axis with room for maxn
// labels: the most ticks that fit, and at least 4 where the range allows
// (more than maxn then; the caller thins what overlaps), never more than
// 10.  Linear: steps 1, 2, 5 x 10^k, minor ticks between.  Log: decades
// (every 1, 2, 5, 10 ... of them), or 1, 2, 5 and 1..9 x 10^d on short
// ranges; minor ticks at 2..9 x 10^d when every decade is labelled, at the
// unlabelled decades when fewer are.  false when no step fits.
bool ax_axis_ticks(double lo, double hi, bool log, int maxn, std::vector<double> *major,
                   std::vector<double> *minor);
// The labels of major ticks as one axis shows them, one format for all:
// linear, fixed with the same decimals, over a shared multiplier x10^k
// when the numbers reach 10^5 or stay below 10^-4, and less a shared
// offset when the range is narrow beside its distance from 0 (1000000.1 ..
// 1000000.5); corner is then what the axis end shows ("×10⁻⁶",
// "+1000000", "×10³ +1.5×10⁶"), empty otherwise.  Log: "10ⁿ", and
// "m×10ⁿ" for a tick off the decades.  Exponents are UTF-8 superscript
// digits (U+2070..U+2079, minus U+207B), so every font draws them raised
// and small and a PDF's text reads them back; negative numbers take the
// minus sign U+2212.
void ax_axis_labels(const std::vector<double> &major, bool log, std::vector<std::string> *labels,
                    std::string *corner);
// ASCII '-' to U+2212 and digits after "e" to a superscript ×10ⁿ: one
// number's label as the axes show it ("1e-06" -> "1×10⁻⁶", "-2" -> "−2").
std::string ax_pretty_number(const std::string &label);

// ---- time axes: x in seconds since 1970-01-01 00:00 UTC

// Ticks of [lo, hi] at a round calendar step, the finest whose ticks number
// maxn at most (maxn at least 2): 1, 2, 5, 10, 15, 30 seconds or minutes;
// 1, 2, 3, 6, 12 hours; 1, 2, 7, 14 days; 1, 2, 3, 6 months; 1, 2, 5, 10,
// 20, 50 ... years.  Months and years fall on their first day, UTC.
// Labels by step: "HH:MM:SS" (seconds), "HH:MM" (minutes, hours),
// "YYYY-MM-DD" (days), "YYYY-MM" (months), "YYYY" (years); below a day,
// corner is the first tick's date ("YYYY-MM-DD"), else empty.  false when
// the range is empty, not finite, under 2 seconds or beyond years 1..9999.
bool ax_time_ticks(double lo, double hi, int maxn, std::vector<double> *major,
                   std::vector<std::string> *labels, std::string *corner);

#endif  // PV5_TICKS_H
