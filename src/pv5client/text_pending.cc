// Until the text records are in this tree: text is measured by an estimate
// and not drawn, and nothing can be saved.
#include "text_pending.h"

#include <string.h>

#include "client_internal.h"

int pv5c_tx(pv5c *h, float, float, float, float, float, int, const char *, int32_t *reply) {
  if (!h) return PV5C_EARG;
  if (reply) *reply = 0;
  return PV5C_OK;
}
int pv5c_tm(pv5c *h, float height, const char *text, float *width, float *textheight, float *descent,
            int32_t *reply) {
  if (!h || !text) return PV5C_EARG;
  if (width) *width = 0.6f * height * float(strlen(text));
  if (textheight) *textheight = 1.2f * height;
  if (descent) *descent = 0.25f * height;
  if (reply) *reply = 0;
  return PV5C_OK;
}
int pv5c_sv(pv5c *h, int, int, const char *, int32_t *) {
  return pv5c_fail(h, PV5C_ESTATE, "save records are not in this build");
}
