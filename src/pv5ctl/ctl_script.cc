// pv5ctl's commands: a table of {name, handler} rows; each handler parses
// its words, calls the client library and prints one reply line.
#include "ctl_script.h"

#include "ctl_axes.h"
#include "ctl_words.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

// How long a cursor command waits for the user: forever unless pv5ctl's
// --timeout says otherwise.
int cursor_timeout_ms = -1;

// One parsed script line, built by ctl_run_line and handed to a handler; failures are written into
// err (at most errlen bytes) rather than printed. Entries of at are offsets into text, so rest()
// can recover a word's original spelling and everything after it.
struct Line {
  std::vector<std::string> words;  // words[0] is the command
  std::vector<size_t> at;          // where each word starts in text
  const char *text;                // the whole line, comment and all
  char *err;
  size_t errlen;
};

int bad(Line &l, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats the failure into l.err through ctl_vfail and always returns -1, so a handler can fail
// with a single "return bad(...)".
int bad(Line &l, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ctl_vfail(l.err, l.errlen, fmt, ap);
  va_end(ap);
  return -1;
}

// Writes *v even when parsing fails, narrowing the double to float; only the returned flag says
// whether the word was a number.
bool to_float(const std::string &w, float *v) {
  double x = 0;
  bool ok = ctl_double(w, &x);
  *v = float(x);
  return ok;
}

// Parses words[first .. first+n) as ints or floats.
int ints(Line &l, size_t first, size_t n, int *out) {
  // Stops at the first bad word, leaving the earlier entries of out filled in. The caller must
  // already have checked that words holds first+n entries, as the arity and size tests in each
  // handler do.
  for (size_t i = 0; i < n; i++)
    if (!ctl_int(l.words[first + i], &out[i]))
      return bad(l, "bad integer '%s'", l.words[first + i].c_str());
  return 0;
}
int floats(Line &l, size_t first, size_t n, float *out) {
  for (size_t i = 0; i < n; i++)
    if (!to_float(l.words[first + i], &out[i]))
      return bad(l, "bad number '%s'", l.words[first + i].c_str());
  return 0;
}

// n counts the words after the command, so "fl" uses n 0 and must stand alone on its line.
int arity(Line &l, size_t n, const char *usage) {
  if (l.words.size() != n + 1) return bad(l, "usage: %s", usage);
  return 0;
}

// Turns a library return code into this file's 0 or -1, taking the reason text from pv5c_error.
int lib(Line &l, pv5c *h, int rc) {
  if (rc == PV5C_OK) return 0;
  return bad(l, "%s", pv5c_error(h));
}

// Splits the words after the command at ";" into groups.
std::vector<std::vector<std::string>> groups(const Line &l) {
  // Starts with one empty group, so a line without ";" gives a single group. "a ; ; b" gives an
  // empty middle group, and a trailing ";" gives an empty last one; draw_groups rejects both as
  // too short.
  std::vector<std::vector<std::string>> g(1);
  for (size_t i = 1; i < l.words.size(); i++) {
    if (l.words[i] == ";")
      g.emplace_back();
    else
      g.back().push_back(l.words[i]);
  }
  return g;
}

// Trailing "R G B" triples (st), kept as triples: the library takes them so.
int colour_triples(Line &l, size_t first, std::vector<float> *rgb, int *n) {
  // k counts the words from first to the end. For example, "st 1 2 3 0.5 0.5 0.5" has 7 words, so
  // k is 3 and n is 1. No trailing words gives n 0 and an empty vector.
  size_t k = l.words.size() - first;
  if (k % 3) return bad(l, "colours come as R G B triples");
  *n = int(k / 3);
  rgb->assign(k, 0.f);
  return k ? floats(l, first, k, rgb->data()) : 0;
}

// Exactly five words must follow: W as an integer, then the four edges as floats.
int do_cr(Line &l, pv5c *h, FILE *out) {
  int w;
  float c[4];
  if (arity(l, 5, "cr W TOP LEFT RIGHT BOTTOM") || ints(l, 1, 1, &w) || floats(l, 2, 4, c))
    return -1;
  int32_t r;
  if (lib(l, h, pv5c_cr(h, w, c[0], c[1], c[2], c[3], &r))) return -1;
  fprintf(out, "cr %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// A single handler serves de, er and gr, branching on words[0]; only pv5c_gr fills ratio.
int do_window(Line &l, pv5c *h, FILE *out) {  // de, er, gr
  const std::string &op = l.words[0];
  int w;
  if (arity(l, 1, (op + " W").c_str()) || ints(l, 1, 1, &w)) return -1;
  int32_t r;
  float ratio = 0;
  int rc = op == "de"   ? pv5c_de(h, w, &r)
           : op == "er" ? pv5c_er(h, w, &r)
                        : pv5c_gr(h, w, &ratio, &r);
  if (lib(l, h, rc)) return -1;
  // A successful gr prints its ratio and ends the line itself. Every other case leaves the line
  // open, and ctl_end_reply completes it on the test mirrored below.
  if (op == "gr" && r == 0)
    fprintf(out, "gr %d %g\n", r, ratio);
  else
    fprintf(out, "%s %d", op.c_str(), r);
  if (op != "gr" || r != 0) ctl_end_reply(out, h, r);
  return 0;
}

int do_fl(Line &l, pv5c *h, FILE *out) {
  int32_t r;
  if (arity(l, 0, "fl") || lib(l, h, pv5c_fl(h, &r))) return -1;
  fprintf(out, "fl %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// At least STYLE, WIDTH and COLOR must be present; any trailing words must form whole R G B
// triples.
int do_st(Line &l, pv5c *h, FILE *out) {
  if (l.words.size() < 4) return bad(l, "usage: st STYLE WIDTH COLOR [R G B]...");
  int v[3], n = 0;
  std::vector<float> rgb;
  if (ints(l, 1, 3, v) || colour_triples(l, 4, &rgb, &n)) return -1;
  int32_t r;
  if (lib(l, h, pv5c_st_rgb(h, v[0], v[1], v[2], n, rgb.data(), &r))) return -1;
  // The table goes to ctl_axes_table, for plot and mark to use, only when the library accepted it
  // and it has at least one triple. An st line with no triples leaves the earlier table in place.
  if (r == 0 && n > 0) ctl_axes_table(rgb.data(), n);
  fprintf(out, "st %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// Points "X Y X Y ..." into separate x and y arrays.
int points(Line &l, const std::vector<std::string> &w, size_t first, std::vector<float> *x,
           std::vector<float> *y) {
  // Words at even offsets go to x and words at odd offsets to y: "1 2 3 4" gives x {1, 3} and y
  // {2, 4}. Zero words gives two empty arrays without failing.
  size_t k = w.size() - first;
  if (k % 2) return bad(l, "points come as X Y pairs");
  x->resize(k / 2);
  y->resize(k / 2);
  for (size_t i = 0; i < k; i++) {
    float v;
    if (!to_float(w[first + i], &v)) return bad(l, "bad number '%s'", w[first + i].c_str());
    (i % 2 ? *y : *x)[i / 2] = v;
  }
  return 0;
}

// A "dr" or "fi" line: groups of nhead integers and then points, each made
// into the library's group G by make, all sent by send in one call.
template <class G>
int draw_groups(Line &l, pv5c *h, FILE *out, const char *op, size_t nhead, const char *usage,
                G (*make)(const int *head, std::vector<float> &x, std::vector<float> &y),
                int (*send)(pv5c *, int, const G *, int32_t *)) {
  // xs and ys are sized once and never resized after make stores their data pointers in made. That
  // keeps every group's arrays alive and in place until send uses them.
  auto gs = groups(l);
  std::vector<std::vector<float>> xs(gs.size()), ys(gs.size());
  std::vector<G> made(gs.size());
  for (size_t g = 0; g < gs.size(); g++) {
    const auto &w = gs[g];
    int v[3];
    // v has room for three head integers, which covers nhead 3 for dr and 1 for fi. A group
    // shorter than its head fails the whole line, so nothing is sent.
    if (w.size() < nhead) return bad(l, "%s", usage);
    for (size_t i = 0; i < nhead; i++)
      if (!ctl_int(w[i], &v[i])) return bad(l, "bad integer '%s'", w[i].c_str());
    if (points(l, w, nhead, &xs[g], &ys[g])) return -1;
    made[g] = make(v, xs[g], ys[g]);
  }
  int32_t r;
  // Every group travels in one library call, and one reply line is printed for them all.
  if (lib(l, h, send(h, int(made.size()), made.data(), &r))) return -1;
  fprintf(out, "%s %d", op, r);
  ctl_end_reply(out, h, r);
  return 0;
}

int do_dr(Line &l, pv5c *h, FILE *out) {
  return draw_groups<pv5c_line>(
      l, h, out, "dr", 3, "usage: dr WIDTH STYLE COLOR X Y ... [; WIDTH STYLE COLOR X Y ...]",
      [](const int *v, std::vector<float> &x, std::vector<float> &y) {
        // The head integers fill the line record in the order they appear in the usage text:
        // WIDTH, STYLE, COLOR.
        return pv5c_line{int(x.size()), v[0], v[1], v[2], x.data(), y.data()};
      },
      pv5c_dr);
}

int do_fi(Line &l, pv5c *h, FILE *out) {
  return draw_groups<pv5c_poly>(
      l, h, out, "fi", 1, "usage: fi COLOR X Y ... [; COLOR X Y ...]",
      [](const int *v, std::vector<float> &x, std::vector<float> &y) {
        // A polygon carries its colour, then its point count and the two coordinate arrays.
        return pv5c_poly{v[0], int(x.size()), x.data(), y.data()};
      },
      pv5c_fi);
}

// The shared tail of "rh" and "grid": 8 rectangle numbers, then the table.
int raster_header(Line &l, size_t first, float rect[8], std::vector<float> *tab, int *n) {
  // Needs 8 rectangle numbers starting at first; the words after them must be whole LEVEL R G B
  // entries. For example, 12 such words give n 3.
  if (l.words.size() < first + 8) return bad(l, "the image and grid rectangles need 8 numbers");
  size_t k = l.words.size() - first - 8;
  if (k % 4) return bad(l, "colour table entries come as LEVEL R G B");
  *n = int(k / 4);
  tab->resize(k);
  // The rectangle is parsed first; the table is parsed only when it has entries.
  return floats(l, first, 8, rect) || (k && floats(l, first + 8, k, tab->data())) ? -1 : 0;
}

// This size test covers only the four integers. raster_header then checks for the 8 rectangle
// numbers, whose first four are passed as rect and last four as rect + 4.
int do_rh(Line &l, pv5c *h, FILE *out) {
  if (l.words.size() < 5)
    return bad(l, "usage: rh W OPTS IW IH PX0 PY0 PX1 PY1 DX0 DY0 DX1 DY1 [LEVEL R G B]...");
  int v[4], n;
  float rect[8];
  std::vector<float> tab;
  if (ints(l, 1, 4, v) || raster_header(l, 5, rect, &tab, &n)) return -1;
  int32_t r;
  if (lib(l, h, pv5c_rh(h, v[0], v[1], v[2], v[3], rect, rect + 4, n, tab.data(), &r))) return -1;
  fprintf(out, "rh %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// Every word after W is a sample, so "rd W" alone sends zero samples.
int do_rd(Line &l, pv5c *h, FILE *out) {
  if (l.words.size() < 2) return bad(l, "usage: rd W V...");
  int w;
  std::vector<float> s(l.words.size() - 2);
  if (ints(l, 1, 1, &w) || floats(l, 2, s.size(), s.data())) return -1;
  int32_t r;
  if (lib(l, h, pv5c_rd(h, w, int(s.size()), s.data(), &r))) return -1;
  fprintf(out, "rd %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// grid W FILE IW IH rect... table...: the samples are native float32.
int do_grid(Line &l, pv5c *h, FILE *out) {
  // Words 1, 3 and 4 are integers; word 2 is the sample file path, taken as typed.
  if (l.words.size() < 5)
    return bad(l, "usage: grid W FILE IW IH PX0 PY0 PX1 PY1 DX0 DY0 DX1 DY1 [LEVEL R G B]...");
  int w, dims[2], n;
  float rect[8];
  std::vector<float> tab;
  if (ints(l, 1, 1, &w) || ints(l, 3, 2, dims) || raster_header(l, 5, rect, &tab, &n)) return -1;
  // Rejects zero or negative sizes before they are multiplied into a sample count.
  if (dims[0] < 1 || dims[1] < 1) return bad(l, "grid size %d x %d", dims[0], dims[1]);
  // The product is taken in size_t: a 100 by 200 grid needs 20000 floats.
  size_t count = size_t(dims[0]) * size_t(dims[1]);
  const std::string &path = l.words[2];
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return bad(l, "cannot open %s: %s", path.c_str(), strerror(errno));
  std::vector<float> s(count);
  // Samples are read as raw floats in host byte order. A short file fails below, and anything past
  // count floats is never read.
  size_t got = fread(s.data(), sizeof(float), count, f);
  fclose(f);
  if (got != count) return bad(l, "%s holds %zu samples, %zu needed", path.c_str(), got, count);
  int32_t r;
  if (lib(l, h, pv5c_grid(h, w, 0, dims[0], dims[1], rect, rect + 4, n, tab.data(), s.data(), &r)))
    return -1;
  fprintf(out, "grid %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// Prints text with quotes, escaping what is not plain printable ASCII.
void quoted(FILE *out, const char *t) {
  // Quote and backslash get a backslash in front; any byte outside 32..126 becomes \x with two hex
  // digits, so a tab prints as \x09.
  fputc('"', out);
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(t); *p; p++) {
    if (*p == '"' || *p == '\\')
      fprintf(out, "\\%c", *p);
    else if (*p < 32 || *p > 126)
      fprintf(out, "\\x%02x", *p);
    else
      fputc(*p, out);
  }
  fputc('"', out);
}

// Handles both cc and ct; each needs exactly OPTS, AX and AY. Both wait up to cursor_timeout_ms.
int do_cursor(Line &l, pv5c *h, FILE *out) {
  const std::string &op = l.words[0];
  int opts;
  float a[2] = {0, 0};
  if (arity(l, 3, (op + " OPTS AX AY").c_str()) || ints(l, 1, 1, &opts) || floats(l, 2, 2, a))
    return -1;
  // Flushes first, because the library call can block until the user answers.
  fflush(out);  // the user is about to answer: show what came before
  int32_t r, ch = 0;
  float x = 0, y = 0;
  if (op == "cc") {
    if (lib(l, h, pv5c_cc(h, opts, a[0], a[1], cursor_timeout_ms, &x, &y, &ch, &r))) return -1;
    fprintf(out, "cc %d %g %g %d", r, x, y, ch);
    ctl_end_reply(out, h, r);
    return 0;
  }
  // The text buffer is one byte larger than pv5c_size reports, and its full size is passed to
  // pv5c_ct.
  std::vector<char> text(pv5c_size(h) + 1);
  if (lib(l, h,
          pv5c_ct(h, opts, a[0], a[1], cursor_timeout_ms, &x, &y, text.data(), text.size(), &r)))
    return -1;
  fprintf(out, "ct %d %g %g ", r, x, y);
  quoted(out, text.data());
  ctl_end_reply(out, h, r);
  return 0;
}

int do_gd(Line &l, pv5c *h, FILE *out) {
  int32_t r;
  float w, ratio;
  if (arity(l, 0, "gd") || lib(l, h, pv5c_gd(h, &w, &ratio, &r))) return -1;
  fprintf(out, "gd %d %g %g", r, w, ratio);
  ctl_end_reply(out, h, r);
  return 0;
}

int do_ru(Line &l, pv5c *h, FILE *out) {
  int32_t r;
  float t, dt, dtsys;
  if (arity(l, 0, "ru") || lib(l, h, pv5c_ru(h, &t, &dt, &dtsys, &r))) return -1;
  fprintf(out, "ru %d %g %g %g", r, t, dt, dtsys);
  ctl_end_reply(out, h, r);
  return 0;
}

// raw HEX...: the bytes of a record, for malformed ones.
int do_raw(Line &l, pv5c *h, FILE *out) {
  // Each word may hold any even number of hex digits, cut into two-character pairs: "0a0B" gives
  // the bytes 0x0a and 0x0b.
  std::vector<unsigned char> rec;
  for (size_t i = 1; i < l.words.size(); i++) {
    const std::string &w = l.words[i];
    if (w.size() % 2) return bad(l, "hex bytes come in pairs: '%s'", w.c_str());
    for (size_t k = 0; k < w.size(); k += 2) {
      char *end;
      char two[3] = {w[k], w[k + 1], 0};
      long b = strtol(two, &end, 16);
      if (*end) return bad(l, "bad hex '%s'", w.c_str());
      rec.push_back(static_cast<unsigned char>(b));
    }
  }
  // The emptiness check runs after parsing, so a bad hex word is reported ahead of a missing one.
  if (rec.empty()) return bad(l, "usage: raw HEX...");
  int32_t r;
  if (lib(l, h, pv5c_raw(h, rec.data(), rec.size(), &r))) return -1;
  fprintf(out, "raw %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

// The rest of the line from word k on, as typed ('#' included), without
// the line end.
std::string rest(const Line &l, size_t k) {
  // Copies from the word's offset in the original text, keeping its spacing and any '#' comment,
  // unlike words. Only trailing CR and LF are trimmed.
  std::string t(l.text + l.at[k]);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

int do_tx(Line &l, pv5c *h, FILE *out) {
  float f[5];
  int color;
  // Eight words means at least one word of text after COLOR; JUST is parsed as a float along with
  // X, Y, ANGLE and HEIGHT.
  if (l.words.size() < 8) return bad(l, "usage: tx X Y ANGLE HEIGHT JUST COLOR TEXT...");
  if (floats(l, 1, 5, f) || ints(l, 6, 1, &color)) return -1;
  int32_t r;
  if (lib(l, h, pv5c_tx(h, f[0], f[1], f[2], f[3], f[4], color, rest(l, 7).c_str(), &r))) return -1;
  fprintf(out, "tx %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

int do_tm(Line &l, pv5c *h, FILE *out) {
  float height, w = 0, th = 0, d = 0;
  if (l.words.size() < 3) return bad(l, "usage: tm HEIGHT TEXT...");
  if (floats(l, 1, 1, &height)) return -1;
  int32_t r;
  if (lib(l, h, pv5c_tm(h, height, rest(l, 2).c_str(), &w, &th, &d, &r))) return -1;
  // As with gr, a successful measurement ends its own line; only a failure goes through
  // ctl_end_reply.
  if (r == 0)
    fprintf(out, "tm %d %g %g %g\n", r, w, th, d);
  else {
    fprintf(out, "tm %d", r);
    ctl_end_reply(out, h, r);
  }
  return 0;
}

int do_save(Line &l, pv5c *h, FILE *out) {
  int w, scale = 1;
  // SCALE keeps its default of 1 when only W and PATH are given.
  if (l.words.size() != 3 && l.words.size() != 4) return bad(l, "usage: save W PATH [SCALE]");
  if (ints(l, 1, 1, &w) || (l.words.size() == 4 && ints(l, 3, 1, &scale))) return -1;
  int32_t r;
  if (lib(l, h, pv5c_sv(h, w, scale, l.words[2].c_str(), &r))) return -1;
  fprintf(out, "save %d", r);
  ctl_end_reply(out, h, r);
  return 0;
}

int do_send(Line &l, pv5c *h, FILE *out) {
  int id;
  // The library gives no reply here, so the line is ended with the id and never goes through
  // ctl_end_reply.
  if (arity(l, 1, "send ID") || ints(l, 1, 1, &id) || lib(l, h, pv5c_send_id(h, id))) return -1;
  fprintf(out, "send %d\n", id);
  return 0;
}

int do_sleep(Line &l, pv5c *, FILE *out) {
  float s;
  if (arity(l, 1, "sleep SECONDS") || floats(l, 1, 1, &s)) return -1;
  // The negated test also rejects NaN, which fails every comparison.
  if (!(s >= 0 && s < 86400)) return bad(l, "sleep %g: out of range", s);
  fflush(out);
  // Splits the seconds into whole and fractional parts: 1.25 gives 1 second and 250000000
  // nanoseconds.
  timespec ts = {time_t(s), long(fmodf(s, 1.f) * 1e9f)};
  // An interrupted nanosleep stores the time still left in ts, so the loop resumes with only that
  // remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}

struct Command {
  const char *name;
  int (*fn)(Line &, pv5c *, FILE *);
};

// Searched in order by ctl_run_line; a name missing here falls through to ctl_axes_line. Several
// names share a handler that branches on words[0].
const Command kCommands[] = {
    {"cr", do_cr},     {"de", do_window}, {"st", do_st},       {"er", do_window}, {"fl", do_fl},
    {"dr", do_dr},     {"fi", do_fi},     {"rh", do_rh},       {"rd", do_rd},     {"grid", do_grid},
    {"cc", do_cursor}, {"ct", do_cursor}, {"gd", do_gd},       {"gr", do_window}, {"ru", do_ru},
    {"raw", do_raw},   {"send", do_send}, {"sleep", do_sleep}, {"tx", do_tx},     {"tm", do_tm},
    {"save", do_save},
};

}  // namespace

const char kCtlScriptHelp[] =
    "script commands, one a line (# starts a comment):\n"
    "  cr W TOP LEFT RIGHT BOTTOM      create or show window W (fractions of the display width)\n"
    "  de W | er W | fl                destroy, erase (and make current), flush the current "
    "window\n"
    "  st STYLE WIDTH COLOR [R G B]... line state and the line colour table\n"
    "  dr WIDTH STYLE COLOR X Y X Y... [; WIDTH STYLE COLOR X Y...]  polylines, one record\n"
    "  fi COLOR X Y X Y... [; COLOR X Y...]                          filled polygons\n"
    "  rh W OPTS IW IH PX0 PY0 PX1 PY1 DX0 DY0 DX1 DY1 [LEVEL R G B]...  raster header\n"
    "  rd W V...                       raster samples\n"
    "  grid W FILE IW IH PX0 PY0 PX1 PY1 DX0 DY0 DX1 DY1 [LEVEL R G B]...\n"
    "                                  a whole grid from a file of native float32 samples\n"
    "  cc OPTS AX AY | ct OPTS AX AY   graphic cursor: prints x, y and the key or \"text\"\n"
    "  gd | gr W | ru                  display size, window aspect ratio, processor times\n"
    "  tx X Y ANGLE HEIGHT JUST COLOR TEXT...  text in the current window (the rest of the\n"
    "                                  line, '#' included); tm HEIGHT TEXT... measures it\n"
    "  save W PATH [SCALE]             window W to PATH: .png (SCALE 1..4), .svg or .pdf\n"
    "  raw HEX...                      the bytes of any record\n"
    "  send ID                         a bare datagram with message id ID (no reply)\n"
    "  sleep SECONDS                   pause\n"
    "each command prints one line: its name, the reply word, then the result slots;\n"
    "a reply that is not 0 is followed by two blanks and the reason for it\n";

// Sets the wait passed to cc and ct; the default of -1 stays in force until this is called.
void ctl_set_cursor_timeout(int ms) { cursor_timeout_ms = ms; }

// Returns 0 when the line ran or was empty, and -1 with err filled when it failed.
int ctl_run_line(pv5c *h, const char *text, FILE *out, char *err, size_t errlen) {
  Line l;
  l.err = err;
  l.errlen = errlen;
  l.text = text;
  std::string s(text);
  size_t hash = s.find('#');
  // Only the tail of the copy is cut, so the word offsets recorded below also index the original
  // text that rest() reads.
  if (hash != std::string::npos) s.erase(hash);
  const char *sep = " \t\r\n";
  for (size_t i = s.find_first_not_of(sep); i != std::string::npos;) {
    size_t e = s.find_first_of(sep, i);
    l.words.push_back(s.substr(i, e == std::string::npos ? std::string::npos : e - i));
    l.at.push_back(i);
    i = e == std::string::npos ? e : s.find_first_not_of(sep, e);
  }
  // A blank or comment-only line does nothing and prints nothing.
  if (l.words.empty()) return 0;
  for (const Command &c : kCommands)
    if (l.words[0] == c.name) return c.fn(l, h, out);
  // ctl_axes_line answers 1 for a name it does not own; its 0 or -1 passes straight back to the
  // caller.
  int rc = ctl_axes_line(l.words, h, out, err, errlen);
  if (rc <= 0) return rc;
  return bad(l, "unknown command '%s'", l.words[0].c_str());
}
