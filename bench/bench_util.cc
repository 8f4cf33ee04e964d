/*
 * Implements the helpers the benchmarks share: a monotonic clock, a fatal exit, a headless server
 * started and stopped through the client library, seeded random walks, and cairo contexts set up
 * to stroke those walks the way the server draws them.
 */
#include "bench_util.h"

#include <errno.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

double bench_now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void bench_die(const char *what, pv5c *h) {
  fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what,
          h ? pv5c_error(h) : strerror(errno));
  exit(1);
}

void bench_allocator_as_pv5() {
  // Both thresholds are 64 << 20 = 67,108,864 bytes, so freed memory below that stays in the heap
  // and smaller blocks never get their own mapping.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

pv5c *bench_start(const char *server, int display_w, int display_h, size_t size) {
  pv5c *h = pv5c_open();
  if (!h) bench_die("start", nullptr);
  pv5c_options o;
  pv5c_options_init(&o);
  o.server = server;
  o.headless = 1;
  if (display_w > 0) o.display_w = display_w;
  if (display_h > 0) o.display_h = display_h;
  if (size > 0) o.size = size;
  if (pv5c_start(h, &o) != PV5C_OK) bench_die("start", h);
  return h;
}

void bench_stop(pv5c *h) {
  pv5c_stopinfo info;
  if (pv5c_stop(h, &info) != PV5C_OK) bench_die("stop", h);
  pv5c_close(h);
}

std::vector<std::vector<float>> bench_walks(int count, int npts, float ymax) {
  std::vector<std::vector<float>> v(size_t(count), std::vector<float>(size_t(2 * npts)));
  unsigned seed = 12345;
  // A linear congruential step from the fixed seed, whose bits 8 to 23 are scaled to 0..1.
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xffff) / 65535.0f;
  };
  for (auto &p : v) {
    float x = rnd(), y = rnd() * ymax;
    for (int i = 0; i < npts; i++) {
      // Each step moves at most 0.01 either way and is then clamped: x 0.995 plus 0.01 gives
      // 1.005, kept as 1.
      x += (rnd() - 0.5f) * 0.02f;
      y += (rnd() - 0.5f) * 0.02f;
      x = x < 0 ? 0 : x > 1 ? 1 : x;
      y = y < 0 ? 0 : y > ymax ? ymax : y;
      p[size_t(i)] = x;
      p[size_t(npts + i)] = y;
    }
  }
  return v;
}

cairo_t *bench_cairo_window(int w, int h, double display_w) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *c = cairo_create(s);
  cairo_surface_destroy(s);  // the context holds it
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  cairo_translate(c, 0, h);
  // The negative y scale, after moving the origin to row h, puts y up. With w 960 and display_w
  // 1280, one user unit is 0.75 pixels.
  cairo_scale(c, w / display_w, -w / display_w);
  cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_source_rgb(c, 0, 0, 0);
  return c;
}

void bench_stroke_walk(cairo_t *c, const std::vector<float> &p, int npts, double display_w) {
  cairo_new_path(c);
  // Both coordinates are multiplied by display_w, so one plot unit is the display's full width on
  // either axis.
  cairo_move_to(c, double(p[0]) * display_w, double(p[size_t(npts)]) * display_w);
  for (int i = 1; i < npts; i++)
    cairo_line_to(c, double(p[size_t(i)]) * display_w, double(p[size_t(npts + i)]) * display_w);
  cairo_stroke(c);
}

void bench_cairo_done(cairo_t *c) { cairo_destroy(c); }
