// pv5ctl: starts a pv5 server through the client library, drives it from a
// small text script (a file, or standard input), one command a line, and
// prints one reply line per command on standard output.  At the end of the
// script it stops the server with SIGTERM, or with --persist leaves it to the
// user (the plot stays on screen until its windows are closed).  Errors are
// single "pv5ctl:" lines on standard error and exit status 1.
#include <errno.h>
#include <getopt.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ctl_axes.h"
#include "ctl_script.h"
#include "pv5client.h"
#include "wxh.h"

namespace {

// pv5ctl's options, written once: getopt_long's table and the usage text
// both come from here.  help holds the usage lines after the option's own
// column ("\n" between lines; %d is the default buffer size).
enum {
  kOptServer = 1000,
  kOptHeadless,
  kOptSnapshotDir,
  kOptDisplaySize,
  kOptInput,
  kOptSize,
  kOptName,
  kOptTimeout,
  kOptKeep,
  kOptSaveDir,
  kOptPersist,
  kOptHelp = 'h',
  kOptVersion = 2000,
};

struct ctl_option {
  const char *name;   // the long option, without "--"
  int has_arg;        // no_argument or required_argument
  int key;            // what getopt_long answers for it
  const char *shown;  // the usage's first column; null: shown with the one before
  const char *help;
};

const ctl_option kOptions[] = {
    {"server", required_argument, kOptServer, "--server PATH",
     "pv5 to run (default: $PV5_SERVER, else pv5 beside\n"
     "pv5ctl, else the installed pv5, else pv5 in PATH)"},
    {"headless", no_argument, kOptHeadless, "--headless", "no display: windows in memory only"},
    {"snapshot-dir", required_argument, kOptSnapshotDir, "--snapshot-dir DIR",
     "write DIR/window<k>.png on every flush"},
    {"display-size", required_argument, kOptDisplaySize, "--display-size WxH",
     "headless display size"},
    {"input", required_argument, kOptInput, "--input PATH", "headless scripted user actions"},
    {"size", required_argument, kOptSize, "--size BYTES", "transmit buffer size (default %d)"},
    {"name", required_argument, kOptName, "--name /N",
     "name of the semaphore, buffer and endpoint"},
    {"timeout", required_argument, kOptTimeout, "--timeout SECONDS",
     "reply timeout, also for the cursor commands cc and ct\n"
     "(without it they wait for the user as long as it takes)"},
    {"keep", required_argument, kOptKeep, "--keep MIB",
     "memory for the windows' pictures (pv5 --keep)"},
    {"save-dir", required_argument, kOptSaveDir, "--save-dir DIR",
     "where Ctrl+S saves windows (pv5 --save-dir)"},
    {"persist", no_argument, kOptPersist, "--persist",
     "at the end of the script leave pv5 running: its windows\n"
     "stay on screen until the user closes them (headless, or\n"
     "with no window shown, pv5 simply stops)"},
    {"help", no_argument, kOptHelp, "--help, --version", "this text; the version"},
    {"version", no_argument, kOptVersion, nullptr, nullptr},
};
const int kColumn = 23;  // where the help begins on each line

void usage(FILE *f) {
  fputs(
      "usage: pv5ctl [options] [SCRIPT | -]\n"
      "runs a pv5 server and drives it from SCRIPT (standard input when none or -)\n",
      f);
  for (const ctl_option &o : kOptions) {
    if (!o.shown) continue;
    std::string help;
    char buf[64];
    for (const char *p = o.help; *p; p++) {
      if (p[0] == '%' && p[1] == 'd') {
        snprintf(buf, sizeof buf, "%d", PV5C_DEFAULT_SIZE);
        help += buf;
        p++;
      } else {
        help += *p;
        if (*p == '\n') help.append(kColumn, ' ');
      }
    }
    fprintf(f, "  %-*s%s\n", kColumn - 2, o.shown, help.c_str());
  }
  fputs(kCtlScriptHelp, f);
  fputs(kCtlAxesHelp, f);
}

// pv5 beside this program (installed together, or the build tree's sibling
// folder); empty to leave the choice to the library ($PV5_SERVER, the
// installed pv5, PATH).  PV5_SERVER wins over the neighbour.
std::string default_server() {
  const char *env = getenv("PV5_SERVER");
  if (env && *env) return "";
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    std::string dir(self);
    dir.erase(dir.rfind('/') + 1);
    for (const char *rel : {"pv5", "../pv5/pv5"}) {
      std::string p = dir + rel;
      if (access(p.c_str(), X_OK) == 0) return p;
    }
  }
  return "";
}

[[noreturn]] void die(const char *fmt, const char *a) {
  fprintf(stderr, "pv5ctl: ");
  fprintf(stderr, fmt, a);
  fputc('\n', stderr);
  exit(1);
}

}  // namespace

