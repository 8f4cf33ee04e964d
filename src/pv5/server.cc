// Start-up and shutdown: the command line, the semaphore and the transmit
// buffer, the display, the hidden window 0, the icon, the two event sources,
// the ready post, the loop, and the stop.  Each start-up failure either exits
// before the semaphore is open or takes the abandon path, whose post wakes a
// client waiting for the ready post so it finds out at once.
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "server.h"

#include "axes/axes.h"
#include "cursor.h"
#include "explore.h"
#include "figure/figure.h"
#include "lookup.h"
#include "orphan.h"
#include "path.h"
#include "raster.h"
#include "refusal.h"
#include "style.h"
#include "window.h"
#include "wxh.h"

namespace {

sem_t *sem;  // semaphore N, for the abandon path

// The icon beside the executable (the build tree), else where install puts it
// (pv5 in bin, or one folder deeper in a libexec place).
void set_icon() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    char *slash = strrchr(exe, '/');
    if (slash) *slash = 0;
    const char *tails[] = {"/pv5.png", "/../share/pv5/pv5.png", "/../../share/pv5/pv5.png"};
    char path[PATH_MAX + 32];
    for (const char *t : tails) {
      snprintf(path, sizeof path, "%s%s", exe, t);
      if (access(path, R_OK) == 0 && plat_set_icon(path) == 0) return;
    }
  }
  plat_diag("Unable to locate icon");
}

// For display_lost, which has nothing but its reason to go on.
const char *server_name;
unsigned char *ended_buf;
size_t ended_size;

// The display is gone and the windows with it: the reason is left in the
// transmit buffer for a client waiting on a command (it reads it once it
// sees us gone), said in one line, the names removed, and a failure status.
// Nothing is posted: a waiting client must not take this for a reply.
void display_lost(const char *why) {
  if (ended_buf && ended_size > PV5_ENDED_TEXT_OFF) {
    memcpy(ended_buf, PV5_ENDED_MAGIC, 4);
    snprintf(reinterpret_cast<char *>(ended_buf) + PV5_ENDED_TEXT_OFF,
             ended_size - PV5_ENDED_TEXT_OFF, "%s", why);
  }
  plat_diag("%s", why);
  sem_close(sem);
  sem_unlink(server_name);
  shm_unlink(server_name);
  _exit(1);
}

}  // namespace

void logic_init() {
  window_table_init();
  style_reset();
  lookup_reset();
  raster_reset();
  fig_reset();
  cursor_reset();
  explore_reset();
  accounting_reset();
  orphan_reset();
  refusal_reset();
  create(0, false, 0.0f, 0.0f, 0.25f, 0.25f);  // hidden until a "cr" for 0
}

namespace {

// The options, once: getopt_long's table, the synopsis and the help text are
// all made from these rows.  help may run over several lines ('\n').
struct option_row {
  const char *name;
  const char *arg;  // the value's name; null: none
  const char *help;
};

const option_row kOptions[] = {
    {"headless", nullptr, "no display: windows in memory only"},
    {"display-size", "WxH", "headless display size (default 1280x1024)"},
    {"snapshot-dir", "DIR", "write DIR/window<k>.png on every flush"},
    {"input", "PATH", "headless: a file or FIFO of simulated user actions"},
    {"keep", "MIB",
     "memory for all windows' pictures, which are redrawn on\n"
     "resize and saved (default 256); past it a window keeps\n"
     "only its pixels until its next erase"},
    {"save-dir", "DIR",
     "where Ctrl+S saves a window as PDF and PNG (default\n"
     "$PV5_SAVE_DIR, else the working directory)"},
    {"no-simplify", nullptr,
     "draw every point of solid lines (by default points that\n"
     "move a line by under 1/16 pixel are dropped)"},
    {"dpi", "N",
     "dots per inch of the screen, for the sizes of axes' text\n"
     "and lines, given in points (default: the X server's,\n"
     "from Xft.dpi or the screen's size; 96 headless)"},
};
const int kNumOptions = int(sizeof kOptions / sizeof kOptions[0]);

const char kSynopsisStart[] = "usage: pv5 N S P";

// " [--name ARG]" for option k.
std::string synopsis_item(const option_row &o) {
  return std::string(" [--") + o.name + (o.arg ? std::string(" ") + o.arg : "") + "]";
}

// One row of the help's table: the name in a column of its own, the help
// beside it, its further lines under its first.
void help_row(FILE *out, const std::string &left, const char *help) {
  fprintf(out, "  %-18s  ", left.c_str());
  for (const char *p = help; *p; p++) {
    fputc(*p, out);
    if (*p == '\n') fprintf(out, "%22s", "");
  }
  fputc('\n', out);
}

}  // namespace

