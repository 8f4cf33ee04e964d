// Names left behind by an interrupted client.  A client stopped by Ctrl-C,
// a closed terminal, Ctrl-\ or SIGTERM never reaches pv5c_stop, and the
// semaphore and shared memory it created would stay in /dev/shm (the server
// removes them too when it stops, but it may outlive us on a display, or
// have died).  So while a server runs, the library hooks those signals where
// they still have their default action (a program's own handler is left
// alone), removes the names of every running server from the handler, and
// then ends the process with the same signal, as it would have ended anyway.
//
// Only the process that started a server removes its names: a child forked
// afterwards inherits the table but not the server.  The handler only calls
// getpid, unlink, sigaction and raise, all async-signal-safe;
// the paths are made beforehand.  glibc keeps semaphore N at
// /dev/shm/sem.N and shared-memory object N at /dev/shm/N.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "client_internal.h"

namespace {

struct guarded {
  volatile sig_atomic_t used;
  pid_t pid;  // the process that started the server: a forked child is not it
  const pv5c *owner;
  char sem_path[128];
  char shm_path[128];
};

constexpr int kGuarded = 32;  // more servers at once go unguarded
guarded table[kGuarded];
const int kSignals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM};
bool hooked;

void on_interrupt(int sig) {
  for (guarded &g : table) {
    if (!g.used || g.pid != getpid()) continue;
    unlink(g.sem_path);
    unlink(g.shm_path);
  }
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // blocked until we return, then the default action
}

void hook() {
  if (hooked) return;
  hooked = true;
  for (int sig : kSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
      struct sigaction sa;
      memset(&sa, 0, sizeof sa);
      sa.sa_handler = on_interrupt;
      sigemptyset(&sa.sa_mask);
      for (int other : kSignals) sigaddset(&sa.sa_mask, other);  // one runs at a time
      sigaction(sig, &sa, nullptr);
    }
  }
}

// Blocks the hooked signals while the table changes.
struct quiet {
  sigset_t old;
  quiet() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : kSignals) sigaddset(&s, sig);
    pthread_sigmask(SIG_BLOCK, &s, &old);
  }
  ~quiet() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

void pv5c_guard_names(const pv5c *h) {
  quiet q;
  hook();
  for (guarded &g : table) {
    if (g.used) continue;
    g.owner = h;
    g.pid = getpid();
    snprintf(g.sem_path, sizeof g.sem_path, "/dev/shm/sem.%s", h->name + 1);
    snprintf(g.shm_path, sizeof g.shm_path, "/dev/shm/%s", h->name + 1);
    g.used = 1;
    return;
  }
}

void pv5c_unguard_names(const pv5c *h) {
  quiet q;
  for (guarded &g : table)
    if (g.used && g.owner == h) g.used = 0;
}
