// The client's end (orphan.cc): whether the client process has ended is
// this module's alone.
#ifndef PV5_ORPHAN_H
#define PV5_ORPHAN_H

// True once the client process has ended.
bool orphan_client_gone();
// The client has ended.  Headless, or with no window shown, the loop is told
// to quit (the normal stop follows, names removed).  On a display, windows
// the user can see stay, interactive, until the user closes the last one;
// so do a headless server's when it runs in a process group of its own
// (started to outlive its client) and reads an --input FIFO.
void client_lost();
// After a window is closed or destroyed: quits once the client has ended
// and no shown window is left.  Hidden window 0 never counts.
void orphan_check();
// Back to start-up: the client is there.
void orphan_reset();

#endif  // PV5_ORPHAN_H
