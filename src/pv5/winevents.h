// What the user does to plot windows (winevents.cc): close, move, resize,
// and the mouse and keys that explore their axes (explore.h).
#ifndef PV5_WINEVENTS_H
#define PV5_WINEVENTS_H

#include <stdint.h>

#include "platform/platform.h"

// The handler create() installs on every plot window.  The name is kept
// from the platform the server was first written for, whose window events
// came through a handler of that name; nothing here is Quartz.
int32_t QuartzEventHandler(const plat_event *ev, void *user);

#endif  // PV5_WINEVENTS_H
