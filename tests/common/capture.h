// Output a routine writes straight to a descriptor (standard output, or
// standard error through stdio), or a forked child into a pipe, caught for
// the test to compare.
#ifndef PV5_TEST_CAPTURE_H
#define PV5_TEST_CAPTURE_H

#include <string>

// From construction until finish(), whatever is written to descriptor fd
// (1 by default) goes to a temporary file instead.  finish() flushes stdio,
// puts the descriptor back and answers what was written; the destructor
// finishes a capture that was not.
struct OutputCapture {
  explicit OutputCapture(int fd = 1);
  ~OutputCapture();
  OutputCapture(const OutputCapture &) = delete;
  OutputCapture &operator=(const OutputCapture &) = delete;
  std::string finish();

  int target;
  int saved = -1;  // the descriptor's own file while captured
  int file = -1;   // the temporary file, already unlinked
};

// What a forked child wrote into a pipe: reads fd to its end, closes it,
// reaps pid and answers its exit status (-1 when it did not exit normally).
int drain_child(int fd, int pid, std::string *out);

#endif  // PV5_TEST_CAPTURE_H
