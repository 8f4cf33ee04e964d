// What the benchmarks share: a clock, a way to give up, a headless pv5 to
// measure, and the random-walk polylines that the lines benchmarks draw both
// through pv5 and with cairo in this process.
#ifndef PV5_BENCH_UTIL_H
#define PV5_BENCH_UTIL_H

#include <cairo.h>
#include <stddef.h>

#include <vector>

#include "pv5client.h"

// Seconds on the monotonic clock.
double bench_now();

// Prints "<program>: <what>: <reason>" (the client's last error, or errno's
// text without a client) and exits with 1.
[[noreturn]] void bench_die(const char *what, pv5c *h);

// The allocator settings pv5 makes for itself, so that a baseline measured in
// this process is a fair one: without them glibc returns and refaults memory
// on every cairo stroke.
void bench_allocator_as_pv5();

// Starts server headless on a display_w x display_h display (0: its default)
// with a transmit buffer of size bytes (0: the default), or dies.
pv5c *bench_start(const char *server, int display_w, int display_h, size_t size);

// Stops the server and closes the client, or dies.
void bench_stop(pv5c *h);

// count random walks of npts points in plot units (x 0..1, y 0..ymax), each
// its x values then its y values; the same walks every run.
std::vector<std::vector<float>> bench_walks(int count, int npts, float ymax);

// A white w x h image surface drawn on as pv5 draws a window of that width
// on a display display_w wide: y up, one user unit w / display_w pixels,
// antialiased, round joins, butt caps, black.
cairo_t *bench_cairo_window(int w, int h, double display_w);

// Strokes walk p (npts points, plot units) as pv5 would on that window.
void bench_stroke_walk(cairo_t *c, const std::vector<float> &p, int npts, double display_w);

// Destroys a context from bench_cairo_window and its surface.
void bench_cairo_done(cairo_t *c);

#endif
