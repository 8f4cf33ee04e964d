// The display lists: per window, the operations drawn since its last erase,
// and the one budget they share.  This file stores, budgets and forgets; it
// makes and frees the operations, and draws nothing (draw.cc replays).
//
// Points go into blocks of floats that only grow (a bump allocator), so
// recording a polyline is one copy and never moves what is there; blocks
// start small and double up to kMaxBlock, so a window holding one axis costs
// kilobytes while one holding millions of segments costs a few large blocks.
// A raster's samples are recorded with it, not copied.
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "figure.h"
#include "platform/platform.h"

namespace {

size_t keep = kFigKeepDefaultMiB << 20;  // --keep, in bytes
const char *save_dir = ".";              // --save-dir

const size_t kFirstBlock = 4096;    // floats
const size_t kMaxBlock = 1u << 20;  // floats (4 MiB)

struct block {
  float *p;
  size_t cap, used;
};

struct fig_list {
  std::vector<fig_op> ops;
  std::vector<block> blocks;
  size_t bytes;    // everything this list holds
  bool forgotten;  // past the budget, until the next erase
};

// Held through a pointer and never destroyed: no destructor at exit drops
// the vectors while what they point to is still the lists' own.
fig_list *const lists = new fig_list[PV5_NWIN]();
size_t total;  // bytes of all lists

bool valid(int32_t wix) { return wix >= 0 && wix < PV5_NWIN; }

void release(fig_list &l) {
  for (fig_op &op : l.ops) {
    if (op.raster) fig_free_raster(op.raster);
    if (op.text) fig_free_text(op.text);
    if (op.axes) op.axes_calls->free(op.axes);
  }
  for (block &b : l.blocks) free(b.p);
  std::vector<fig_op>().swap(l.ops);
  std::vector<block>().swap(l.blocks);
  total -= l.bytes;
  l.bytes = 0;
}

void account(fig_list &l, size_t n) {
  l.bytes += n;
  total += n;
}

// The size of the block that room() takes for n more floats: 0 when the
// last block has room.
size_t block_need(const fig_list &l, size_t n) {
  if (!l.blocks.empty() && l.blocks.back().cap - l.blocks.back().used >= n) return 0;
  size_t cap = l.blocks.empty() ? kFirstBlock : l.blocks.back().cap * 2;
  if (cap > kMaxBlock) cap = kMaxBlock;
  return cap < n ? n : cap;
}

// Room for n floats in l's blocks, or null when none can be had.
float *room(fig_list &l, size_t n) {
  size_t cap = block_need(l, n);
  if (cap == 0) {
    block &b = l.blocks.back();
    float *p = b.p + b.used;
    b.used += n;
    return p;
  }
  float *p = static_cast<float *>(malloc(cap * sizeof(float)));
  if (!p) return nullptr;
  l.blocks.push_back({p, cap, n});
  account(l, cap * sizeof(float));
  return p;
}

// The list is dropped and the window says so, once until its next erase.
void forget(int32_t wix, const char *why) {
  fig_list &l = lists[wix];
  release(l);
  l.forgotten = true;
  plat_diag(
      "Window %d forgets its picture (%s): it keeps its pixels, without redrawing at a "
      "new size or saving as vectors, until its next erase",
      wix, why);
}

// Whether window wix may hold extra bytes more.  A window that remembers and
// would pass the budget forgets its list here.
bool admit(int32_t wix, size_t extra) {
  if (!fig_remembers(wix)) return false;
  if (total + extra + sizeof(fig_op) <= keep) return true;
  char why[64];
  snprintf(why, sizeof why, "all pictures past --keep %zu MiB", keep >> 20);
  forget(wix, why);
  return false;
}

fig_op *push(int32_t wix, fig_kind kind, size_t extra) {
  fig_list &l = lists[wix];
  size_t before = l.ops.capacity();
  l.ops.push_back(fig_op{});
  account(l, (l.ops.capacity() - before) * sizeof(fig_op) + extra);
  fig_op *op = &l.ops.back();
  op->kind = kind;
  return op;
}

const fig_op *record_points(int32_t wix, fig_kind kind, const line_pen &pen, int32_t n,
                            const float *x, const float *y) {
  if (n < 2 || !admit(wix, block_need(lists[wix], 2 * size_t(n)) * sizeof(float))) return nullptr;
  fig_list &l = lists[wix];
  float *p = room(l, 2 * size_t(n));
  if (!p) {
    forget(wix, "out of memory");
    return nullptr;
  }
  memcpy(p, x, size_t(n) * sizeof(float));
  memcpy(p + n, y, size_t(n) * sizeof(float));
  fig_op *op = push(wix, kind, 0);
  op->pen = pen;
  op->n = n;
  op->xy = p;
  return op;
}

}  // namespace

