// figure_bench: what it costs that windows remember their picture, all
// measured in one run against baselines of the same run.
//
//   recording   "dr" line segments per second on a pv5 that keeps its
//               windows' pictures (--keep 256) against one that keeps none
//               (--keep 0: every window forgets at once and only draws);
//               seven runs of each, interleaved, and the median of the
//               paired ratios.  Wanted: at least 0.9.
//   redraw      a window holding 10 million segments: drawing them the
//               first time (the "dr" records), against drawing them all
//               anew after a headless resize, and against saving the window
//               as PNG.  Wanted: neither slower than the first drawing.
//   vectors     a window holding 1 million segments saved as PDF and as SVG,
//               against cairo stroking the same polylines into an image in
//               this process.  Wanted: within 3 times cairo's time.
//   markers     100,000 circle markers of kept axes drawn anew after a
//               resize (the markers' image made once and laid at each
//               point), against cairo filling the same number of circles
//               of the same size one path each into an image here.
//
// Times are processor seconds: the server's own (its "ru" total) and, for
// cairo, this process's, so that other work on a shared machine does not
// blur the ratios; wall-clock seconds are printed beside them.
//
// usage: figure_bench [PV5_PATH]
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_util.h"
#include "pv5axes.h"

namespace {

const int kNpts = 1000;
const float kDisplayW = 1280;
const float kWinFrac = 0.75f;  // window 1: 960 x 768 at the top left

struct Pv5 {
  pv5c *h;
  std::string dir;  // snapshot folder: the events log
  int input = -1;   // the writing end of its --input FIFO
};

// A headless pv5 keeping keep_mib MiB of pictures, its input a FIFO in a
// folder of its own, with window 1 open and current.
Pv5 start(const char *server, const char *keep_mib) {
  Pv5 p;
  char tmpl[] = "/tmp/figure_bench.XXXXXX";
  if (!mkdtemp(tmpl)) bench_die("mkdtemp", nullptr);
  p.dir = tmpl;
  std::string fifo = p.dir + "/input";
  if (mkfifo(fifo.c_str(), 0600) != 0) bench_die("mkfifo", nullptr);
  p.h = pv5c_open();
  if (!p.h) bench_die("start", nullptr);
  pv5c_options o;
  pv5c_options_init(&o);
  o.server = server;
  o.headless = 1;
  o.size = 1 << 20;
  o.snapshot_dir = p.dir.c_str();
  o.input = fifo.c_str();
  o.reply_timeout_ms = 600000;
  const char *extra[] = {"--keep", keep_mib, nullptr};
  o.extra_args = extra;
  if (pv5c_start(p.h, &o) != PV5C_OK) bench_die("start", p.h);
  p.input = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (p.input < 0) bench_die("open input", nullptr);
  int32_t r;
  if (pv5c_cr(p.h, 1, 0.0f, 0.0f, kWinFrac, 0.6f, &r) != PV5C_OK || r != 0) bench_die("cr", p.h);
  return p;
}

void stop(Pv5 &p) {
  close(p.input);
  bench_stop(p.h);
  std::string rm = "rm -rf '" + p.dir + "'";
  if (system(rm.c_str()) != 0)
    fprintf(stderr, "figure_bench: could not remove %s\n", p.dir.c_str());
}

// The server's processor time so far, in seconds.
double server_cpu(pv5c *h) {
  float total = 0;
  int32_t r;
  if (pv5c_ru(h, &total, nullptr, nullptr, &r) != PV5C_OK || r != 0) bench_die("ru", h);
  return total;
}

double own_cpu() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor and wall-clock seconds of what the server did for one step.
struct cost {
  double cpu, wall;
};

template <class F>
cost measure(pv5c *h, F step) {
  double c0 = server_cpu(h), t0 = bench_now();
  step();
  double t1 = bench_now();
  return {server_cpu(h) - c0, t1 - t0};
}

// Sends count polylines, walks[i % walks.size()], in records of up to 100.
void draw(pv5c *h, const std::vector<std::vector<float>> &walks, int count) {
  std::vector<pv5c_line> lines;
  for (int i = 0; i < count; i++) {
    const std::vector<float> &w = walks[size_t(i) % walks.size()];
    lines.push_back({kNpts, 0, 1, 0, w.data(), w.data() + kNpts});
  }
  int32_t r;
  for (int i = 0; i < count; i += 100)
    if (pv5c_dr(h, std::min(100, count - i), lines.data() + i, &r) != PV5C_OK || r != 0)
      bench_die("dr", h);
}

// Segments per processor second of the server.
double segments_per_s(pv5c *h, const std::vector<std::vector<float>> &walks) {
  int32_t r;
  if (pv5c_er(h, 1, &r) != PV5C_OK) bench_die("er", h);  // each run from an empty picture
  draw(h, walks, 50);                                    // warm up
  const int n = 600;
  return double(n) * (kNpts - 1) / measure(h, [&] { draw(h, walks, n); }).cpu;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Lines of the events log equal to line.
int log_count(const Pv5 &p, const std::string &line) {
  FILE *f = fopen((p.dir + "/events.log").c_str(), "r");
  if (!f) return 0;
  char buf[256];
  int n = 0;
  while (fgets(buf, sizeof buf, f)) n += line + "\n" == buf;
  fclose(f);
  return n;
}

// The user resizes window 1; done once the server has drawn the window
// anew (the second "gd" after the new bounds waits for it).
void resize(Pv5 &p, int w, int hgt) {
  std::string line = "resize 1 " + std::to_string(w) + " " + std::to_string(hgt) + "\n";
  std::string bounds = "bounds 1 0 0 " + std::to_string(hgt) + " " + std::to_string(w);
  int before = log_count(p, bounds);
  if (write(p.input, line.data(), line.size()) != ssize_t(line.size()))
    bench_die("write input", nullptr);
  while (log_count(p, bounds) == before) usleep(200);
  int32_t r;
  for (int i = 0; i < 2; i++)
    if (pv5c_gd(p.h, nullptr, nullptr, &r) != PV5C_OK) bench_die("gd", p.h);
}

void save(Pv5 &p, const char *name) {
  std::string path = p.dir + "/" + name;
  int32_t r;
  if (pv5c_sv(p.h, 1, 1, path.c_str(), &r) != PV5C_OK || r != 0) bench_die(name, p.h);
}

// cairo filling n circles of diameter d pixels, one path each, at random
// places of an image of the window's size here.
cost cairo_circles(int n, double d) {
  const int w = int(kDisplayW * kWinFrac), h = int(kDisplayW * 0.6f);
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
  unsigned seed = 3;
  double c0 = own_cpu(), t0 = bench_now();
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    double x = (seed >> 8 & 0xffff) / 65535.0 * w;
    seed = seed * 1103515245u + 12345u;
    double y = (seed >> 8 & 0xffff) / 65535.0 * h;
    cairo_arc(cr, x, y, d / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_surface_flush(s);
  cost c = {own_cpu() - c0, bench_now() - t0};
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return c;
}

// cairo stroking count walks into an image of the window's size here.
cost cairo_stroking(const std::vector<std::vector<float>> &walks, int count) {
  cairo_t *cr = bench_cairo_window(int(kDisplayW * kWinFrac), int(kDisplayW * 0.6f), kDisplayW);
  cairo_set_line_width(cr, 1);
  double c0 = own_cpu(), t0 = bench_now();
  for (int i = 0; i < count; i++)
    bench_stroke_walk(cr, walks[size_t(i) % walks.size()], kNpts, kDisplayW);
  cairo_surface_flush(cairo_get_target(cr));
  cost c = {own_cpu() - c0, bench_now() - t0};
  bench_cairo_done(cr);
  return c;
}

void report(const char *what, cost c, cost base, const char *of) {
  printf("  %-30s %7.3f s cpu %7.3f s wall   %.2f of %s\n", what, c.cpu, c.wall, c.cpu / base.cpu,
         of);
}

}  // namespace

int main(int argc, char **argv) {
  bench_allocator_as_pv5();
  const char *server = argc > 1 ? argv[1] : PV5_BIN;
  auto walks = bench_walks(50, kNpts, 0.6f);

  Pv5 keeps = start(server, "256"), draws = start(server, "0");
  std::vector<double> kept, plain;
  printf("recording (600 polylines of %d points a run, 960 x 768 window; server processor time)\n",
         kNpts);
  for (int i = 0; i < 7; i++) {
    plain.push_back(segments_per_s(draws.h, walks));
    kept.push_back(segments_per_s(keeps.h, walks));
    printf("  run %d: drawing only %9.0f /s, recording too %9.0f /s, ratio %.3f\n", i + 1,
           plain.back(), kept.back(), kept.back() / plain.back());
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < kept.size(); i++) ratios.push_back(kept[i] / plain[i]);
  printf("  median of the paired ratios recording / drawing only  %.3f   (wanted >= 0.9)\n",
         median(ratios));
  stop(draws);

  const int kBig = 10010;  // 10 million segments
  int32_t r;
  if (pv5c_er(keeps.h, 1, &r) != PV5C_OK) bench_die("er", keeps.h);
  cost first = measure(keeps.h, [&] { draw(keeps.h, walks, kBig); });
  cost redraw = measure(keeps.h, [&] { resize(keeps, 900, 700); });
  cost png = measure(keeps.h, [&] { save(keeps, "big.png"); });
  printf("a window of %d segments\n", kBig * (kNpts - 1));
  printf("  %-30s %7.3f s cpu %7.3f s wall\n", "first drawing (\"dr\" records)", first.cpu,
         first.wall);
  report("redraw after a resize", redraw, first, "the first drawing (wanted <= 1)");
  report("saved as PNG", png, first, "the first drawing (wanted <= 1)");

  const int kMid = 1001;  // 1 million segments
  if (pv5c_er(keeps.h, 1, &r) != PV5C_OK) bench_die("er", keeps.h);
  resize(keeps, 960, 768);
  draw(keeps.h, walks, kMid);
  cost base = cairo_stroking(walks, kMid);
  cost pdf = measure(keeps.h, [&] { save(keeps, "mid.pdf"); });
  cost svg = measure(keeps.h, [&] { save(keeps, "mid.svg"); });
  printf("a window of %d segments\n", kMid * (kNpts - 1));
  printf("  %-30s %7.3f s cpu %7.3f s wall\n", "cairo stroking them here", base.cpu, base.wall);
  report("saved as PDF", pdf, base, "cairo (wanted <= 3)");
  report("saved as SVG", svg, base, "cairo (wanted <= 3)");

  // Markers 6 points across: 8 pixels at the axes' 96 dots per inch.
  const size_t kMarks = 100000;
  if (pv5c_er(keeps.h, 1, &r) != PV5C_OK) bench_die("er", keeps.h);
  std::vector<double> mx(kMarks), my(kMarks);
  unsigned seed = 5;
  for (size_t i = 0; i < kMarks; i++) {
    seed = seed * 1103515245u + 12345u;
    mx[i] = (seed >> 8 & 0xffff) / 65535.0;
    seed = seed * 1103515245u + 12345u;
    my[i] = (seed >> 8 & 0xffff) / 65535.0;
  }
  int32_t ax = -1, ser = -1;
  const float blue[3] = {0.1f, 0.3f, 0.8f};
  if (pv5c_ax_grid(keeps.h, 1, 1, 1, 0, 0, &ax, &r) != PV5C_OK || r != 0) bench_die("ag", keeps.h);
  if (pv5c_ax_series(keeps.h, 1, ax, PV5C_AX_MARKERS, PV5C_AX_CIRCLE, 6, blue, kMarks, mx.data(),
                     my.data(), &ser, &r) != PV5C_OK ||
      r != 0)
    bench_die("as", keeps.h);
  cost circles = cairo_circles(int(kMarks), 8);
  cost marks = measure(keeps.h, [&] { resize(keeps, 900, 700); });
  printf("%zu circle markers 8 pixels across\n", kMarks);
  printf("  %-30s %7.3f s cpu %7.3f s wall\n", "cairo filling them here", circles.cpu,
         circles.wall);
  report("kept axes redrawn (resize)", marks, circles, "cairo");
  stop(keeps);
  return 0;
}
