// The words for a refusal.  Most refusals already print a "pv5:" line
// (plat_diag keeps the last one of the command); the ones that print
// nothing are a window that is not there, which is the common mistake
// after the user has closed one, and the raster records' counts, which
// the raster module answers with 1 alone.  A closed window wins over any
// line: the cursor's nested loop may have printed something unrelated
// before the window went away.
#include "refusal.h"

#include <stdio.h>
#include <string.h>

#include "wintable.h"

namespace {

bool closed_by_user[PV5_NWIN];

bool is(const pv5hdr &h, const char *op) { return h.op[0] == op[0] && h.op[1] == op[1]; }

// The window a command is aimed at: the record's own number, or the
// current window for the commands that draw or ask there.  False when it
// is aimed at none (or, for "cr", makes it).
bool aimed_at(const pv5hdr &h, int32_t *wix, bool *current) {
  *current = false;
  // The axes records and "sp" name their window in wnum, as "sv" does.
  if (is(h, "de") || is(h, "er") || is(h, "gr") || is(h, "sv") || is(h, "sp") || is(h, "ax") ||
      is(h, "al") || is(h, "ab") || is(h, "as") || is(h, "ad") || is(h, "at") || is(h, "aq")) {
    *wix = h.wnum;
    return true;
  }
  if (is(h, "fl") || is(h, "dr") || is(h, "fi") || is(h, "tx") || is(h, "cc") || is(h, "ct")) {
    *wix = window_current();
    *current = true;
    return true;
  }
  return false;
}

// The raster records, answered 1 without a line for their counts.
void raster_words(const pv5hdr &h, const unsigned char *buf, size_t size, char *out, size_t cap) {
  if (is(h, "rd")) {
    if (h.npts < 0)
      snprintf(out, cap, "Record \"rd\" has a negative count %d", h.npts);
    else
      snprintf(out, cap, "Record \"rd\" has no raster header to fill: send \"rh\" first");
    return;
  }
  if (size < offsetof(pv5rh, data)) return;
  pv5rh r;
  memcpy(&r, buf, offsetof(pv5rh, data));
  if (r.nctab < 1 || r.nctab > PV5_RH_MAXCOLORS)
    snprintf(out, cap, "Record \"rh\" has a colour table of %d entries: it must have 1 to %d",
             r.nctab, PV5_RH_MAXCOLORS);
  else if (r.iw < 1 || r.ih < 1)
    snprintf(out, cap, "Record \"rh\" has an empty grid of %d x %d samples", r.iw, r.ih);
  else
    snprintf(out, cap, "Record \"rh\": no memory for a grid of %d x %d samples and its image", r.iw,
             r.ih);
}

}  // namespace

void refusal_reset() { memset(closed_by_user, 0, sizeof closed_by_user); }

void refusal_user_closed(int32_t wix) {
  if (wix >= 0 && wix < PV5_NWIN) closed_by_user[wix] = true;
}

void refusal_explain(const pv5hdr &h, const unsigned char *buf, size_t size, int32_t r, char *out,
                     size_t cap) {
  out[0] = 0;
  bool in_table = h.wnum >= 0 && h.wnum < PV5_NWIN;
  if (r == 0) {
    // The client has made this window again, or has let it go itself.
    if ((is(h, "cr") || is(h, "de")) && in_table) closed_by_user[h.wnum] = false;
    return;
  }
  int32_t wix = 0;
  bool current = false, aimed = aimed_at(h, &wix, &current);
  bool valid_slot = wix >= 0 && wix < PV5_NWIN;
  if (aimed && valid_slot && !window_valid(wix) && closed_by_user[wix]) {
    snprintf(out, cap, "window %d was closed", wix);
    return;
  }
  const char *line = plat_diag_reason();
  if (line[0]) {
    snprintf(out, cap, "%s", line);
  } else if (is(h, "cr") && !in_table) {
    snprintf(out, cap, "window %d is outside 0..%d", h.wnum, PV5_NWIN - 1);
  } else if (aimed && !valid_slot) {
    snprintf(out, cap, "%swindow %d is outside 0..%d", current ? "current " : "", wix,
             PV5_NWIN - 1);
  } else if (aimed && !window_valid(wix)) {
    snprintf(out, cap, "no window %d", wix);
  } else if (is(h, "rh") || is(h, "rd")) {
    raster_words(h, buf, size, out, cap);
  }
  if (!out[0]) snprintf(out, cap, "Record \"%c%c\" was refused", h.op[0], h.op[1]);
  // A line may hold any byte (an unknown opcode is printed as it came);
  // the client gets one it can print.
  for (char *c = out; *c; c++)
    if ((unsigned char)*c < 32 || *c == 127) *c = '?';
}
