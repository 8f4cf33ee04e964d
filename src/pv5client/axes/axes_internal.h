// The axes behind the public handle (pv5axes.h): the client library's
// state of one axes and the steps of axes.cc the drawing files share.  The
// pure layout it is built on (types, mapping, ticks, layout) is layout.h.
#ifndef PV5AXES_INTERNAL_H
#define PV5AXES_INTERNAL_H

#include "client_internal.h"
#include "layout.h"
#include "pv5axes.h"

// The axes behind the public handle.
struct pv5c_axes {
  pv5c *h;
  int wnum;
  double dispw;  // display width in pixels: user units per plot unit
  axes_setup setup;
  int color;
  bool laid;    // lay and map hold the layout of setup
  bool framed;  // the frame has been drawn
  axes_layout lay;
  axes_map1 map[2];
  axes_measure measure;
};

// ---- the handle (axes.cc) ----

// PV5C_OK when both axes have limits, else a failure naming the axis.
int axes_need_limits(pv5c_axes *ax);
// Works out the layout (and the maps) unless it is current.
int axes_ensure_laid(pv5c_axes *ax);
// Draws the box, the segments and the texts of lay.
int axes_draw_frame_of(pv5c_axes *ax, const axes_layout &lay, const double box[4], int32_t *reply);

#endif