namespace {

// The command line, read.
struct ctl_args {
  pv5c_options o;
  std::string server;
  const char *script = nullptr;  // null or "-": standard input
  bool persist = false;
  std::vector<const char *> passed;  // options pv5 takes itself, null-terminated
};

// Reads the command line into *a: options anywhere among the arguments
// (getopt_long, "--" ends them), then at most one script.  Answers 0 to
// go on, 1 when --help or --version has answered (exit 0), -1 on an
// unknown option (exit 1); other mistakes end the program through die().
int parse_args(int argc, char **argv, ctl_args *a) {
  pv5c_options &o = a->o;
  pv5c_options_init(&o);
  const size_t n = sizeof kOptions / sizeof kOptions[0];
  option longopts[n + 1];
  for (size_t i = 0; i < n; i++)
    longopts[i] = {kOptions[i].name, kOptions[i].has_arg, nullptr, kOptions[i].key};
  longopts[n] = {nullptr, 0, nullptr, 0};
  opterr = 0;  // the mistakes are worded here
  for (;;) {
    int key = getopt_long(argc, argv, ":h", longopts, nullptr);
    if (key == -1) break;
    const char *v = optarg;
    switch (key) {
      case kOptHelp:
        usage(stdout);
        return 1;
      case kOptVersion:
        printf("pv5ctl %s\n", PV5_VERSION);
        return 1;
      case kOptServer:
        a->server = v;
        break;
      case kOptHeadless:
        o.headless = 1;
        break;
      case kOptSnapshotDir:
        o.snapshot_dir = v;
        break;
      case kOptDisplaySize:
        if (!pv5_parse_wxh(v, &o.display_w, &o.display_h)) die("bad display size '%s' (WxH)", v);
        break;
      case kOptInput:
        o.input = v;
        break;
      case kOptSize: {
        char *end;
        o.size = strtol(v, &end, 10);
        if (*end || o.size < 1) die("bad size '%s'", v);
        break;
      }
      case kOptName:
        o.name = v;
        break;
      case kOptTimeout: {
        char *end;
        double sec = strtod(v, &end);
        if (*end || !(sec > 0 && sec < 1e6)) die("bad timeout '%s'", v);
        o.reply_timeout_ms = int(sec * 1000);
        if (o.reply_timeout_ms < 1) o.reply_timeout_ms = 1;
        ctl_set_cursor_timeout(o.reply_timeout_ms);
        break;
      }
      case kOptPersist:
        a->persist = true;
        // Ctrl-C meant for the script must not take the windows with it.
        o.own_process_group = 1;
        break;
      case kOptKeep:
      case kOptSaveDir:
        // Passed to pv5 as they are; pv5 checks them.
        a->passed.push_back(key == kOptKeep ? "--keep" : "--save-dir");
        a->passed.push_back(v);
        break;
      case ':':
        die("%s needs a value", argv[optind - 1]);
      default:
        fprintf(stderr, "pv5ctl: unknown option '%s' (pv5ctl --help lists the options)\n",
                argv[optind - 1]);
        return -1;
    }
  }
  if (optind < argc) a->script = argv[optind];
  if (optind + 1 < argc) die("more than one script: '%s'", argv[optind + 1]);
  a->passed.push_back(nullptr);
  o.extra_args = a->passed.data();
  if (a->server.empty()) a->server = default_server();
  o.server = a->server.empty() ? nullptr : a->server.c_str();
  return 0;
}

// Runs the script's lines from in until one fails; 0, or 1 after saying
// which line failed and why.
int run_script(pv5c *h, FILE *in) {
  int status = 0;
  char *line = nullptr;
  size_t cap = 0;
  char err[600];
  for (int n = 1; getline(&line, &cap, in) >= 0; n++) {
    if (ctl_run_line(h, line, stdout, err, sizeof err) != 0) {
      fflush(stdout);
      fprintf(stderr, "pv5ctl: line %d: %s\n", n, err);
      status = 1;
      break;
    }
  }
  free(line);
  fflush(stdout);
  return status;
}

// After the script: pv5 detached (--persist, script run through) or
// stopped.  The program's exit status.
int finish(pv5c *h, bool persist, int status) {
  if (persist && status == 0) {
    // Detached, pv5 sees its client end when we exit, and from then on
    // lives as long as a window of it is on screen.
    if (pv5c_detach(h) != PV5C_OK) {
      fprintf(stderr, "pv5ctl: pv5 has already ended\n");
      return 1;
    }
    return 0;
  }
  pv5c_stopinfo info;
  if (pv5c_stop(h, &info) != PV5C_OK && status == 0) {
    fprintf(stderr, "pv5ctl: %s\n", pv5c_error(h));
    status = 1;
  }
  pv5c_close(h);
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  ctl_args a;
  int parsed = parse_args(argc, argv, &a);
  if (parsed != 0) return parsed > 0 ? 0 : 1;
  // Snapshots are what a headless run is for: make their folder if need be.
  if (a.o.snapshot_dir && mkdir(a.o.snapshot_dir, 0777) != 0 && errno != EEXIST) {
    fprintf(stderr, "pv5ctl: cannot make the snapshot folder %s: %s\n", a.o.snapshot_dir,
            strerror(errno));
    return 1;
  }

  FILE *in = stdin;
  if (a.script && strcmp(a.script, "-") != 0) {
    in = fopen(a.script, "r");
    if (!in) {
      fprintf(stderr, "pv5ctl: cannot open %s: %s\n", a.script, strerror(errno));
      return 1;
    }
  }

  pv5c *h = pv5c_open();
  if (!h) die("%s", "out of memory");
  if (pv5c_start(h, &a.o) != PV5C_OK) {
    fprintf(stderr, "pv5ctl: %s\n", pv5c_error(h));
    pv5c_close(h);
    return 1;
  }
  int status = run_script(h, in);
  if (in != stdin) fclose(in);
  return finish(h, a.persist, status);
}
