// The client watch: tells the loop when the client process has ended.
//
// A pidfd (pidfd_open, Linux 5.3 and later) becomes readable when the
// process ends, so the loop simply polls it with its other sources.  Where
// the kernel lacks pidfd_open, the loop checks the process instead every
// kPlatClientCheckMs while it waits: a bounded poll timeout, never a busy
// wait.  Either way the client's end becomes one CLNT event.
//
// When nothing else can bring work, the loop waits in the endpoint's receive
// rather than in poll (loop.cc), where a pidfd cannot wake it.  So when the
// client is our parent, as it is when the client library started us, the
// kernel is also asked for kPlatClientSignal when the parent goes
// (PR_SET_PDEATHSIG), and that signal wakes the receive like any other.
// The kernel sends it when the thread that started us ends, which need not
// be the whole client: the signal is checked against the process, and if
// the client lives on, the watch falls back to the poll from then on.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "internal.h"

bool plat_process_alive(int32_t pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // A zombie has ended; only its parent's wait keeps the id taken.
  char path[64], buf[256];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // no /proc: kill's answer is all there is
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return true;
  buf[n] = 0;
  // "pid (comm) S ...": the state follows the last ')'.
  const char *p = nullptr;
  for (const char *q = buf; *q; q++)
    if (*q == ')') p = q;
  if (!p || !p[1] || !p[2]) return true;
  return p[2] != 'Z' && p[2] != 'X';
}

int plat_watch_client(int32_t pid, bool use_pidfd) {
  plat_client_unwatch();
  if (pid <= 0) {
    errno = EINVAL;
    return -1;
  }
  plat.client_pid = pid;
  plat.client_watched = true;
  if (getppid() == pid && plat_signal_install(kPlatClientSignal) == 0 &&
      prctl(PR_SET_PDEATHSIG, kPlatClientSignal) == 0) {
    plat.client_pdeath = true;
    if (getppid() != pid) plat.client_ended = true;  // gone before the request
  }
#ifdef SYS_pidfd_open
  if (use_pidfd) {
    long fd = syscall(SYS_pidfd_open, pid_t(pid), 0);
    if (fd >= 0) {
      fcntl(int(fd), F_SETFD, FD_CLOEXEC);
      plat.client_fd = int(fd);
      return 0;
    }
    if (errno == ESRCH) {  // already gone
      plat.client_ended = true;
      return 0;
    }
  }
#else
  (void)use_pidfd;
#endif
  plat.client_next_check = plat_now_ms();  // checked at once, then periodically
  return 0;
}

void plat_client_unwatch() {
  if (plat.client_pdeath) prctl(PR_SET_PDEATHSIG, 0);
  plat.client_pdeath = false;
  if (plat.client_fd >= 0) close(plat.client_fd);
  plat.client_fd = -1;
  plat.client_pid = 0;
  plat.client_watched = plat.client_ended = plat.client_reported = false;
}

bool plat_client_needs_poll() {
  return plat.client_watched && !plat.client_reported && !plat.client_pdeath;
}

int plat_client_signalled(plat_event *ev) {
  if (!plat.client_watched || plat.client_reported) return 0;
  plat.client_pdeath = false;                         // sent once; from now on the poll watches
  if (plat_process_alive(plat.client_pid)) return 0;  // only its thread ended
  plat.client_ended = true;
  return plat_client_take(ev);
}

int plat_client_poll_fd() {
  return plat.client_watched && !plat.client_reported ? plat.client_fd : -1;
}

int plat_client_timeout(int timeout_ms) {
  if (!plat.client_watched || plat.client_reported || plat.client_fd >= 0) return timeout_ms;
  if (plat.client_ended) return 0;
  long long left = plat.client_next_check - plat_now_ms();
  if (left < 0) left = 0;
  return timeout_ms < 0 || left < timeout_ms ? int(left) : timeout_ms;
}

int plat_client_take(plat_event *ev) {
  if (!plat.client_watched || plat.client_reported) return 0;
  if (!plat.client_ended) {
    if (plat.client_fd >= 0) {
      // Set by wait_idle when poll found the pidfd readable: no system
      // call here, so the command path pays nothing for the watch.
      if (!plat.client_fd_ready) return 0;
      plat.client_ended = true;
    } else {
      long long t = plat_now_ms();
      if (t < plat.client_next_check) return 0;
      plat.client_next_check = t + kPlatClientCheckMs;
      if (plat_process_alive(plat.client_pid)) return 0;
      plat.client_ended = true;
    }
  }
  plat.client_reported = true;
  *ev = plat_event{kPlatClassClient, kPlatClientGone, nullptr, 0, 0, 0};
  return 1;
}
