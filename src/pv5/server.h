// Start-up, shutdown and the record executor.  Tests drive dispatch() on a
// buffer of their own, without events or a semaphore.
#ifndef PV5_SERVER_H
#define PV5_SERVER_H

#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "platform/platform.h"

// ------------------------------------------------ start-up (server.cc)
// Owns the semaphore, the shared-memory object and the client's process id
// (which the platform watches: plat_watch_client).

// The command line, split: three positionals and the platform options.
struct server_args {
  const char *name;  // N
  const char *size;  // S, as text (converted as atol does)
  const char *pid;   // P, as text
  plat_options opt;
  long keep_mib = -1;              // --keep: the pictures' budget; -1: the default
  const char *save_dir = nullptr;  // --save-dir: where Ctrl+S saves; null: $PV5_SAVE_DIR or "."
  bool no_simplify = false;        // --no-simplify: draw every point of solid lines
  double dpi = 0;                  // --dpi: the screen's dots per inch; 0: 96
};

// Splits argv.  Answers 0, or -1 with a one-line reason in err (no "pv5:").
int server_parse_args(int argc, char **argv, server_args *args, char *err, size_t errlen);
// The usage, made from the one table of options: the synopsis on one line
// ("usage: pv5 N S P [--headless] ..."), and the whole --help text.
const char *server_synopsis();
void server_help(FILE *out);

// Puts every module's state as it is at start-up, each through the module's
// own reset (window table, line state, raster colour table, raster in
// progress, cursor, accounting, client's end: orphan_reset), and builds the
// hidden window 0.  Needs the platform open.
// server_run calls it once the display is open; the unit tests call it
// before every case.
void logic_init();

// Runs start-up, the event loop and the normal stop; never returns.  Every
// start-up failure ends the process with status 1, after the abandon path
// once the semaphore is open.
[[noreturn]] void server_run(const server_args *args);

// Posts the semaphore once, closes it, removes both names and exits 1.
[[noreturn]] void abandon(const char *name);

// ------------------------------------------------ dispatcher (dispatch.cc)
// Owns the processor-time sums (dt, dtsys, tout) and the buffer and
// semaphore AppEventHandler executes from and posts.
//
// Hands AppEventHandler the transmit buffer (size bytes) and the semaphore
// it posts after each command (null: none).
void dispatch_attach(unsigned char *buf, size_t size, sem_t *sem);
// A WORK event with id 30 runs the record in the buffer, then posts; the
// stopping signals end the loop; the client's end goes to client_lost.
int32_t AppEventHandler(const plat_event *ev, void *user);
// Back to start-up: all three sums zero.
void accounting_reset();
// The sums: command time, time between commands, total at the last command.
void accounting_query(float *dt, float *dtsys, float *tout);
// Executes the record at buf[0..size) and writes its reply there.  Every byte
// the record and its reply use is checked against size first; a record that
// does not fit is answered -1 with a "pv5:" line and changes nothing.
// Answers the reply word (also when size is too small to hold it).
int32_t dispatch(unsigned char *buf, size_t size);

#endif  // PV5_SERVER_H
