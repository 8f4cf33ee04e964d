// Lines wider than a pixel: Anti-Grain Geometry's stroker and scanline
// rasterizer (exact-area coverage, as cairo's), drawing into the backing
// store in place.  Its outline renderer is not used: it drops vertices closer
// than 1.5 pixels and its clip box can loop forever.
//
// Large sets are drawn on two threads, each taking one half of the picture's
// rows; the halves are fixed, so the pixels never depend on the threads.
#include <math.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <new>

#include <agg_conv_stroke.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa_nogamma.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include "lines.h"

namespace {

// One piece of a set as an AGG vertex source.
struct piece_source {
  const double *xy;
  int32_t n, i;
  void rewind(unsigned) { i = 0; }
  unsigned vertex(double *x, double *y) {
    if (i >= n) return agg::path_cmd_stop;
    *x = xy[2 * i];
    *y = xy[2 * i + 1];
    return i++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
  }
};

typedef agg::rasterizer_scanline_aa_nogamma<agg::rasterizer_sl_clip_dbl> rasterizer;
typedef agg::renderer_base<agg::pixfmt_bgra32_pre> renderer;

// The rasterizer holds at most a few million cells (it drops the rest), so a
// huge set is drawn in parts.  A part's cells are about twice its outline's
// length inside the clip box; this bound stays well under the limit.
const double kCellBudget = 1.5e6;

// A horizontal band of the picture, rows y0 .. y1-1, and what to draw in it.
struct band {
  const line_target *t;
  uint32_t rgb;
  double width;
  const line_pieces *p;
  int y0, y1;
  rasterizer ras;  // keeps its cell blocks from one call to the next
  agg::scanline_u8 sl;
};

// Strokes the whole set, touching no pixel outside the band: rasterizer and
// renderer are both clipped to it.
void stroke_band(band &b) {
  const line_target &t = *b.t;
  agg::rendering_buffer buf(t.data, (unsigned)t.w, (unsigned)t.h, t.stride);
  agg::pixfmt_bgra32_pre pix(buf);
  renderer ren(pix);
  ren.clip_box(0, b.y0, t.w - 1, b.y1 - 1);
  agg::renderer_scanline_aa_solid<renderer> solid(ren);
  solid.color(agg::rgba8((b.rgb >> 16) & 0xff, (b.rgb >> 8) & 0xff, b.rgb & 0xff, 255));
  rasterizer &ras = b.ras;
  ras.reset();
  ras.clip_box(0, b.y0, t.w, b.y1);

  piece_source src{nullptr, 0, 0};
  agg::conv_stroke<piece_source> st(src);
  st.width(b.width);
  st.line_join(agg::round_join);
  st.line_cap(agg::butt_cap);
  // On the inside of a turn, segments shorter than the width would be cut
  // by a mitred corner; going through the vertex keeps each one's whole
  // rectangle, as cairo's stroke has it.
  st.inner_join(agg::inner_jag);

  // Any outline reaches at most the box's perimeter in the clip box, plus
  // its own length twice.
  const line_pieces &p = *b.p;
  double edge = 2.0 * (t.w + b.y1 - b.y0), cells = 0;
  bool over = false;  // a piece alone may have passed the rasterizer's limit
  for (size_t k = 0; k + 1 < p.start.size(); k++) {
    int32_t n = p.start[k + 1] - p.start[k];
    if (n < 2) continue;
    src.xy = &p.xy[2 * (size_t)p.start[k]];
    src.n = n;
    double len = 0;
    for (int32_t i = 1; i < n; i++)
      len += fabs(src.xy[2 * i] - src.xy[2 * i - 2]) + fabs(src.xy[2 * i + 1] - src.xy[2 * i - 1]);
    double est = 2 * len + (double)n * (b.width < edge ? b.width : edge) + edge;
    if (cells > 0 && cells + est > kCellBudget) {
      agg::render_scanlines(ras, b.sl, solid);
      ras.reset();
      cells = 0;
    }
    ras.add_path(st);
    cells += est;
    over = over || est > kCellBudget;
  }
  agg::render_scanlines(ras, b.sl, solid);
  // Once AGG's cell store has reached its limit it takes no cell ever
  // again, resets or not (it compares the blocks it holds, not those in
  // use, with the limit): every later set would come out blank.  A
  // rasterizer that may have got there is built anew.
  if (over) {
    ras.~rasterizer();
    new (&ras) rasterizer();
  }
}

// The picture is always drawn as two bands, top and bottom half, so it is
// the same whether a second thread draws the bottom one or not.  The helper
// thread is started on first use and waits on a semaphore between sets; it
// only ever runs while pathop waits for it.
band bands[2];
sem_t go, done;
pid_t helper_pid;  // the process that started the helper; 0: none

void *helper(void *) {
  for (;;) {
    while (sem_wait(&go) != 0) {
    }
    stroke_band(bands[1]);
    sem_post(&done);
  }
  return nullptr;
}

// True when a helper thread runs in this process (not one inherited by a
// fork, which has none).
bool helper_ready() {
  if (helper_pid == getpid()) return true;
  if (sem_init(&go, 0, 0) != 0 || sem_init(&done, 0, 0) != 0) return false;
  pthread_t th;
  pthread_attr_t at;
  pthread_attr_init(&at);
  pthread_attr_setdetachstate(&at, PTHREAD_CREATE_DETACHED);
  // The helper must not take the signals the server's loop waits for.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  int rc = pthread_create(&th, &at, helper, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&at);
  if (rc != 0) return false;
  helper_pid = getpid();
  return true;
}

// Below this many points a second thread costs more than it saves.
const size_t kThreadPoints = 256;

}  // namespace

void stroke_pieces(const line_target &t, uint32_t rgb, double width, const line_pieces &p) {
  if (p.start.size() < 2) return;
  int mid = t.h / 2;
  for (int i = 0; i < 2; i++) {
    band &b = bands[i];
    b.t = &t, b.rgb = rgb, b.width = width, b.p = &p;
    b.y0 = i == 0 ? 0 : mid;
    b.y1 = i == 0 ? mid : t.h;
  }
  if (p.xy.size() / 2 >= kThreadPoints && helper_ready()) {
    sem_post(&go);
    stroke_band(bands[0]);
    while (sem_wait(&done) != 0) {
    }
  } else {
    stroke_band(bands[0]);
    stroke_band(bands[1]);
  }
}
