// The one place pv5's diagnostics are printed.  A client that sends many
// bad records would otherwise get a line for each: a million for a million.
// The same line is printed at most kFreeRepeats times a second; the others
// are counted and said in one line, "pv5: last message repeated N times",
// when another line comes, when the same line comes a second later, or when
// pv5 ends (plat_diag_end).
//
// The last line of the command in progress is also kept, printed or not,
// so that a refused command can hand its reason back to the client
// (plat_diag_reason): the folding must not take the words from the tenth
// refusal in a row.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "internal.h"

namespace {

constexpr int kFreeRepeats = 3;
constexpr long long kWindowMs = 1000;

// The text may hold any byte, a 0 too (an opcode is printed as its two
// characters), so it is kept with its length.
char last[1024];
size_t last_len;
long long window_start;
int in_window;    // times the last line came in the current second
long suppressed;  // times it came and was not printed
// The last line since plat_diag_reason_clear, 0-terminated ("" for none).
char reason[sizeof last];

long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void put_line(const char *text, size_t len) {
  // One write a line, so lines of other writers to the same stderr do not
  // cut into it.
  char line[sizeof last + 8];
  memcpy(line, "pv5:", 4);
  memcpy(line + 4, text, len);
  line[4 + len] = '\n';
  fwrite(line, 1, len + 5, stderr);
  fflush(stderr);
}

void say_suppressed() {
  if (suppressed == 0) return;
  char text[64];
  int n = snprintf(text, sizeof text, " last message repeated %ld times", suppressed);
  put_line(text, size_t(n));
  suppressed = 0;
}

}  // namespace

void plat_diag(const char *fmt, ...) {
  char text[sizeof last];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  size_t len = n < 0 ? 0 : n >= int(sizeof text) ? sizeof text - 1 : size_t(n);
  // Up to a 0 byte an opcode may have put in: the reason is a C string.
  memcpy(reason, text, len);
  reason[len] = 0;
  long long now = now_ms();
  if (len != last_len || memcmp(text, last, len) != 0) {
    say_suppressed();
    memcpy(last, text, len);
    last_len = len;
    window_start = now;
    in_window = 0;
  } else if (now - window_start >= kWindowMs) {
    say_suppressed();
    window_start = now;
    in_window = 0;
  }
  if (++in_window <= kFreeRepeats)
    put_line(text, len);
  else
    suppressed++;
}

void plat_diag_end() {
  say_suppressed();
  last_len = 0;
  in_window = 0;
}

void plat_diag_reason_clear() { reason[0] = 0; }

const char *plat_diag_reason() { return reason; }
