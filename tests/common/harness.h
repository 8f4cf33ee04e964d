// Running the real programs of this build: pv5 started through the client
// library (standard error, snapshots and events log in its own temporary
// folder, the user's actions scripted into a FIFO given as --input), and any
// program run to completion with its output captured.  The programs are the
// ones CMake names in PV5_BIN, PV5CTL_BIN, XSENDCLOSE_BIN and XGRAB_BIN.
#ifndef PV5_TEST_HARNESS_H
#define PV5_TEST_HARNESS_H

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/image.h"
#include "common/tempdir.h"
#include "pv5client.h"

// Options for a headless pv5 from this build.
pv5c_options headless_options();

struct Server {
  pv5c *h = nullptr;
  TempDir dir;
  int err_fd = -1;
  int input_fd = -1;  // the writing end of the --input FIFO, once made
  Server();
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;
  // Starts pv5 with o (stderr_fd is set here); answers the library's status.
  int start(pv5c_options o);
  // Headless, snapshots into snapshot_dir(), with the given display size.
  int start_headless(int display_w = 0, int display_h = 0);
  // As start_headless, reading the user's actions from a FIFO that act()
  // writes to.
  int start_scripted(int display_w, int display_h);
  // The user does what the lines say; false when they could not be written.
  bool act(const std::string &lines);

  std::string snapshot_dir() const { return dir.path; }
  std::string snapshot(int k) const { return dir.file("window" + std::to_string(k) + ".png"); }
  std::string stderr_text() const;
  std::string events_log() const { return read_file(dir.file("events.log")); }
  // Lines of the events log equal to line; waiting until there are n.
  int log_count(const std::string &line) const;
  bool wait_log(const std::string &line, int n) const;
};

// Whether the semaphore or the shared-memory object named n exists.
bool sem_exists(const std::string &n);
bool shm_exists(const std::string &n);

// Waits until process pid has ended; false when it is still running after
// timeout_ms.  Without status, pid is anyone's (a server the client
// library reaps): ended is a zombie or gone.  With status, pid is a child
// of ours (or an orphan adopted by a subreaper): it is reaped, and *status
// is its wait status.
bool wait_exited(int pid, int timeout_ms = kWaitMs, int *status = nullptr);

// Lines of text equal to line.
int count_lines(const std::string &text, const std::string &line);
// Waits until the file at path holds at least n lines equal to line.
bool wait_file_lines(const std::string &path, const std::string &line, int n);

// Where a program started by spawn_program takes its standard input and
// puts its output: file paths ("/dev/null" too); "" leaves the stream the
// test's own.
struct SpawnIo {
  std::string in, out, err;
};
// Starts argv[0] (a path) in the background; answers its pid (reap it with
// wait_exited and a status), or -1.  The child exits 126 when a file of io
// cannot be opened and 127, saying so on its standard error, when the
// program cannot be run.
int spawn_program(const std::vector<std::string> &argv, const SpawnIo &io = SpawnIo());

struct RunResult {
  int exit_code = -1;  // -1 when it did not exit normally
  bool timed_out = false;
  std::string out, err;
};
// Runs argv[0] (a path) with stdin from the text, to its end or the timeout
// (then SIGKILL), and collects its standard output and error.
RunResult run_program(const std::vector<std::string> &argv, const std::string &stdin_text = "",
                      int timeout_ms = 60000);
// The same for a shell command line (/bin/sh -c).
RunResult run_shell(const std::string &cmd, int timeout_ms = 60000);
// The first line a shell command prints, without its line end.
std::string shell_line(const std::string &cmd);
// The id of the X window titled title (xdotool), waiting up to kWaitMs for
// it to appear; "" when it does not.
std::string find_x_window(const std::string &title);

#endif