void fig_configure(size_t keep_bytes, const char *dir) {
  keep = keep_bytes;
  save_dir = dir && *dir ? dir : ".";
}

size_t fig_keep_bytes() { return keep; }

const char *fig_save_dir() { return save_dir; }

void fig_reset() {
  for (int32_t k = 0; k < PV5_NWIN; k++) fig_clear(k);
}

void fig_clear(int32_t wix) {
  if (!valid(wix)) return;
  release(lists[wix]);
  lists[wix].forgotten = false;
}

bool fig_remembers(int32_t wix) { return valid(wix) && !lists[wix].forgotten; }

size_t fig_bytes() { return total; }

const fig_op *fig_ops(int32_t wix, size_t *n) {
  *n = valid(wix) ? lists[wix].ops.size() : 0;
  return *n ? lists[wix].ops.data() : nullptr;
}

const fig_op *fig_record_line(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y) {
  return record_points(wix, FIG_LINE, pen, n, x, y);
}

const fig_op *fig_record_fill(int32_t wix, const line_pen &pen, int32_t n, const float *x,
                              const float *y) {
  return record_points(wix, FIG_FILL, pen, n, x, y);
}

const fig_op *fig_record_raster(int32_t wix, fig_raster *r) {
  size_t bytes = sizeof *r + size_t(r->head.iw) * size_t(r->head.ih) * sizeof(float);
  if (!admit(wix, bytes)) return nullptr;
  fig_op *op = push(wix, FIG_RASTER, bytes);
  op->raster = r;
  return op;
}

const fig_op *fig_record_text(int32_t wix, fig_text *t) {
  size_t bytes = sizeof *t + strlen(t->s) + 1;
  if (!admit(wix, bytes)) return nullptr;
  fig_op *op = push(wix, FIG_TEXT, bytes);
  op->text = t;
  return op;
}

const fig_op *fig_record_axes(int32_t wix, ax_axes *a, size_t bytes, const fig_axes_calls *calls) {
  if (!admit(wix, bytes)) return nullptr;
  fig_op *op = push(wix, FIG_AXES, bytes);
  op->axes = a;
  op->axes_calls = calls;
  return op;
}

bool fig_reserve(int32_t wix, size_t bytes) {
  if (!fig_remembers(wix) || total + bytes > keep) return false;
  account(lists[wix], bytes);
  return true;
}

void fig_unreserve(int32_t wix, size_t bytes) {
  if (!valid(wix) || bytes > lists[wix].bytes) return;
  lists[wix].bytes -= bytes;
  total -= bytes;
}

fig_raster *fig_new_raster(const pv5rh &head, const float *table) {
  fig_raster *r = static_cast<fig_raster *>(malloc(sizeof(fig_raster)));
  if (!r) return nullptr;
  memcpy(&r->head, &head, offsetof(pv5rh, data));
  memcpy(r->head.data, table, size_t(head.nctab) * sizeof(tab));
  r->z = static_cast<float *>(malloc(size_t(head.iw) * size_t(head.ih) * sizeof(float)));
  if (!r->z) {
    free(r);
    return nullptr;
  }
  return r;
}

fig_text *fig_new_text(float x, float y, float angle, float height, float just, const line_pen &pen,
                       const char *s, size_t len) {
  fig_text *t = static_cast<fig_text *>(malloc(sizeof(fig_text)));
  if (!t) return nullptr;
  *t = fig_text{x, y, angle, height, just, pen, fig_text_valid(s, len)};
  if (!t->s) {
    free(t);
    return nullptr;
  }
  return t;
}

static_assert(sizeof(pv5rh::data) >= PV5_RH_MAXCOLORS * sizeof(tab),
              "a header's data area holds the largest colour table");

const tab *fig_raster_table(const fig_raster &r) {
  return reinterpret_cast<const tab *>(r.head.data);
}

void fig_free_raster(fig_raster *r) {
  if (!r) return;
  free(r->z);
  free(r);
}

void fig_free_text(fig_text *t) {
  if (!t) return;
  free(t->s);
  free(t);
}
