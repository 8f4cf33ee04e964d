// pv5ctl's data-unit commands (axes, label, plot, mark), kept apart from
// the record commands of ctl_script.cc.
#ifndef PV5CTL_AXES_H
#define PV5CTL_AXES_H

#include <stdio.h>

#include "ctl_words.h"

// Runs the line if words[0] names one of these commands: 0 done (its reply
// line printed), -1 failed (reason in err); 1 when it is none of them.
int ctl_axes_line(const Words &w, pv5c *h, FILE *out, char *err, size_t errlen);

// The line colour table (n (r, g, b) triples) that "st" loaded: "plot" and
// "mark" take their colours from it by index.
void ctl_axes_table(const float *rgb, int n);

// Their part of the usage text.
extern const char kCtlAxesHelp[];

#endif
