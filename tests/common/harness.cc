/*
 * Drives a pv5 server through the client library and runs helper programs as children. A Server
 * owns a TempDir, and its stderr.txt, snapshots, events.log and input FIFO all live there. start()
 * routes the server's standard error into stderr.txt, and act() can only write once
 * start_scripted() has opened the FIFO. spawn_program forks and redirects the three standard
 * streams to files. run_program waits on such a child with wait_exited, kills it on timeout, and
 * reads its output files back.
 */
#include "common/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>

pv5c_options headless_options() {
  pv5c_options o;
  pv5c_options_init(&o);
  o.server = PV5_BIN;
  o.headless = 1;
  return o;
}

Server::Server() {
  h = pv5c_open();
  std::string p = dir.file("stderr.txt");
  // O_TRUNC gives each Server an empty file, and O_APPEND keeps every write at the file's end.
  err_fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
}

Server::~Server() {
  if (input_fd >= 0) close(input_fd);
  pv5c_close(h);
  if (err_fd >= 0) close(err_fd);
}

int Server::start(pv5c_options o) {
  // Every start passes through here, so any stderr_fd the caller set is replaced by err_fd.
  o.stderr_fd = err_fd;
  return pv5c_start(h, &o);
}

int Server::start_headless(int display_w, int display_h) {
  pv5c_options o = headless_options();
  o.snapshot_dir = dir.path.c_str();
  o.display_w = display_w;
  o.display_h = display_h;
  return start(o);
}

int Server::start_scripted(int display_w, int display_h) {
  std::string in = dir.file("input");
  // The FIFO must exist before the server is told to read it; if a file of that name already
  // exists, mkfifo fails and PV5C_EARG is returned.
  if (mkfifo(in.c_str(), 0600) != 0) return PV5C_EARG;
  pv5c_options o = headless_options();
  o.snapshot_dir = dir.path.c_str();
  o.input = in.c_str();
  o.display_w = display_w;
  o.display_h = display_h;
  int rc = start(o);
  if (rc != PV5C_OK) return rc;
  // The server holds the FIFO open read-write, so this does not block.
  input_fd = open(in.c_str(), O_WRONLY | O_CLOEXEC);
  return input_fd >= 0 ? PV5C_OK : PV5C_EARG;
}

bool Server::act(const std::string &lines) {
  // A short write counts as a failure; nothing is retried.
  return input_fd >= 0 && write(input_fd, lines.data(), lines.size()) == ssize_t(lines.size());
}

std::string Server::stderr_text() const { return read_file(dir.file("stderr.txt")); }

int Server::log_count(const std::string &line) const { return count_lines(events_log(), line); }

bool Server::wait_log(const std::string &line, int n) const {
  return wait_file_lines(dir.file("events.log"), line, n);
}

int count_lines(const std::string &text, const std::string &line) {
  std::istringstream in(text);
  std::string l;
  int n = 0;
  while (std::getline(in, l)) n += l == line;
  return n;
}

bool wait_file_lines(const std::string &path, const std::string &line, int n) {
  // The file is read again in full on each poll, so a growing log is seen as it grows; a missing
  // file reads as "" and counts 0.
  return wait_until([&] { return count_lines(read_file(path), line) >= n; });
}

int spawn_program(const std::vector<std::string> &argv, const SpawnIo &io) {
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid < 0 ? -1 : pid;
  const struct {
    const std::string &path;
    int fd, flags;
  } streams[3] = {{io.in, 0, O_RDONLY},
                  {io.out, 1, O_WRONLY | O_CREAT | O_TRUNC},
                  {io.err, 2, O_WRONLY | O_CREAT | O_TRUNC}};
  // In the child, each stream that has a path is opened with its own flags and moved onto
  // descriptor 0, 1 or 2; mode 0600 only matters when out or err is created.
  for (const auto &s : streams) {
    if (s.path.empty()) continue;
    int f = open(s.path.c_str(), s.flags, 0600);
    if (f < 0) _exit(126);
    dup2(f, s.fd);
    if (f != s.fd) close(f);
  }
  // execv does not search PATH, so argv[0] must be a path; args points into argv's strings, which
  // the child's copy of memory still holds.
  execv(args[0], args.data());
  dprintf(2, "cannot run %s: %s\n", args[0], strerror(errno));
  _exit(127);
}

RunResult run_program(const std::vector<std::string> &argv, const std::string &stdin_text,
                      int timeout_ms) {
  RunResult r;
  TempDir t;
  std::string in = t.file("in"), out = t.file("out"), err = t.file("err");
  write_file(in, stdin_text);
  int pid = spawn_program(argv, {in, out, err});
  if (pid < 0) return r;
  int st = 0;
  // On timeout the child is killed and still reaped, so no zombie stays behind; exit_code then
  // stays -1.
  if (!wait_exited(pid, timeout_ms, &st)) {
    r.timed_out = true;
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  if (!r.timed_out && WIFEXITED(st)) r.exit_code = WEXITSTATUS(st);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

RunResult run_shell(const std::string &cmd, int timeout_ms) {
  return run_program({"/bin/sh", "-c", cmd}, "", timeout_ms);
}

std::string shell_line(const std::string &cmd) {
  std::string out = run_shell(cmd).out;
  // With no line end, find_first_of gives npos and substr keeps the whole output.
  return out.substr(0, out.find_first_of("\r\n"));
}

std::string find_x_window(const std::string &title) {
  std::string id;
  wait_until([&] {
    // The title is anchored with ^ and $ inside single quotes, so it must match the whole window
    // name.
    return !(id = shell_line("xdotool search --name '^" + title + "$' 2>/dev/null")).empty();
  });
  return id;
}

bool sem_exists(const std::string &n) {
  sem_t *s = sem_open(n.c_str(), 0);
  if (s == SEM_FAILED) return false;
  sem_close(s);
  return true;
}

bool shm_exists(const std::string &n) {
  int fd = shm_open(n.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool wait_exited(int pid, int timeout_ms, int *status) {
  if (status) {
    // Our child, reaped here.  One that is not (or no longer) ours fails
    // at once, as still running, so a mistake in the test shows.
    for (int64_t end = now_ms() + timeout_ms;; sleep_ms(5)) {
      pid_t r = waitpid(pid, status, WNOHANG);
      if (r == pid) return true;
      if ((r < 0 && errno != EINTR) || now_ms() >= end) return false;
    }
  }
  // Without status the process is watched through /proc. The state follows the last ')', because
  // the command name in parentheses may itself hold ')'. A missing file reads as "", which has no
  // ')', and so counts as ended.
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  return wait_until(
      [&] {
        std::string stat = read_file(path);
        size_t paren = stat.rfind(')');
        return paren == std::string::npos || stat.compare(paren, 3, ") Z") == 0;
      },
      timeout_ms);
}
