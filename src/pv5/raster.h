// Raster images (raster.cc): the raster in progress between an "rh" and the
// "rd" records that complete it is this module's alone.
#ifndef PV5_RASTER_H
#define PV5_RASTER_H

#include <stdint.h>

#include "protocol.h"

// An "rh" or "rd" record as the dispatcher decodes it, after proving that
// the record lies inside the buffer.  The pointers lead into the transmit
// buffer and are valid for the call only.
struct raster_rec {
  // "rh": its fixed part, decoded by name (the data area is never read
  // through it), and the nctab entries of (level, r, g, b) that follow
  const pv5rh *head;
  const float *table;
  // "rd"
  int32_t npts;          // samples in this record
  const float *samples;  // npts samples
};
int32_t raster(int32_t wix, bool hdr, const raster_rec *p);
// Drops a raster in progress without drawing: back to start-up.
void raster_reset();

#endif  // PV5_RASTER_H
