// The words of a pv5ctl script line and how they read as numbers: one rule
// for every command, the record commands (ctl_script.cc) and the data-unit
// ones (ctl_axes.cc) alike.
#ifndef PV5CTL_WORDS_H
#define PV5CTL_WORDS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "pv5client.h"

typedef std::vector<std::string> Words;

// A whole word as a decimal integer that fits 32 bits ("08" is eight, as a
// user means it).
bool ctl_int(const std::string &w, int *v);
// A whole word as a number (strtod's forms), not out of double's range.
bool ctl_double(const std::string &w, double *v);

// Writes the reason into err and answers -1, the failure of a line.
int ctl_fail(char *err, size_t errlen, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int ctl_vfail(char *err, size_t errlen, const char *fmt, va_list ap);

// Ends a reply line: after a reply that is not 0, the reason for it.
void ctl_end_reply(FILE *out, const pv5c *h, int32_t r);

#endif
