// The text and measure records the axes draw with, until the server side
// of them is in this tree: the same declarations as the client library's
// own, answering PV5C_ESTATE meanwhile.
#ifndef PV5C_TEXT_PENDING_H
#define PV5C_TEXT_PENDING_H

#include "pv5client.h"

extern "C" {
int pv5c_tx(pv5c *h, float x, float y, float angle, float height, float just, int color, const char *text,
            int32_t *reply);
int pv5c_tm(pv5c *h, float height, const char *text, float *width, float *textheight, float *descent,
            int32_t *reply);
int pv5c_sv(pv5c *h, int wnum, int scale, const char *path, int32_t *reply);
}

#endif