const char *server_synopsis() {
  static std::string line;
  if (line.empty()) {
    line = kSynopsisStart;
    for (const option_row &o : kOptions) line += synopsis_item(o);
  }
  return line.c_str();
}

void server_help(FILE *out) {
  // The synopsis wrapped under its start before it passes 88 columns.
  std::string line = kSynopsisStart;
  for (const option_row &o : kOptions) {
    std::string item = synopsis_item(o);
    if (line.size() + item.size() > 88) {
      fprintf(out, "%s\n", line.c_str());
      line = std::string(sizeof kSynopsisStart, ' ') + item.substr(1);
    } else {
      line += item;
    }
  }
  fprintf(out, "%s\n", line.c_str());
  fputs(
      "A plot display server, started by its client (the pv5client library, pv5ctl), not by "
      "hand.\n",
      out);
  help_row(out, "N", "name of the client's semaphore and shared memory (/NAME)");
  help_row(out, "S", "size of the shared-memory transmit buffer in bytes");
  help_row(out, "P", "the client's process id");
  for (const option_row &o : kOptions)
    help_row(out, std::string("--") + o.name + (o.arg ? std::string(" ") + o.arg : ""), o.help);
  help_row(out, "--help, --version", "this text; the version");
  fputs("The protocol: pv5(1), pv5client(3).\n", out);
}

int server_parse_args(int argc, char **argv, server_args *args, char *err, size_t errlen) {
  *args = server_args();
  args->opt.backend = PLAT_X11;
  // The three positionals come first, whatever they look like.
  if (argc < 4) {
    snprintf(err, errlen, "missing arguments");
    return -1;
  }
  args->name = argv[1];
  args->size = argv[2];
  args->pid = argv[3];

  // Then the options, each by its whole name ("--keep 5", not "--kee 5" nor
  // "--keep=5"), each value the word after it.
  struct option longopts[kNumOptions + 1] = {};
  for (int k = 0; k < kNumOptions; k++)
    longopts[k] = {kOptions[k].name, kOptions[k].arg ? required_argument : no_argument, nullptr, k};
  std::vector<char *> rest = {argv[0]};
  rest.insert(rest.end(), argv + 4, argv + argc);
  int n = int(rest.size());
  bool sized = false;
  optind = 0;  // a full restart: the parser may run more than once
  opterr = 0;
  for (;;) {
    int at = optind < 1 ? 1 : optind;
    int idx = -1;
    int k = getopt_long(n, rest.data(), "+:", longopts, &idx);
    if (k == -1) break;
    if (k < 0 || k >= kNumOptions || strcmp(rest[size_t(at)] + 2, kOptions[k].name) != 0 ||
        strncmp(rest[size_t(at)], "--", 2) != 0) {
      snprintf(err, errlen, "bad option %s", rest[size_t(at)]);
      return -1;
    }
    const char *name = kOptions[k].name, *val = optarg;
    if (strcmp(name, "headless") == 0) {
      args->opt.backend = PLAT_HEADLESS;
    } else if (strcmp(name, "display-size") == 0) {
      if (!pv5_parse_wxh(val, &args->opt.display_w, &args->opt.display_h)) {
        snprintf(err, errlen, "bad --display-size %s (want WxH, e.g. 1280x1024)", val);
        return -1;
      }
      sized = true;
    } else if (strcmp(name, "snapshot-dir") == 0) {
      args->opt.snapshot_dir = val;
    } else if (strcmp(name, "input") == 0) {
      args->opt.input_path = val;
    } else if (strcmp(name, "keep") == 0) {
      char *end;
      errno = 0;
      long mib = strtol(val, &end, 10);
      if (end == val || *end || errno || mib < 0 || mib > (1L << 20)) {
        snprintf(err, errlen, "bad --keep %s (want MiB, 0 to 1048576)", val);
        return -1;
      }
      args->keep_mib = mib;
    } else if (strcmp(name, "no-simplify") == 0) {
      args->no_simplify = true;
    } else if (strcmp(name, "save-dir") == 0) {
      args->save_dir = val;
    } else if (strcmp(name, "dpi") == 0) {
      char *end;
      errno = 0;
      double d = strtod(val, &end);
      if (end == val || *end || errno || !(d >= 10 && d <= 2400)) {
        snprintf(err, errlen, "bad --dpi %s (want 10 to 2400)", val);
        return -1;
      }
      args->dpi = d;
    }
  }
  if (optind < n) {
    snprintf(err, errlen, "bad option %s", rest[size_t(optind)]);
    return -1;
  }
  if (args->opt.backend != PLAT_HEADLESS && (sized || args->opt.input_path)) {
    snprintf(err, errlen, "--display-size and --input need --headless");
    return -1;
  }
  return 0;
}

