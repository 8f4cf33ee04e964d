// Texts for the statuses of this library, and the server's reasons for
// its replies.  A reply that is not 0 carries the server's own words after
// the result slots (protocol.h, PV5_REASON_OFF): the same line pv5 prints,
// or "window 1 was closed" for a window the user closed.  They are copied
// out at once, as the next record overwrites the buffer.
#include <stdio.h>
#include <string.h>

#include "client_internal.h"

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
  memcpy(h->last.op, h->buf, sizeof h->last.op);
  h->last.why[0] = 0;
}

void pv5c_note_reply(pv5c *h, int32_t reply) {
  char *why = h->last.why;
  size_t cap = sizeof h->last.why;
  why[0] = 0;
  if (reply == 0) return;
  const char *b = static_cast<const char *>(h->buf);
  const char *text = h->size > PV5_REASON_OFF ? b + PV5_REASON_OFF : nullptr;
  const char *end =
      text ? static_cast<const char *>(memchr(text, 0, h->size - PV5_REASON_OFF)) : nullptr;
  if (end && end > text) {
    size_t n = size_t(end - text) < cap - 1 ? size_t(end - text) : cap - 1;
    memcpy(why, text, n);
    why[n] = 0;
    return;
  }
  // A buffer too small for the words (or a server that does not leave
  // them): the reply word is all there is.
  unsigned char a = static_cast<unsigned char>(h->last.op[0]),
                c = static_cast<unsigned char>(h->last.op[1]);
  if (a > 32 && a < 127 && c > 32 && c < 127)
    snprintf(why, cap, "\"%c%c\" refused with %d; the server gave no reason", a, c, reply);
  else
    snprintf(why, cap, "refused with %d; the server gave no reason", reply);
}

const char *pv5c_reason(const pv5c *h) { return h->last.why; }
