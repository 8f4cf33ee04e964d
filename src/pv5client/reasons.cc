// Texts for the statuses of this library and reasons for the server's
// replies.  The server answers only 0, -1 or 1; which of its refusals it was
// follows from the record (kept here as it is sent) and from the current
// window number, which the commands set and the library follows.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "client_internal.h"

namespace {

bool is(const pv5c *h, const char *op) { return h->last.op[0] == op[0] && h->last.op[1] == op[1]; }

bool in_table(int w) { return w >= 0 && w < PV5_NWIN; }

int32_t field32(const pv5c *h, size_t off) {
  int32_t v = 0;
  if (off + sizeof v <= h->size) memcpy(&v, static_cast<const char *>(h->buf) + off, sizeof v);
  return v;
}

// Whether the path of the "sv" in the buffer ends in an extension the
// server saves (.png, .svg, .pdf in any case), as the server judges it.
bool known_extension(const pv5c *h) {
  size_t off = offsetof(pv5sv, path);
  if (off >= h->size) return false;
  const char *p = static_cast<const char *>(h->buf) + off;
  const char *end = static_cast<const char *>(memchr(p, 0, h->size - off));
  if (!end) return false;
  const char *dot = nullptr;
  for (const char *c = p; c < end; c++)
    if (*c == '.') dot = c;
  return dot && (strcasecmp(dot, ".png") == 0 || strcasecmp(dot, ".svg") == 0 ||
                 strcasecmp(dot, ".pdf") == 0);
}

}  // namespace

const char *pv5c_strerror(int status) {
  switch (status) {
    case PV5C_OK:
      return "success";
    case PV5C_ESYS:
      return "a system call failed";
    case PV5C_EDIED:
      return "the server has ended or could not be started";
    case PV5C_ETIMEOUT:
      return "no answer from the server in time";
    case PV5C_ETOOBIG:
      return "record too large: use a larger --size or split it";
    case PV5C_EARG:
      return "bad argument";
    case PV5C_ESTATE:
      return "no server running, or a command still pending";
    default:
      return "unknown status";
  }
}

void pv5c_note_reset(pv5c *h) { memset(&h->last, 0, sizeof h->last); }

void pv5c_note_sent(pv5c *h) {
  const char *b = static_cast<const char *>(h->buf);
  pv5hdr hd;
  memcpy(&hd, b, sizeof hd);
  h->last.op[0] = hd.op[0];
  h->last.op[1] = hd.op[1];
  h->last.wnum = hd.wnum;
  h->last.npts = hd.npts;
  memset(h->last.f, 0, sizeof h->last.f);
  if (is(h, "st")) {
    int16_t n = 0;
    if (offsetof(pv5st, nctable) + sizeof n <= h->size)
      memcpy(&n, b + offsetof(pv5st, nctable), sizeof n);
    h->last.f[0] = n;
  } else if (is(h, "rh")) {
    h->last.f[0] = field32(h, offsetof(pv5rh, iw));
    h->last.f[1] = field32(h, offsetof(pv5rh, ih));
    h->last.f[2] = field32(h, offsetof(pv5rh, nctab));
  } else if (is(h, "sv")) {
    h->last.f[0] = field32(h, offsetof(pv5sv, scale));
    h->last.f[1] = known_extension(h);
  } else if (is(h, "tx")) {
    h->last.f[0] = field32(h, offsetof(pv5tx, height));
  } else if (is(h, "tm")) {
    h->last.f[0] = field32(h, offsetof(pv5tm, height));
  }
  h->last.why[0] = 0;
}

void pv5c_note_reply(pv5c *h, int32_t reply) {
  char *why = h->last.why;
  size_t cap = sizeof h->last.why;
  int w = h->last.wnum, cur = h->last.cur;
  // "cr" and "er" make their window the current one, whatever the reply.
  if (is(h, "cr") || is(h, "er")) h->last.cur = w;
  why[0] = 0;
  if (reply == 0) return;

  if (is(h, "cr") || is(h, "de") || is(h, "er") || is(h, "gr")) {
    if (!in_table(w))
      snprintf(why, cap, "window %d is outside 0..%d", w, PV5_NWIN - 1);
    else if (is(h, "cr"))
      snprintf(why, cap, "window %d could not be created", w);
    else
      snprintf(why, cap, "no window %d", w);
  } else if (is(h, "fl") || is(h, "dr") || is(h, "fi") || is(h, "cc") || is(h, "ct")) {
    if (!in_table(cur))
      snprintf(why, cap, "current window %d is outside 0..%d", cur, PV5_NWIN - 1);
    else if (is(h, "cc") || is(h, "ct"))
      snprintf(why, cap, "no answer: no window %d, closed, server stopping or no input left", cur);
    else
      snprintf(why, cap, "no window %d", cur);
  } else if (is(h, "st")) {
    snprintf(why, cap, "colour count %d is outside 0..%d", h->last.f[0], PV5_ST_MAXCOLORS);
  } else if (is(h, "rh")) {
    int32_t iw = h->last.f[0], ih = h->last.f[1], nc = h->last.f[2];
    if (nc < 1 || nc > PV5_RH_MAXCOLORS)
      snprintf(why, cap, "colour table of %d entries is outside 1..%d", nc, PV5_RH_MAXCOLORS);
    else if (iw < 1 || ih < 1)
      snprintf(why, cap, "grid %d x %d is empty", iw, ih);
    else
      snprintf(why, cap, "image under 2 pixels a side, grid too large, or out of memory");
  } else if (is(h, "rd")) {
    if (h->last.npts < 0)
      snprintf(why, cap, "negative sample count %d", h->last.npts);
    else
      snprintf(why, cap, "no raster header");
  } else if (is(h, "tx") || is(h, "tm")) {
    float height;
    memcpy(&height, &h->last.f[0], sizeof height);
    if (is(h, "tx") && !in_table(cur))
      snprintf(why, cap, "current window %d is outside 0..%d", cur, PV5_NWIN - 1);
    else if (!(height > 0 && height <= 10))  // the server's words for it
      snprintf(why, cap, "height %g: it must be above 0 and at most 10", double(height));
    else
      snprintf(why, cap,
               "%sheight outside (0, 10], a value not finite, or no 0 byte ending the text",
               is(h, "tx") ? "no current window, " : "");
  } else if (is(h, "sv")) {
    int32_t scale = h->last.f[0];
    if (!in_table(w))
      snprintf(why, cap, "window %d is outside 0..%d", w, PV5_NWIN - 1);
    else if (scale < 1 || scale > 4)
      snprintf(why, cap, "scale %d is outside 1..4", scale);
    else if (!h->last.f[1])
      snprintf(why, cap, "the path does not end in .png, .svg or .pdf");
    else
      snprintf(why, cap,
               "no window %d, no .png, .svg or .pdf extension, or the file cannot be written (see "
               "pv5's message)",
               w);
  } else if (is(h, "gd") || is(h, "ru")) {
    snprintf(why, cap, "the reply does not fit the buffer");
  } else {
    unsigned char a = static_cast<unsigned char>(h->last.op[0]),
                  b = static_cast<unsigned char>(h->last.op[1]);
    if (a > 32 && a < 127 && b > 32 && b < 127)
      snprintf(why, cap, "unknown opcode \"%c%c\"", a, b);
    else
      snprintf(why, cap, "unknown opcode (bytes %02x %02x)", a, b);
  }
}

const char *pv5c_reason(const pv5c *h) { return h->last.why; }
