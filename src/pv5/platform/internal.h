// What the platform's own files share: the window object, the backend table
// and the process-wide state.  Nothing outside src/pv5/platform/ (and its
// tests) includes this.
//
// How it fits together: loop.cc owns the event queue and the poll() loop;
// msgport.cc and signal.cc are two of its sources, input.cc (headless) and
// the X11 backend the others.  window.cc implements the window API over the
// backend table below; headless.cc and x11.cc fill that table in.
// snapshot.cc writes the PNG snapshots and the events log.  diag.cc prints
// every "pv5:" line of the server, the platform's and the logic's alike.
#ifndef PV5_PLATFORM_INTERNAL_H
#define PV5_PLATFORM_INTERNAL_H

#include <signal.h>

#include <deque>
#include <string>

#include "platform.h"

struct plat_window {
  plat_rect bounds;  // content, global pixels
  int w, h;          // backing-store size: the content size, at least 1
  std::string title;
  bool tagged;
  int32_t tag;
  plat_handler handler;
  void *user;
  cairo_surface_t *store;  // RGB24 backing store
  // The overlay: an ARGB32 surface at least as large as the content, so that
  // its context survives resizes; only its top-left ow x oh pixels count.
  cairo_surface_t *ov;
  cairo_t *ovctx;
  int ow, oh, ovcap_w, ovcap_h;
  bool shown, active, collapsed;
  bool dirty;         // present when the loop is next idle
  bool disposed;      // gone from the screen, freed after the dispatch
  plat_window *next;  // live windows, topmost first; or the doomed list
  // X11 backend
  unsigned long xid;
  cairo_surface_t *xsurf;
  bool mapped, reparented;
};

// One backend: the headless stand-in or X11.
struct plat_ops {
  int (*open)(const plat_options *opt, char *err, size_t errlen);
  void (*close)();
  int (*fd)();     // display connection to poll, or -1
  void (*pump)();  // turn what the display has queued into events
  void (*idle)();  // push pending output before blocking
  int (*window_create)(plat_window *win);
  void (*window_destroy)(plat_window *win);
  void (*window_show)(plat_window *win);
  void (*window_title)(plat_window *win);
  void (*window_bounds)(plat_window *win);  // the server moved or resized it
  void (*window_select)(plat_window *win);
  void (*present)(plat_window *win, bool now);
  void (*global_mouse)(int *x, int *y);
  void (*beep)();
  void (*icon)(cairo_surface_t *argb);
};

extern const plat_ops plat_headless_ops;
extern const plat_ops plat_x11_ops;

struct plat_state {
  const plat_ops *ops;
  bool opened;
  int display_w, display_h;
  double dpi;            // the display's dots per inch; 0 unknown
  plat_window *windows;  // live, topmost first
  plat_window *doomed;   // disposed, waiting for the dispatch to end
  int depth;             // handlers running (nested)
  std::deque<plat_event> queue;
  plat_handler app;
  void *app_user;
  bool quit, running;
  int msgfd;
  int wakefd;  // connected to the endpoint: the signal handler's wake-up
  int sigpipe[2];
  std::string snapshot_dir;
  int logfd;
  plat_record record;
  int mouse_x, mouse_y;   // headless mouse
  cairo_surface_t *icon;  // ARGB32, or null
  // The client watch (clientwatch.cc)
  int32_t client_pid;
  bool client_watched;          // a client is watched
  int client_fd;                // its pidfd, or -1 (then checked periodically)
  bool client_fd_ready;         // poll found the pidfd readable
  bool client_ended;            // known to have ended
  bool client_reported;         // the CLNT event has been made
  bool client_pdeath;           // the parent's end comes as kPlatClientSignal
  long long client_next_check;  // monotonic ms, without a pidfd
};
extern plat_state plat;

// loop.cc
void plat_post(const plat_event *ev);
void plat_purge_window(plat_window *win);
void plat_loop_reset();
// Frees the windows disposed of while a handler ran (plat.doomed).
void plat_free_doomed();
// The monotonic clock in milliseconds, for the loop's and the client
// watch's deadlines.
long long plat_now_ms();

// window.cc
// The window moved or was resized: new bounds, a new white backing store
// keeping what fits of the old picture at its top-left, the overlay fitted.
void plat_window_apply_bounds(plat_window *win, const plat_rect *r);
plat_window *plat_window_by_tag(int32_t tag);
plat_window *plat_window_at(int x, int y);
void plat_window_free(plat_window *win);
void plat_present_dirty();
// Paints the backing store and the overlay onto ctx (device space, y down).
void plat_window_composite(plat_window *win, cairo_t *ctx);

// msgport.cc, signal.cc
int plat_msgport_take(plat_event *ev);
// Waits in the endpoint's receive for one datagram: 1 with a WORK event, 0
// when the wait ended without one (a dropped datagram, the signal handler's
// wake-up), -1 when the endpoint is closed or fails.
int plat_msgport_wait(plat_event *ev);
void plat_msgport_close();
// A SGNL event when a signal is waiting; costs no system call otherwise.
int plat_signal_take(plat_event *ev);
// poll found the signal pipe readable (a signal handled on another thread
// may not have raised the flag yet when the pipe is seen).
void plat_signal_readable();
void plat_signal_close();

// clientwatch.cc
constexpr int kPlatClientCheckMs = 250;
// The pidfd to poll, or -1.
int plat_client_poll_fd();
// timeout_ms shortened to the next periodic check (without a pidfd).
int plat_client_timeout(int timeout_ms);
// Answers 1 with the CLNT event once the client has ended, else 0.
int plat_client_take(plat_event *ev);
void plat_client_unwatch();
// The signal the kernel sends when the parent (the client) ends.
constexpr int kPlatClientSignal = SIGUSR2;
// True while the client's end can only be seen by polling (pidfd or
// periodic check): the loop must not wait in the endpoint's receive.
bool plat_client_needs_poll();
// kPlatClientSignal arrived: answers 1 with the CLNT event when the client
// has ended, else 0 (the signal is dropped).
int plat_client_signalled(plat_event *ev);

// input.cc
int plat_input_open(const char *path, char *err, size_t errlen);
void plat_input_close();
int plat_input_fd();
// Turns the next scripted line into events; answers false when no complete
// line is available now.  answering: a cursor is up and waits for this
// event (a regular file's answer lines wait for that).
bool plat_input_step(bool answering);
// True when the input can bring no further event: none was given, or it is
// a regular file read to its end with no line waiting for a cursor (a FIFO
// never ends: pv5 holds a writer).
bool plat_input_ended();

// snapshot.cc
int plat_snapshot_open(const char *dir, char *err, size_t errlen);
void plat_snapshot_close();
void plat_snapshot_write(plat_window *win);
void plat_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void plat_log_bounds(const plat_window *win);

void plat_errtext(char *err, size_t errlen, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

#endif  // PV5_PLATFORM_INTERNAL_H