void abandon(const char *name) {
  sem_post(sem);
  sem_close(sem);
  sem_unlink(name);
  shm_unlink(name);
  plat_diag_end();
  exit(1);
}

void server_run(const server_args *args) {
  const char *name = args->name;
  // glibc would otherwise hand memory back and refault it on every stroke.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);

  int32_t pid = (int32_t)atol(args->pid);
  sem = sem_open(name, 0);
  if (sem == SEM_FAILED) {
    plat_diag("Unable to link to semaphore %s: %s", name, strerror(errno));
    exit(1);
  }
  long size = atol(args->size);
  int fd = shm_open(name, O_RDWR, 0400);
  if (fd < 0) {
    plat_diag("Unable to open shared memory transmit buffer %s: %s", name, strerror(errno));
    abandon(name);
  }
  void *m = mmap(nullptr, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) {
    plat_diag("Unable to mmap shared memory transmit buffer size %ld: %s", size, strerror(errno));
    abandon(name);
  }
  unsigned char *shmbuf = static_cast<unsigned char *>(m);
  // Bytes of the mapping past the object's end would fault when touched, so
  // records are checked against the smaller of the two.
  size_t shmsize = (size_t)size;
  struct stat st;
  if (fstat(fd, &st) == 0 && (size_t)st.st_size < shmsize) shmsize = (size_t)st.st_size;

  char err[256] = "";
  server_name = name;
  ended_buf = shmbuf;
  ended_size = shmsize;
  plat_options opt = args->opt;
  opt.display_lost = display_lost;
  if (plat_open(&opt, err, sizeof err) != 0) {
    plat_diag("%s", err[0] ? err : "Unable to open the display");
    abandon(name);
  }
  size_t keep = (args->keep_mib >= 0 ? size_t(args->keep_mib) : kFigKeepDefaultMiB) << 20;
  fig_configure(keep, args->save_dir ? args->save_dir : getenv("PV5_SAVE_DIR"));
  path_simplify(!args->no_simplify);
  // --dpi, else what the display says, else the usual 96.
  double dpi = args->dpi > 0 ? args->dpi : plat_display_dpi();
  axes_configure(dpi > 0 ? dpi : kAxesDefaultDpi);
  logic_init();
  set_icon();
  dispatch_attach(shmbuf, shmsize, sem);
  plat_set_app_handler(AppEventHandler, nullptr);
  if (plat_msgport_open(name) != 0) {
    if (errno == EADDRINUSE)
      plat_diag("endpoint pv5.%s is in use by another process", name);
    else
      plat_diag("Unable to initialize signalling port");
    abandon(name);
  }
  // Ctrl-C in a terminal, a closed terminal and Ctrl-\ stop pv5 as the
  // termination signal does, so the names go with it.
  const int stops[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  for (int sig : stops) {
    if (plat_signal_install(sig) != 0) {
      // Abandoned rather than left: a client waiting for the ready post wakes.
      plat_diag("Unable to create CFRunLoopSource!");
      abandon(name);
    }
  }
  // A client that dies without stopping us (killed, crashed, or a program
  // that never says goodbye) must not leave pv5 and its names behind.
  if (pid > 0) plat_watch_client(pid);
  // The stamp says the endpoint bound above is ours (protocol.h).
  if (shmsize >= PV5_READY_SIZE) {
    pv5ready stamp;
    memcpy(stamp.magic, PV5_READY_MAGIC, sizeof stamp.magic);
    stamp.pid = (int32_t)getpid();
    memcpy(shmbuf, &stamp, sizeof stamp);
  }
  sem_post(sem);

  plat_run_app_loop();

  sem_close(sem);
  sem_unlink(name);
  shm_unlink(name);
  plat_close();
  plat_diag_end();
  exit(0);
}
