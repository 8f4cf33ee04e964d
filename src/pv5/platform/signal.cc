// The signal source: a self-pipe.  The handler writes the 4-byte signal
// number into it and the loop reads it and makes the SGNL event.  Writes of
// 4 bytes to a pipe are atomic, so reads stay aligned.
//
// The loop must not pay a read of the pipe for every command, so the
// handler also raises a flag, and the pipe is read only while it is up.  And
// since the loop may wait in the endpoint's receive instead of poll (when
// nothing else can bring work, loop.cc), the handler finally sends an empty
// datagram to the endpoint, which ends that wait; the endpoint drops it.
// All three steps are async-signal-safe.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "internal.h"

static bool hooked[NSIG];
// Up from the handler's write until a read finds the pipe empty.  Raised
// after the write and lowered before the read, so a signal is never left in
// the pipe with the flag down.
static volatile sig_atomic_t pending;

static void signal_handler(int sig) {
  int saved = errno;
  int32_t s = sig;
  // A full pipe already holds signals the loop has yet to see: dropping
  // this one loses nothing the loop would do differently.
  ssize_t r = write(plat.sigpipe[1], &s, sizeof s);
  (void)r;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pending = 1;
  if (plat.wakefd >= 0) {
    r = send(plat.wakefd, &s, 0, MSG_DONTWAIT);  // a full queue wakes the receive anyway
    (void)r;
  }
  errno = saved;
}

int plat_signal_install(int sig) {
  if (sig <= 0 || sig >= NSIG) {
    errno = EINVAL;
    return -1;
  }
  if (plat.sigpipe[0] < 0 && pipe2(plat.sigpipe, O_NONBLOCK | O_CLOEXEC) < 0) {
    plat.sigpipe[0] = plat.sigpipe[1] = -1;
    return -1;
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = signal_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(sig, &sa, nullptr) < 0) return -1;
  hooked[sig] = true;
  return 0;
}

int plat_signal_take(plat_event *ev) {
  if (!pending || plat.sigpipe[0] < 0) return 0;
  pending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  int32_t s;
  ssize_t n;
  do {
    n = read(plat.sigpipe[0], &s, sizeof s);
  } while (n < 0 && errno == EINTR);
  if (n != sizeof s) return 0;
  pending = 1;  // more may wait behind it
  if (s == kPlatClientSignal && plat.client_pdeath) return plat_client_signalled(ev);
  *ev = plat_event{kPlatClassSignal, uint32_t(s), nullptr, 0, 0, 0};
  return 1;
}

void plat_signal_readable() { pending = 1; }

void plat_signal_close() {
  for (int s = 1; s < NSIG; s++) {
    if (hooked[s]) signal(s, SIG_DFL);
    hooked[s] = false;
  }
  if (plat.sigpipe[0] >= 0) {
    close(plat.sigpipe[0]);
    close(plat.sigpipe[1]);
  }
  plat.sigpipe[0] = plat.sigpipe[1] = -1;
  pending = 0;
}
