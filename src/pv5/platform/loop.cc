// The event queue and the poll() loop on the main thread.
//
// Sources, in the order the application loop takes them: the signal pipe,
// the client watch, then one datagram from the message endpoint (dispatched
// before anything else is read, so a client that sends a command and then
// acts as the user sees its command run first), then the display or the
// headless input.  The
// nested loop of the cursor takes the same sources except the endpoint: no
// command starts while another runs.  Windows marked for presenting are
// presented when the loop has nothing left to do, just before it blocks.
//
// A command round trip should cost the server little more than the receive
// and the post, so the loop asks nothing it need not ask: the signal pipe is
// read only when the signal source says a signal came (signal.cc), the
// endpoint only when poll said it is readable, and when nothing but the
// endpoint and signals can bring work (headless, no input script, nothing
// queued or waiting to be presented) the loop waits in the endpoint's
// receive itself instead of in poll, and a signal ends that wait.  A
// command that comes that way, right after the previous one with nothing
// done between, is told so (plat_straight_receive): the processor time
// between the two is the receive's alone, and the accounting then needs no
// reading of its own at the command's start.
#include <errno.h>
#include <poll.h>
#include <time.h>

#include <algorithm>

#include "internal.h"

void plat_post(const plat_event *ev) { plat.queue.push_back(*ev); }

void plat_purge_window(plat_window *win) {
  auto &q = plat.queue;
  q.erase(std::remove_if(q.begin(), q.end(), [win](const plat_event &e) { return e.win == win; }),
          q.end());
}

void plat_loop_reset() {
  plat.queue.clear();
  plat.app = nullptr;
  plat.app_user = nullptr;
  plat.quit = false;
  plat.running = false;
  plat.depth = 0;
}

void plat_set_app_handler(plat_handler fn, void *user) {
  plat.app = fn;
  plat.app_user = user;
}

void plat_quit_app_loop() { plat.quit = true; }
bool plat_quit_requested() { return plat.quit; }

void plat_free_doomed() {
  while (plat.doomed) {
    plat_window *w = plat.doomed;
    plat.doomed = w->next;
    plat_window_free(w);
  }
}

int32_t plat_send_event_to_window(plat_window *win, const plat_event *ev) {
  int32_t st = kPlatNotHandled;
  plat.depth++;
  // A disposed window's handler has had its last event: the close that
  // disposed of it must not reach it twice.
  if (win && !win->disposed && win->handler) st = win->handler(ev, win->user);
  if (st == kPlatNotHandled && plat.app) st = plat.app(ev, plat.app_user);
  if (--plat.depth == 0) plat_free_doomed();
  return st;
}

// A display or headless-input event, if one is ready without blocking.
// answering: the cursor's nested loop asks, so scripted answers may come.
static bool take_user_event(plat_event *ev, bool answering) {
  if (plat.ops && plat.ops->pump) plat.ops->pump();
  while (plat.queue.empty() && plat_input_step(answering)) {
  }
  if (plat.queue.empty()) return false;
  *ev = plat.queue.front();
  plat.queue.pop_front();
  return true;
}

static bool any_dirty() {
  for (plat_window *w = plat.windows; w; w = w->next)
    if (w->dirty) return true;
  return false;
}

