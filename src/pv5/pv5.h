// The display server's modules in one include, for the unit tests, the fuzz
// target and the benchmarks.  Each module has its own header naming the
// process-wide state it owns and is the only writer of; whoever else needs
// it asks through that header's routines.  Every module's reset puts its
// state back as it is at start-up (logic_init in server.cc calls them all).
// Everything runs on the event-loop thread; the dispatcher decodes every
// record (protocol.h) and hands the operations plain values.
#ifndef PV5_PV5_H
#define PV5_PV5_H

#include "axes/axes.h"        // axes pv5 keeps: records, limits, layout, drawing
#include "axes/axes_view.h"   // what the user's moves need of a window's axes
#include "axes/view.h"        // the view's arithmetic: pixels to data, zoom, pan
#include "cursor.h"           // the graphic cursor: overlay and cross hair
#include "explore.h"          // the user's zoom, pan and readout over axes
#include "figure/figure.h"    // figures: display lists, replay, devices, saving
#include "figure/mathtext.h"  // "$...$" in text as pango markup
#include "lookup.h"           // the raster colour table and the colouring
#include "orphan.h"           // whether the client has ended
#include "path.h"             // vector drawing and the one walk over a line's points
#include "protocol.h"         // the records
#include "raster.h"           // the raster in progress
#include "refusal.h"          // the words of a refusal, windows the user closed
#include "server.h"           // start-up, the dispatcher and its accounting
#include "style.h"            // the line state and the line colour table
#include "window.h"           // the window lifecycle: create, destroy, erase, flush
#include "winevents.h"        // what the user does to windows
#include "wintable.h"         // the window table, the current window, the display

#endif  // PV5_PV5_H
