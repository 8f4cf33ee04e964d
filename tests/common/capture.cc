/*
 * Redirects a descriptor into an unlinked temporary file until finish(), and drains and then reaps
 * a child that writes into a pipe. Both stdio flushes matter. The first keeps output that was
 * buffered earlier out of the capture. The second pushes captured output that is still buffered
 * into the file before the descriptor is put back.
 */
#include "common/capture.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

OutputCapture::OutputCapture(int fd) : target(fd) {
  char tmpl[] = "/tmp/pv5-out-XXXXXX";
  file = mkstemp(tmpl);
  if (file < 0) {
    ADD_FAILURE() << "cannot make a capture file: " << strerror(errno);
    return;
  }
  unlink(tmpl);
  fflush(nullptr);  // what was written before is not ours
  saved = dup(fd);
  dup2(file, fd);
}

OutputCapture::~OutputCapture() { finish(); }

std::string OutputCapture::finish() {
  std::string got;
  if (file < 0) return got;
  fflush(nullptr);
  dup2(saved, target);
  close(saved);
  char b[4096];
  ssize_t n;
  // pread starts at offset 0 and ignores the file position, which the captured writes left at the
  // file's end.
  for (off_t at = 0; (n = pread(file, b, sizeof b, at)) > 0; at += n) got.append(b, size_t(n));
  close(file);
  file = saved = -1;
  return got;
}

int drain_child(int fd, int pid, std::string *out) {
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out->append(buf, size_t(n));
  close(fd);
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}
