// The one reader of a display size "WxH", for pv5's --display-size and for
// pv5ctl, which passes it on: both accept and refuse the same texts.
#ifndef PV5_WXH_H
#define PV5_WXH_H

#include <errno.h>
#include <stdlib.h>

// Reads two decimal numbers from 1 to 32767 joined by one 'x', with nothing
// after them ("12x34junk" is refused).  Answers true and sets *w and *h, or
// false and leaves them alone.
inline bool pv5_parse_wxh(const char *s, int *w, int *h) {
  char *end;
  errno = 0;
  long a = strtol(s, &end, 10);
  if (end == s || *end != 'x' || a <= 0 || a > 32767 || errno) return false;
  const char *t = end + 1;
  long b = strtol(t, &end, 10);
  if (end == t || *end || b <= 0 || b > 32767 || errno) return false;
  *w = (int)a;
  *h = (int)b;
  return true;
}

#endif  // PV5_WXH_H
