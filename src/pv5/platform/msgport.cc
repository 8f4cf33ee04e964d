// The message endpoint: an abstract AF_UNIX datagram socket "pv5." N.
//
// SO_PASSCRED is set before bind, so every datagram arrives with its
// sender's credentials, filled in by the kernel and unforgeable; only our
// own uid (taken once, at open) may drive the server.  The first 4 bytes of
// a datagram are the message id (native int32); the rest is ignored.
//
// The socket itself blocks: plat_msgport_take asks for each datagram
// without waiting, plat_msgport_wait waits in the receive.  A second socket,
// connected to the endpoint, lets the signal handler end such a wait with
// an empty datagram (signal.cc).
#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "endpoint.h"
#include "internal.h"

static uid_t own_uid;

int plat_msgport_open(const char *name) {
  if (plat.msgfd >= 0) {
    errno = EALREADY;  // one endpoint per process
    return -1;
  }
  sockaddr_un addr;
  socklen_t alen = pv5_endpoint_address(name, &addr);
  if (alen == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }

  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int wake = -1;
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) < 0 ||
      bind(fd, reinterpret_cast<sockaddr *>(&addr), alen) < 0 ||
      (wake = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) < 0 ||
      connect(wake, reinterpret_cast<sockaddr *>(&addr), alen) < 0) {
    int e = errno;
    close(fd);
    if (wake >= 0) close(wake);
    errno = e;
    return -1;
  }
  own_uid = getuid();
  plat.msgfd = fd;
  plat.wakefd = wake;
  return 0;
}

void plat_msgport_close() {
  // The signal handler stops using the wake-up socket before it is closed.
  int wake = plat.wakefd, fd = plat.msgfd;
  plat.wakefd = -1;
  plat.msgfd = -1;
  if (wake >= 0) close(wake);
  if (fd >= 0) close(fd);
}

// Receives one datagram.  Answers 1 with a WORK event; 0 when a datagram
// came but was dropped (another user's, shorter than 4 bytes: the signal
// handler's wake-up is one) or the call was interrupted; -1 when nothing is
// waiting (MSG_DONTWAIT) or the socket fails.
static int receive(plat_event *ev, int flags) {
  unsigned char data[16];
  union {
    cmsghdr align;
    char buf[CMSG_SPACE(sizeof(ucred))];
  } ctl;
  iovec iov = {data, sizeof data};
  msghdr msg;
  memset(&msg, 0, sizeof msg);
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = ctl.buf;
  msg.msg_controllen = sizeof ctl.buf;
  ssize_t n = recvmsg(plat.msgfd, &msg, flags | MSG_CMSG_CLOEXEC);
  if (n < 0) return errno == EINTR ? 0 : -1;
  bool ours = false;
  for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
        c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
      ucred cr;
      memcpy(&cr, CMSG_DATA(c), sizeof cr);
      ours = cr.uid == own_uid;
    }
  }
  if (!ours || n < 4) return 0;
  int32_t id;
  memcpy(&id, data, 4);
  *ev = plat_event{kPlatClassWork, uint32_t(id), nullptr, 0, 0, 0};
  return 1;
}

// Takes one datagram without waiting; answers 1 with a WORK event, 0 when
// none is waiting.  Datagrams dropped by receive are passed over.
int plat_msgport_take(plat_event *ev) {
  if (plat.msgfd < 0) return 0;
  int r;
  while ((r = receive(ev, MSG_DONTWAIT)) == 0) {
  }
  return r > 0 ? 1 : 0;
}

int plat_msgport_wait(plat_event *ev) {
  if (plat.msgfd < 0) return -1;
  return receive(ev, 0);
}
