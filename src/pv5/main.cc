// pv5: a plot display server driven by one client process.
//
// The client creates a named semaphore and a shared-memory object, both
// called N, and starts `pv5 N S P [options]`.  pv5 maps the S-byte transmit
// buffer, opens the display (X11, or memory only with --headless), builds a
// hidden window 0, binds the message endpoint "pv5." N and posts the semaphore
// once: ready.  From then on the client writes one command record at offset 0
// of the buffer, sends a datagram carrying the message id 30 and waits on the
// semaphore; the platform loop turns the datagram into a WORK event,
// AppEventHandler (dispatch.cc) checks that the record and its reply fit the
// buffer, runs the operation its two-letter opcode selects, writes the reply
// over the start of the record and posts.  SIGTERM (and SIGINT, SIGHUP,
// SIGQUIT) reaches the loop through a self-pipe as a SGNL event, which ends
// the loop; pv5 then removes both names and exits 0.  The loop also watches
// the client process P: when it has ended, pv5 stops by itself once nobody
// can see a window of it any more (orphan.cc).  Everything runs on one
// thread, one command at a time, but for one helper thread that draws half
// of each large set of wide lines (lines/stroke.cc) while the command waits.
//
// Where to read: the wire format in ../wire/protocol.h (the records), then
// server.cc (start-up, stop and the options), dispatch.cc (the opcode table
// and the bounds checks), window.cc (the window lifecycle: create, destroy,
// erase, flush, and the teardown of a window in order), wintable.cc (the
// five window slots, their cairo contexts, the current window, the display),
// style.cc (the line state and colour table), figure/ (each window's display
// list, the one replay onto a pixel or a vector device, saving as PNG, PDF
// and SVG), path.cc (the one walk over a line's points, and the adapter to
// the rasterizers of lines/), lookup.cc and raster.cc (the raster colour
// table and the raster in progress), cursor.cc (the graphic cursor),
// winevents.cc (what the user does to windows), orphan.cc (the client's
// end), refusal.cc (the words a refused command carries back), axes/ (the
// axes pv5 keeps in a figure, laid out whenever they are drawn) and
// explore.cc (the user's zoom and pan over them).  Each has a header of its
// own naming the state it owns, and every call points downward, in the
// order docs/architecture.md draws, but for the platform's handler
// callbacks and the figure's calls of the axes it holds (fig_axes_calls).
// Nothing here talks to X: platform/platform.h is the whole of the layer
// below.  docs/architecture.md follows a "dr", an "rh" and an "rd" through
// these files from the endpoint to the pixels.
#include <stdio.h>
#include <string.h>

#include "server.h"

int main(int argc, char **argv) {
  // Asked first, so that a curious user never needs a client to find out.
  if (argc > 1 && strcmp(argv[1], "--help") == 0) {
    server_help(stdout);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("pv5 %s\n", PV5_VERSION);
    return 0;
  }
  server_args args;
  char err[256];
  if (server_parse_args(argc, argv, &args, err, sizeof err) != 0) {
    plat_diag("%s; %s", err, server_synopsis());
    return 1;
  }
  server_run(&args);
}
