// pv5 outliving its client, and the ways a run can be cut short: a client
// killed without a word (headless and on Xvfb), a client that lets go on
// purpose (pv5c_detach, pv5ctl --persist), the stopping signals, an
// interrupted client, a squatted endpoint address, and a headless cursor
// that nobody can answer.
//
// Every server is started by a client process of its own (forked here, or
// pv5ctl), so the test can kill that client.  The test process is a child
// subreaper: a server whose client has died becomes its child, so its end
// and exit status can be waited for.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "common/harness.h"
#include "common/xvfb.h"

namespace {

// The children of process parent, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  DIR *d = opendir("/proc");
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    pid_t p = pid_t(atoi(e->d_name));
    if (p <= 0) continue;
    std::string stat = read_file("/proc/" + std::string(e->d_name) + "/stat");
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;
    int ppid = 0;
    char state;
    if (sscanf(stat.c_str() + close_paren + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      out.push_back(p);
  }
  closedir(d);
  return out;
}

// The pv5 server among our children (an orphaned one, adopted).
pid_t adopted_pv5() {
  for (pid_t p : children_of(getpid())) {
    std::string comm = read_file("/proc/" + std::to_string(p) + "/comm");
    if (comm == "pv5\n") return p;
  }
  return 0;
}

class ClientLife : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

// What a client process tells the test once its server is up.
struct Started {
  pid_t client = 0;
  pid_t server = 0;
  std::string name;
};

// A client process: starts pv5 with o, runs "cr 1 ..." and "fl" (and sends
// "cc" without waiting when cursor is set), reports, then waits to be killed.
Started start_client(pv5c_options o, bool cursor) {
  Started s;
  int fds[2];
  if (pipe(fds) != 0) return s;
  pid_t c = fork();
  if (c == 0) {
    close(fds[0]);
    pv5c *h = pv5c_open();
    if (pv5c_start(h, &o) != PV5C_OK) _exit(3);
    int32_t r;
    if (pv5c_cr(h, 1, 0.1f, 0.2f, 0.6f, 0.4f, &r) != PV5C_OK || r != 0) _exit(4);
    if (pv5c_fl(h, &r) != PV5C_OK) _exit(5);
    if (cursor && pv5c_cc_send(h, 0, 0, 0) != PV5C_OK) _exit(6);
    char line[160];
    int n = snprintf(line, sizeof line, "%d %s\n", pv5c_pid(h), pv5c_name(h));
    if (write(fds[1], line, size_t(n)) != n) _exit(7);
    for (;;) pause();
  }
  close(fds[1]);
  char line[160] = "";
  ssize_t n = read(fds[0], line, sizeof line - 1);
  close(fds[0]);
  if (n <= 0) {
    int st;
    wait_exited(c, kWaitMs, &st);
    return s;
  }
  line[n] = 0;
  char name[128];
  int spid;
  if (sscanf(line, "%d %127s", &spid, name) != 2) return s;
  s.client = c;
  s.server = spid;
  s.name = name;
  return s;
}

void kill_client(const Started &s) {
  kill(s.client, SIGKILL);
  int st;
  EXPECT_TRUE(wait_exited(s.client, kWaitMs, &st));
}

// Headless, the server of a client killed after its first commands stops
// by itself with status 0 and removes both names, also when a cursor
// command was waiting for a key (the input FIFO never brings one).
TEST_F(ClientLife, HeadlessServerEndsWithItsClient) {
  for (bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "cursor pending" : "idle");
    TempDir d;
    std::string fifo = d.path + "/input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pv5c_options o = headless_options();
    o.input = fifo.c_str();
    Started s = start_client(o, cursor);
    ASSERT_GT(s.server, 0);
    kill_client(s);
    int st = 0;
    ASSERT_TRUE(wait_exited(s.server, 5000, &st)) << "pv5 still runs after its client died";
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_FALSE(sem_exists(s.name));
    EXPECT_FALSE(shm_exists(s.name));
  }
}

