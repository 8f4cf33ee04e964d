// Why a command was refused, in words the client can show (refusal.cc).
// A reply that is not 0 carries one line after the result slots
// (PV5_REASON_OFF): the last "pv5:" line of the command when it printed
// one, else words worked out here from the record and the window table.
//
// Owns which slots' windows the user closed, so that every command aimed
// at such a window reads "window 1 was closed" rather than "no window 1".
#ifndef PV5_REFUSAL_H
#define PV5_REFUSAL_H

#include <stddef.h>
#include <stdint.h>

#include "protocol.h"

// Back to start-up: no window closed by the user.
void refusal_reset();
// The user closed slot wix's window (winevents.cc).
void refusal_user_closed(int32_t wix);
// After the command h (its record still in buf[0..size)) was answered r:
// for r != 0 the reason, 0-terminated, into out (cap > 0 bytes); "" for 0.
// A "cr" or "de" that succeeds forgets the user's close of its slot.
void refusal_explain(const pv5hdr &h, const unsigned char *buf, size_t size, int32_t r, char *out,
                     size_t cap);

#endif  // PV5_REFUSAL_H
