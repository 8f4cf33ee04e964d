/*
 * Reads script words as numbers and ends reply lines; each parser accepts only a non-empty word
 * converted to its end, and each failure writes its reason into err and answers -1.
 */
#include "ctl_words.h"

#include <errno.h>
#include <stdlib.h>

bool ctl_int(const std::string &w, int *v) {
  errno = 0;
  char *end;
  long x = strtol(w.c_str(), &end, 10);
  // The 32-bit bounds matter where long is 64 bits: "3000000000" converts but fails here.
  if (w.empty() || *end || errno || x < INT32_MIN || x > INT32_MAX) return false;
  *v = int(x);
  return true;
}

bool ctl_double(const std::string &w, double *v) {
  errno = 0;
  char *end;
  *v = strtod(w.c_str(), &end);
  return !w.empty() && !*end && errno != ERANGE;
}

int ctl_vfail(char *err, size_t errlen, const char *fmt, va_list ap) {
  vsnprintf(err, errlen, fmt, ap);
  return -1;
}

int ctl_fail(char *err, size_t errlen, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ctl_vfail(err, errlen, fmt, ap);
  va_end(ap);
  return -1;
}

void ctl_end_reply(FILE *out, const pv5c *h, int32_t r) {
  // A nonzero reply gets the client's reason after two blanks.
  if (r != 0) fprintf(out, "  %s", pv5c_reason(h));
  fputc('\n', out);
}