// Presents what waits to be presented, then blocks until a source is
// readable or timeout_ms passes.  Answers true when the endpoint is readable.
static bool wait_idle(bool with_msg, int timeout_ms) {
  // Presenting and flushing talk to the display, and the display library
  // reads whatever arrives meanwhile into its own queue, where it no longer
  // makes the connection readable: pump it before blocking.  Events go back
  // to the caller; an Expose only marks a window, so present again.
  for (;;) {
    plat_present_dirty();
    if (plat.ops && plat.ops->idle) plat.ops->idle();
    if (plat.ops && plat.ops->pump) plat.ops->pump();
    if (!plat.queue.empty()) return false;
    if (!any_dirty()) break;
  }
  pollfd fds[5];
  int n = 0, sig = -1, msg = -1;
  int cfd = plat_client_poll_fd();
  if (cfd >= 0) fds[n++] = {cfd, POLLIN, 0};
  timeout_ms = plat_client_timeout(timeout_ms);
  if (plat.sigpipe[0] >= 0) {
    sig = n;
    fds[n++] = {plat.sigpipe[0], POLLIN, 0};
  }
  if (with_msg && plat.msgfd >= 0) {
    msg = n;
    fds[n++] = {plat.msgfd, POLLIN, 0};
  }
  int dfd = plat.ops && plat.ops->fd ? plat.ops->fd() : -1;
  if (dfd >= 0) fds[n++] = {dfd, POLLIN, 0};
  int ifd = plat_input_fd();
  if (ifd >= 0) fds[n++] = {ifd, POLLIN, 0};
  // Nothing to wait for and no time limit would block forever; a loop with
  // no sources at all can only be ended by a handler, which cannot run.
  if (n == 0 && timeout_ms < 0) timeout_ms = 100;
  // EINTR: the signal is in the pipe and its flag is up, seen next round.
  if (poll(fds, n, timeout_ms) <= 0) return false;
  if (cfd >= 0 && fds[0].revents) plat.client_fd_ready = true;
  if (sig >= 0 && fds[sig].revents) plat_signal_readable();
  return msg >= 0 && fds[msg].revents;
}

// True when only the endpoint and signals can bring work now: no display
// connection, no input script to read, no event queued, nothing to present,
// and no client watch that needs the poll (the client's end comes as a
// signal when the client is our parent, clientwatch.cc).
static bool endpoint_only() {
  if (plat.msgfd < 0 || !plat.queue.empty() || any_dirty()) return false;
  if (plat.ops && plat.ops->fd && plat.ops->fd() >= 0) return false;
  if (plat_client_needs_poll()) return false;
  return plat_input_fd() < 0;
}

void plat_run_app_loop() {
  if (plat.running) return;
  plat.running = true;
  plat.quit = false;
  // Whether the endpoint may hold a datagram: at first unknown, then what
  // poll says.  After a command the loop does not ask again at once: the
  // next poll (or the wait in the receive) finds a waiting datagram anyway.
  bool msg_maybe = true;
  // Whether the loop has done nothing but look at its flags since a command
  // ended (plat_straight_receive).
  bool quiet = false;
  while (!plat.quit) {
    plat_event ev;
    if (plat_signal_take(&ev) || plat_client_take(&ev)) {
      quiet = false;
      plat_send_event_to_window(ev.win, &ev);
      continue;
    }
    if (msg_maybe) {
      msg_maybe = false;
      if (plat_msgport_take(&ev)) {
        plat_send_event_to_window(ev.win, &ev);
        quiet = ev.cls == kPlatClassWork;
        continue;
      }
    }
    if (take_user_event(&ev, false)) {
      // A client may send a command and write input while this loop is
      // between the endpoint and the input.  The command went out first, so
      // it is waiting now: it runs first, the event stays at the front.
      plat_event cmd;
      if (plat_msgport_take(&cmd)) {
        plat.queue.push_front(ev);
        ev = cmd;
      }
      plat_send_event_to_window(ev.win, &ev);
      quiet = ev.cls == kPlatClassWork;
      continue;
    }
    if (endpoint_only()) {
      int got = plat_msgport_wait(&ev);
      if (got > 0) {
        plat.straight = quiet;
        plat_send_event_to_window(ev.win, &ev);
        plat.straight = false;
        quiet = ev.cls == kPlatClassWork;
      }
      if (got >= 0) continue;
    }
    quiet = false;
    msg_maybe = wait_idle(true, -1);
  }
  plat.straight = false;
  plat.running = false;
}

bool plat_straight_receive() { return plat.straight; }

long long plat_now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

int plat_receive_next_event(plat_event *ev, int timeout_ms) {
  long long deadline = timeout_ms >= 0 ? plat_now_ms() + timeout_ms : 0;
  for (;;) {
    if (plat.quit) return -1;
    if (plat_signal_take(ev) || plat_client_take(ev) || take_user_event(ev, true)) return 0;
    if (timeout_ms < 0 && plat_user_input_ended()) return 1;
    int left = -1;
    if (timeout_ms >= 0) {
      long long rest = deadline - plat_now_ms();
      if (rest <= 0) {
        plat_present_dirty();
        return 1;
      }
      left = int(rest);
    }
    wait_idle(false, left);
  }
}
