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
// server.cc (start-up and stop), dispatch.cc (the opcode table and the
// bounds checks), window.cc (the five window slots, their cairo contexts and
// the current window), style.cc (the line state and colour table), path.cc
// (vector drawing, over the rasterizers of lines/), lookup.cc and raster.cc
// (the raster colour table and images), cursor.cc (the graphic cursor),
// winevents.cc (what the user does to windows), orphan.cc (the client's
// end).  Each has a header of its own naming the state it owns.  Nothing
// here talks to X: platform/platform.h is the whole of the layer below.
// docs/architecture.md follows a "dr", an "rh" and an "rd" through these
// files from the endpoint to the pixels.
#include <stdio.h>
#include <string.h>

#include "server.h"

static const char kUsage[] =
    "usage: pv5 N S P [--headless] [--display-size WxH] [--snapshot-dir DIR] [--input PATH]\n"
    "                 [--keep MIB] [--save-dir DIR] [--no-simplify]\n"
    "A plot display server, started by its client (the pv5client library, pv5ctl), not by hand.\n"
    "  N                   name of the client's semaphore and shared memory (/NAME)\n"
    "  S                   size of the shared-memory transmit buffer in bytes\n"
    "  P                   the client's process id\n"
    "  --headless          no display: windows in memory only\n"
    "  --display-size WxH  headless display size (default 1280x1024)\n"
    "  --snapshot-dir DIR  write DIR/window<k>.png on every flush\n"
    "  --input PATH        headless: a file or FIFO of simulated user actions\n"
    "  --keep MIB          memory for all windows' pictures, which are redrawn on\n"
    "                      resize and saved (default 256); past it a window keeps\n"
    "                      only its pixels until its next erase\n"
    "  --save-dir DIR      where Ctrl+S saves a window as PDF and PNG (default\n"
    "                      $PV5_SAVE_DIR, else the working directory)\n"
    "  --no-simplify       draw every point of solid lines (by default points that\n"
    "                      move a line by under 1/8 pixel are dropped)\n"
    "  --help, --version   this text; the version\n"
    "The protocol: pv5(1), pv5client(3).\n";

int main(int argc, char **argv) {
  // Asked first, so that a curious user never needs a client to find out.
  if (argc > 1 && strcmp(argv[1], "--help") == 0) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("pv5 %s\n", PV5_VERSION);
    return 0;
  }
  server_args args;
  char err[256];
  if (server_parse_args(argc, argv, &args, err, sizeof err) != 0) {
    plat_diag(
        "%s; usage: pv5 N S P [--headless] [--display-size WxH] [--snapshot-dir DIR] "
        "[--input PATH] [--keep MIB] [--save-dir DIR] [--no-simplify]",
        err);
    return 1;
  }
  server_run(&args);
}