// Headless, a server started to outlive its client (in a process group of
// its own, as pv5ctl --persist and Python's persist=True start it) and
// reading an --input FIFO stays after its client has ended, while a window
// is shown: the user still acts through the FIFO, and closing the last
// window ends it, names removed.  With a regular input file nobody is
// there to act, and it ends at once as before.
TEST_F(ClientLife, PersistentHeadlessServerWithAFifoStaysForItsWindows) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "regular file");
    TempDir d;
    std::string input = d.path + "/input";
    if (fifo) {
      ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    } else {
      write_file(input, "");
    }
    pv5c_options o = headless_options();
    o.input = input.c_str();
    o.snapshot_dir = d.path.c_str();
    o.own_process_group = 1;
    Started s = start_client(o, false);
    ASSERT_GT(s.server, 0);
    kill_client(s);
    int st = 0;
    if (!fifo) {
      ASSERT_TRUE(wait_exited(s.server, 5000, &st)) << "pv5 still runs after its client died";
      EXPECT_FALSE(sem_exists(s.name));
      continue;
    }
    ASSERT_FALSE(wait_exited(s.server, 1500, &st)) << "pv5 ended with a window shown";
    EXPECT_TRUE(sem_exists(s.name));
    // Non-blocking: with nobody reading, the open fails rather than hangs.
    int fd = open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto resized = [&]() {
      return read_file(d.path + "/events.log").find("bounds 1 ") !=
             read_file(d.path + "/events.log").rfind("bounds 1 ");
    };
    const char resize[] = "resize 1 300 200\n";
    ASSERT_EQ(write(fd, resize, sizeof resize - 1), ssize_t(sizeof resize - 1));
    int64_t end = now_ms() + 5000;
    while (!resized() && now_ms() < end) usleep(10000);
    EXPECT_TRUE(resized()) << "the input was not read after the client ended";
    const char close_line[] = "close 1\n";
    ASSERT_EQ(write(fd, close_line, sizeof close_line - 1), ssize_t(sizeof close_line - 1));
    close(fd);
    if (!wait_exited(s.server, 5000, &st)) {
      kill(s.server, SIGKILL);
      FAIL() << "pv5 still runs after its last window closed";
    }
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_FALSE(sem_exists(s.name));
    EXPECT_FALSE(shm_exists(s.name));
  }
}

// Each stopping signal ends pv5 as SIGTERM does: exit 0, names removed by
// the server itself.
TEST_F(ClientLife, StoppingSignalsRemoveTheNames) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    Server srv;
    ASSERT_EQ(srv.start_headless(), PV5C_OK) << pv5c_error(srv.h);
    std::string name = pv5c_name(srv.h);
    ASSERT_EQ(kill(pv5c_pid(srv.h), sig), 0);
    pv5c_stopinfo info;
    EXPECT_EQ(pv5c_stop(srv.h, &info), PV5C_OK) << pv5c_error(srv.h);
    EXPECT_EQ(info.exit_code, 0);
    EXPECT_EQ(info.sem_left, 0);
    EXPECT_EQ(info.shm_left, 0);
    EXPECT_EQ(info.posts, 0);
  }
}

// A client interrupted by a stopping signal (its server frozen, so only the
// client can have done it) removes the names and dies of that signal.
TEST_F(ClientLife, InterruptedClientRemovesTheNames) {
  for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    Started s = start_client(headless_options(), false);
    ASSERT_GT(s.server, 0);
    ASSERT_TRUE(sem_exists(s.name));
    ASSERT_EQ(kill(s.server, SIGSTOP), 0);
    ASSERT_EQ(kill(s.client, sig), 0);
    int st = -1;
    wait_exited(s.client, kWaitMs, &st);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
    EXPECT_FALSE(sem_exists(s.name));
    EXPECT_FALSE(shm_exists(s.name));
    kill(s.server, SIGKILL);
    kill(s.server, SIGCONT);
    wait_exited(s.server, kWaitMs, &st);
  }
}

// pv5ctl interrupted while its script runs: the same, through the library.
TEST_F(ClientLife, InterruptedPv5ctlRemovesTheNames) {
  TempDir d;
  std::string name = "/pv5life-ctl-" + std::to_string(getpid());
  std::string script = d.path + "/s.pv5";
  ASSERT_TRUE(write_file(script, "cr 1 0.1 0.1 0.3 0.3\nfl\nsleep 60\n"));
  pid_t c = spawn_program({PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--name", name,
                           "--snapshot-dir", d.path, script},
                          {"", "/dev/null", ""});
  ASSERT_GT(c, 0);
  // The flushed snapshot: the script has reached its sleep.
  wait_until([&] { return file_exists(d.path + "/window1.png"); });
  std::vector<pid_t> kids = children_of(c);
  ASSERT_EQ(kids.size(), 1u);
  pid_t server = kids[0];
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  ASSERT_EQ(kill(c, SIGINT), 0);
  int st = -1;
  wait_exited(c, kWaitMs, &st);
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGINT) << st;
  EXPECT_FALSE(sem_exists(name));
  EXPECT_FALSE(shm_exists(name));
  kill(server, SIGKILL);
  kill(server, SIGCONT);
  wait_exited(server, kWaitMs, &st);
}

