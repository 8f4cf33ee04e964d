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

#endif  // PV5_TICKS_H
