// The address of pv5's message endpoint, next to the records it carries
// (protocol.h): the server binds it (platform/msgport.cc), the client library
// connects to it.  Nothing else builds it.
#ifndef PV5_ENDPOINT_H
#define PV5_ENDPOINT_H

#include <stddef.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

// Fills *addr with the abstract AF_UNIX address of the endpoint for name N:
// a leading 0 byte, then "pv5." N, not terminated.  Answers the address
// length to pass to bind or connect, or 0 when N is too long to fit.
inline socklen_t pv5_endpoint_address(const char *name, sockaddr_un *addr) {
  memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  size_t len = strlen(name);
  if (4 + len > sizeof addr->sun_path - 1) return 0;
  memcpy(addr->sun_path + 1, "pv5.", 4);
  memcpy(addr->sun_path + 5, name, len);
  return socklen_t(offsetof(sockaddr_un, sun_path) + 5 + len);
}

#endif  // PV5_ENDPOINT_H