// Another process holding the endpoint address "pv5." N first: pv5 says so
// in one line and fails; the library reports the failed start-up, leaves no
// names, and never sends a datagram to the squatter.
TEST_F(ClientLife, SquattedEndpoint) {
  std::string name = "/pv5life-squat-" + std::to_string(getpid());
  int sq = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_GE(sq, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string addr = "pv5." + name;
  memcpy(a.sun_path + 1, addr.data(), addr.size());
  ASSERT_EQ(bind(sq, reinterpret_cast<sockaddr *>(&a),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + addr.size())),
            0);

  Server srv;
  pv5c_options o = headless_options();
  o.name = name.c_str();
  EXPECT_EQ(srv.start(o), PV5C_EDIED);
  EXPECT_STREQ(pv5c_error(srv.h), "pv5 failed at start-up (exit status 1)");
  EXPECT_EQ(srv.stderr_text(), "pv5:endpoint pv5." + name + " is in use by another process\n");
  EXPECT_FALSE(sem_exists(name));
  EXPECT_FALSE(shm_exists(name));
  char b[64];
  EXPECT_EQ(recv(sq, b, sizeof b, 0), -1);
  EXPECT_EQ(errno, EAGAIN);

  // pv5ctl passes both lines on and exits 1.
  RunResult r =
      run_program({PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--name", name, "-"}, "gd\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "pv5:endpoint pv5." + name + " is in use by another process\n" +
                       "pv5ctl: pv5 failed at start-up (exit status 1)\n");
  EXPECT_EQ(recv(sq, b, sizeof b, 0), -1);
  close(sq);
}

// Default names are 64 random bits, nothing derived from the pid.
TEST_F(ClientLife, DefaultNamesAreRandom) {
  Server a, b;
  ASSERT_EQ(a.start_headless(), PV5C_OK) << pv5c_error(a.h);
  ASSERT_EQ(b.start_headless(), PV5C_OK) << pv5c_error(b.h);
  // "/pv5-" and 16 lower-case hex digits (std::regex draws a false
  // maybe-uninitialized warning from GCC 12 under the sanitizers).
  auto random_form = [](const std::string &n) {
    return n.size() == 21 && n.compare(0, 5, "/pv5-") == 0 &&
           n.find_first_not_of("0123456789abcdef", 5) == std::string::npos;
  };
  EXPECT_TRUE(random_form(pv5c_name(a.h))) << pv5c_name(a.h);
  EXPECT_TRUE(random_form(pv5c_name(b.h))) << pv5c_name(b.h);
  EXPECT_STRNE(pv5c_name(a.h), pv5c_name(b.h));
  EXPECT_EQ(std::string(pv5c_name(a.h)).find(std::to_string(getpid())), std::string::npos);
}

// Headless, a cursor nobody can answer is refused at once with -1 and a
// line: without --input, and once a regular input file has been used up
// (whether the loop reads its last line before the cursor starts or after).
TEST_F(ClientLife, HeadlessCursorWithoutInput) {
  struct Case {
    const char *label;
    const char *input;  // contents of a regular input file, or null: none
    const char *why;
  } cases[] = {
      {"no input", nullptr, "headless without --input"},
      {"input used up", "pointer 5 5\n", "the input has ended"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    Server srv;
    std::string in = srv.dir.path + "/input.txt";
    pv5c_options o = headless_options();
    if (c.input) {
      ASSERT_TRUE(write_file(in, c.input));
      o.input = in.c_str();
    }
    ASSERT_EQ(srv.start(o), PV5C_OK) << pv5c_error(srv.h);
    int32_t r = -9, ch = -9;
    float x, y;
    ASSERT_EQ(pv5c_cr(srv.h, 1, 0.1f, 0.1f, 0.3f, 0.2f, &r), PV5C_OK);
    // Bounded by a second: a wait would come back as PV5C_ETIMEOUT.
    ASSERT_EQ(pv5c_cc(srv.h, 0, 0, 0, 1000, &x, &y, &ch, &r), PV5C_OK) << pv5c_error(srv.h);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(ch, 0);
    char text[16] = "xx";
    ASSERT_EQ(pv5c_ct(srv.h, 0, 0, 0, 1000, &x, &y, text, sizeof text, &r), PV5C_OK)
        << pv5c_error(srv.h);
    EXPECT_EQ(r, -1);
    EXPECT_STREQ(text, "");
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    std::string err = srv.stderr_text();
    EXPECT_NE(err.find(std::string("pv5:No user can answer \"cc\": ") + c.why + "\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(std::string("pv5:No user can answer \"ct\": ") + c.why + "\n"),
              std::string::npos)
        << err;
  }
}

// "cr" refuses a content side below 1 or above 16384 pixels with -1 and a
// line, and creates nothing: the hidden window 0 survives a refused "cr 0".
// The line names the likely mistake (edges given in pixels, or swapped),
// and the client's reason is the same line.
TEST_F(ClientLife, CreateSizeLimits) {
  Server srv;
  ASSERT_EQ(srv.start_headless(1000, 800), PV5C_OK) << pv5c_error(srv.h);
  struct Case {
    int w;
    float top, left, right, bottom;
    int32_t reply;
    int32_t gr;        // "gr" for the window afterwards: -1 when none exists
    const char *line;  // expected on standard error, or null
  } cases[] = {
      {0, 0, 0, 640, 480, -1, 0,
       "pv5:Record \"cr\" for window 0 asks for 32767 x 32767 pixels: each side must be 1 to "
       "16384 (the edges are fractions of the display width, not pixels)\n"},
      {1, 0.1f, 0.1f, 0.1f, 0.3f, -1, -1,
       "pv5:Record \"cr\" for window 1 asks for 0 x 200 pixels: each side must be 1 to 16384\n"},
      {1, 0.3f, 0.1f, 0.5f, 0.2f, -1, -1,
       "pv5:Record \"cr\" for window 1 asks for 400 x -100 pixels: each side must be 1 to 16384: "
       "top and bottom are swapped\n"},
      {1, 0.1f, 0.5f, 0.1f, 0.3f, -1, -1,
       "pv5:Record \"cr\" for window 1 asks for -400 x 200 pixels: each side must be 1 to 16384: "
       "left and right are swapped\n"},
      {1, 0.3f, 0.5f, 0.1f, 0.2f, -1, -1,
       "pv5:Record \"cr\" for window 1 asks for -400 x -100 pixels: each side must be 1 to 16384: "
       "left and right are swapped, and top and bottom\n"},
      {2, 0, 0, 16.385f, 0.001f, -1, -1,
       "pv5:Record \"cr\" for window 2 asks for 16385 x 1 pixels: each side must be 1 to 16384 "
       "(the edges are fractions of the display width, not pixels)\n"},
      {2, 0, 0, 16.384f, 0.001f, 0, 0, nullptr},
      {3, 0, 0, 0.001f, 16.384f, 0, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.w);
    std::string before = srv.stderr_text();
    int32_t r = -9;
    ASSERT_EQ(pv5c_cr(srv.h, c.w, c.top, c.left, c.right, c.bottom, &r), PV5C_OK);
    EXPECT_EQ(r, c.reply);
    std::string said = srv.stderr_text().substr(before.size());
    EXPECT_EQ(said, c.line ? c.line : "");
    std::string line = c.line ? c.line : "pv5:\n";
    EXPECT_EQ(pv5c_reason(srv.h), line.substr(4, line.size() - 5));
    float ratio;
    ASSERT_EQ(pv5c_gr(srv.h, c.w, &ratio, &r), PV5C_OK);
    EXPECT_EQ(r, c.gr);  // window 0: still the hidden start-up window
  }
}

// pv5ctl's --timeout bounds the cursor too: with an input FIFO that never
// brings a key, the "cc" line fails after the timeout and the run ends.
TEST_F(ClientLife, Pv5ctlTimeoutBoundsTheCursor) {
  TempDir d;
  std::string fifo = d.path + "/input";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunResult r = run_program(
      {PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--input", fifo, "--timeout", "0.5", "-"},
      "cr 1 0.1 0.1 0.3 0.3\ncc 0 0 0\ngd\n", kWaitMs);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "cr 0\n");
  EXPECT_EQ(r.err, "pv5ctl: line 2: no reply from pv5 within 500 ms\n");
}

// Headless, pv5ctl --persist leaves nothing running: pv5 sees its client
// end and stops, removing the names.
TEST_F(ClientLife, PersistHeadlessEndsWithPv5ctl) {
  std::string name = "/pv5life-persist-" + std::to_string(getpid());
  RunResult r =
      run_program({PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--persist", "--name", name, "-"},
                  "cr 1 0.1 0.1 0.3 0.3\nfl\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "cr 0\nfl 0\n");
  int64_t end = now_ms() + 5000;
  pid_t p;
  while ((p = adopted_pv5()) != 0 && now_ms() < end) {
    int st;
    if (wait_exited(p, 100, &st)) {
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    }
  }
  EXPECT_EQ(adopted_pv5(), 0);
  EXPECT_FALSE(sem_exists(name));
  EXPECT_FALSE(shm_exists(name));
}

// ------------------------------------------------------------ under Xvfb

class ClientLifeX11 : public ClientLife {
 protected:
  void SetUp() override {
    PV5_SKIP_WITHOUT_X11();
    std::string err;
    ASSERT_TRUE(xvfb_export_display(&err)) << err;
  }
};

// Closes the window and expects pv5 to stop with status 0, names removed.
void close_and_expect_end(const std::string &xid, pid_t server, const std::string &name) {
  ASSERT_EQ(system((std::string(XSENDCLOSE_BIN) + " " + xid).c_str()), 0);
  int st = 0;
  ASSERT_TRUE(wait_exited(server, 5000, &st)) << "pv5 still runs after its last window was closed";
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_FALSE(sem_exists(name));
  EXPECT_FALSE(shm_exists(name));
}

// On a display, the window shown stays when the client is killed (also
// from under a waiting cursor, which is abandoned) and takes pv5 with it
// when the user closes it.
TEST_F(ClientLifeX11, ShownWindowOutlivesTheClient) {
  for (bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "cursor pending" : "idle");
    pv5c_options o;
    pv5c_options_init(&o);
    o.server = PV5_BIN;
    Started s = start_client(o, cursor);
    ASSERT_GT(s.server, 0);
    std::string xid = find_x_window("TQV 2 - active");
    ASSERT_FALSE(xid.empty());
    kill_client(s);
    int st;
    EXPECT_FALSE(wait_exited(s.server, 1500, &st)) << "pv5 ended with a window on screen";
    EXPECT_EQ(find_x_window("TQV 2 - active"), xid);
    EXPECT_TRUE(sem_exists(s.name));
    close_and_expect_end(xid, s.server, s.name);
  }
}

// With only the hidden window 0, nothing is on screen: pv5 ends at once.
TEST_F(ClientLifeX11, HiddenWindowDoesNotKeepTheServer) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t c = fork();
  if (c == 0) {
    pv5c_options o;
    pv5c_options_init(&o);
    o.server = PV5_BIN;
    pv5c *h = pv5c_open();
    if (pv5c_start(h, &o) != PV5C_OK) _exit(3);
    char line[160];
    int n = snprintf(line, sizeof line, "%d %s\n", pv5c_pid(h), pv5c_name(h));
    if (write(fds[1], line, size_t(n)) != n) _exit(7);
    _exit(0);  // without a word
  }
  close(fds[1]);
  char line[160] = "", name[128];
  ASSERT_GT(read(fds[0], line, sizeof line - 1), 0);
  close(fds[0]);
  int spid;
  ASSERT_EQ(sscanf(line, "%d %127s", &spid, name), 2);
  int st = 0;
  wait_exited(c, kWaitMs, &st);
  ASSERT_TRUE(wait_exited(spid, 5000, &st));
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_FALSE(sem_exists(name));
}

// pv5ctl --persist leaves the plot on screen after the script; closing the
// window ends pv5 and removes the names.
TEST_F(ClientLifeX11, PersistKeepsThePlotOnScreen) {
  std::string name = "/pv5life-x11persist-" + std::to_string(getpid());
  RunResult r = run_program({PV5CTL_BIN, "--server", PV5_BIN, "--persist", "--name", name, "-"},
                            "cr 1 0.1 0.2 0.6 0.4\nfl\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "cr 0\nfl 0\n");
  pid_t server = adopted_pv5();
  ASSERT_GT(server, 0);
  EXPECT_EQ(getpgid(server), server);  // a group of its own: the terminal's Ctrl-C misses it
  std::string xid = find_x_window("TQV 2 - active");
  ASSERT_FALSE(xid.empty());
  int st;
  EXPECT_FALSE(wait_exited(server, 1000, &st));
  EXPECT_TRUE(sem_exists(name));
  close_and_expect_end(xid, server, name);
}

}  // namespace
