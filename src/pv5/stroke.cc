// Lines wider than a pixel: Anti-Grain Geometry's stroker and scanline
// rasterizer (exact-area coverage, as cairo's), drawing into the backing
// store in place.  Its outline renderer is not used: it drops vertices closer
// than 1.5 pixels and its clip box can loop forever.
#include <math.h>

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

}  // namespace

void stroke_pieces(const line_target &t, uint32_t rgb, double width, const line_pieces &p) {
  if (p.start.size() < 2) return;
  agg::rendering_buffer buf(t.data, (unsigned)t.w, (unsigned)t.h, t.stride);
  agg::pixfmt_bgra32_pre pix(buf);
  renderer ren(pix);
  agg::renderer_scanline_aa_solid<renderer> solid(ren);
  solid.color(agg::rgba8((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255));
  static rasterizer ras;  // keeps its cell blocks from one call to the next
  static agg::scanline_u8 sl;
  ras.reset();
  ras.clip_box(0, 0, t.w, t.h);

  piece_source src{nullptr, 0, 0};
  agg::conv_stroke<piece_source> st(src);
  st.width(width);
  st.line_join(agg::round_join);
  st.line_cap(agg::butt_cap);
  // On the inside of a turn, segments shorter than the width would be cut
  // by a mitred corner; going through the vertex keeps each one's whole
  // rectangle, as cairo's stroke has it.
  st.inner_join(agg::inner_jag);

  // Any outline reaches at most the box's perimeter in the clip box, plus
  // its own length twice.
  double edge = 2.0 * (t.w + t.h), cells = 0;
  for (size_t k = 0; k + 1 < p.start.size(); k++) {
    int32_t n = p.start[k + 1] - p.start[k];
    if (n < 2) continue;
    src.xy = &p.xy[2 * (size_t)p.start[k]];
    src.n = n;
    double len = 0;
    for (int32_t i = 1; i < n; i++)
      len += fabs(src.xy[2 * i] - src.xy[2 * i - 2]) + fabs(src.xy[2 * i + 1] - src.xy[2 * i - 1]);
    double est = 2 * len + (double)n * (width < edge ? width : edge) + edge;
    if (cells > 0 && cells + est > kCellBudget) {
      agg::render_scanlines(ras, sl, solid);
      ras.reset();
      cells = 0;
    }
    ras.add_path(st);
    cells += est;
  }
  agg::render_scanlines(ras, sl, solid);
}
