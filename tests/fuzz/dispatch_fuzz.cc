// Fuzz target for the dispatcher: arbitrary bytes become a run of records,
// each executed by the real dispatch() in a transmit buffer of exactly its
// own size (so the sanitizers see any byte touched past it), against the
// headless platform.  The records of one input run in sequence on one
// server, so state carries over (windows, line state, colour table, a raster
// in progress); every input starts from the start-up state.
//
// Input: records one after another, each a 2-byte little-endian length L
// (taken modulo 4161, the largest record plus a little) and then L bytes; a
// short last record takes what is left.  After every record the harness
// checks what must always hold: the reply is 0, -1 or 1, and no window's
// drawing context has fallen into an error state (which would lose every
// later drawing); anything else aborts, which the fuzzer reports.
//
// Records that would only make the machine allocate gigabytes or spend
// seconds (windows near the 16384-pixel limit, pages as large, raster images over 64
// pixels a side, grids over 64 Ki samples) are skipped: they run the
// same code as smaller ones, and the fuzzer would report the memory or the
// time, not a fault.
//
// "sv" and "sp" write files: the harness runs each one in a folder of its
// own (in /dev/shm, memory, where there is one), turns every '/' of its path
// into '_' (so a save can only name a file in that folder), keeps scales to
// 1 and 2 and pages to a million pixels, and empties the folder after each
// input.
//
// Saving and replaying a whole picture cost far more than the records that
// made it, and run the same code input after input; so the fuzzer runs them
// for one input in kFullEvery (chosen by the input's bytes, so an input
// always runs the same way): the others skip "sv" and "sp" records and keep no
// pictures (a budget of 0 bytes: a window forgets its list at once and is
// never replayed).  The replay test runs every input in full.
//
// The harness counts the records it ran and prints the count when the
// process ends, so a campaign can be measured in records.
//
// Built two ways: with libFuzzer (PV5_FUZZ, clang) as the fuzzer itself, and
// with a main() of its own (the replay test) that runs every file named on
// its command line, or every file in the directories named, once.
#include <dirent.h>
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "figure/figure.h"
#include "pv5.h"
#include "server.h"
#include "sizerule.h"

namespace {

constexpr size_t kMaxRecord = 4161;
constexpr int kDisplayW = 200, kDisplayH = 160;
constexpr double kMaxWindowPixels = 1 << 20;
constexpr double kDpi = 96;  // the axes' dots per inch, which "sp" pages use
// A raster's samples are stored, resampled and its bitmap rebuilt pixel by
// pixel whenever it is drawn, and under the sanitizers and coverage that is
// most of the fuzzer's time; the code is the same for 64 Ki samples and 64
// pixels a side as for a million and 16384.
constexpr float kMaxImageSide = 64;
constexpr int64_t kMaxSamples = 1 << 16;
#ifdef PV5_FUZZ_REPLAY
constexpr uint32_t kFullEvery = 1;
#else
constexpr uint32_t kFullEvery = 8;
#endif

uint64_t records_run = 0;
int report_fd = -1;  // the process's standard error before it went to /dev/null

void report_records() {
  if (report_fd < 0) return;
  char line[96];
  int n = snprintf(line, sizeof line, "dispatch_fuzz: %llu records run\n",
                   (unsigned long long)records_run);
  if (write(report_fd, line, size_t(n)) < 0) return;
}

// Whether an input saves and replays: one in kFullEvery, by its bytes.
bool full_input(const uint8_t *data, size_t size) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 16777619u;
  return h % kFullEvery == 0;
}

float f32(const unsigned char *p) {
  float v;
  memcpy(&v, p, 4);
  return v;
}

int32_t s32(const unsigned char *p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

// True for a record that would allocate beyond what the harness allows.
bool too_big(const unsigned char *r, size_t n) {
  if (n >= sizeof(pv5cr) && memcmp(r, "cr", 2) == 0) {
    // The server's own rule for the content's pixels (a NaN edge is 0).
    int w, h;
    pv5_cr_content(window_display_width(), f32(r + 8), f32(r + 12), f32(r + 16), f32(r + 20), &w,
                   &h);
    return w > 0 && h > 0 && double(w) * h > kMaxWindowPixels;
  }
  if (n >= offsetof(pv5sv, path) && memcmp(r, "sv", 2) == 0)
    return s32(r + offsetof(pv5sv, scale)) > 2;
  if (n >= offsetof(pv5sp, path) && memcmp(r, "sp", 2) == 0) {
    // A page in inches: a PNG of it is inches x dpi x scale pixels a side.
    double scale = s32(r + offsetof(pv5sp, scale)), side[2];
    memcpy(side, r + offsetof(pv5sp, size), sizeof side);
    double px = side[0] * side[1] * (scale * kDpi) * (scale * kDpi);
    return scale > 2 || px > kMaxWindowPixels;
  }
  if (n >= offsetof(pv5rh, data) && memcmp(r, "rh", 2) == 0) {
    int64_t iw = s32(r + offsetof(pv5rh, iw)), ih = s32(r + offsetof(pv5rh, ih));
    if (iw > 0 && ih > 0 && iw * ih > kMaxSamples) return true;
    float sx, sy;
    window_plot_scale(&sx, &sy);
    float bw =
        nearbyintf((f32(r + offsetof(pv5rh, pxmx)) - f32(r + offsetof(pv5rh, pxmn))) * sx + 1.0f);
    float bh =
        nearbyintf((f32(r + offsetof(pv5rh, pymx)) - f32(r + offsetof(pv5rh, pymn))) * sy + 1.0f);
    return bw > kMaxImageSide || bh > kMaxImageSide;
  }
  return false;
}

// The folder saves go to, and the working directory to come back to (the
// fuzzer reads and writes its corpus by relative paths).
char save_dir[] = "/dev/shm/pv5fuzz.XXXXXX";
int home_fd = -1;

// Where a saving record's path starts in it, or 0 for a record that saves
// nothing: "sv", and "sp" (a page in inches).
size_t save_path(const unsigned char *r, size_t n) {
  if (n >= offsetof(pv5sv, path) && memcmp(r, "sv", 2) == 0) return offsetof(pv5sv, path);
  if (n >= offsetof(pv5sp, path) && memcmp(r, "sp", 2) == 0) return offsetof(pv5sp, path);
  return 0;
}

bool is_save(const unsigned char *r, size_t n) { return save_path(r, n) != 0; }

// Keeps a saving record's files inside save_dir: its path names a file
// there.
void confine(unsigned char *r, size_t n) {
  for (size_t i = save_path(r, n); i && i < n; i++)
    if (r[i] == '/') r[i] = '_';
}

// Removes what the saves of one input left.
void empty_folder() {
  DIR *d = opendir(save_dir);
  while (dirent *e = d ? readdir(d) : nullptr)
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
      unlinkat(dirfd(d), e->d_name, 0);
  if (d) closedir(d);
}

void remove_folder() {
  empty_folder();
  rmdir(save_dir);
}

// The start-up state, through the server's own start-up path: every
// module reset, the hidden window 0 built.
void reset() { logic_init(); }

// The platform and the saves' folder, once, and the start-up state for the
// first input.
void open_once() {
  static bool opened = false;
  if (!opened) {
    home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (access("/dev/shm", W_OK) != 0) memcpy(save_dir, "/tmp/pv5fuzz.XXXXXX", 20);
    if (home_fd < 0 || !mkdtemp(save_dir)) {
      fprintf(stderr, "dispatch_fuzz: no folder of its own for saves\n");
      abort();
    }
    atexit(remove_folder);
    plat_options o{};
    o.backend = PLAT_HEADLESS;
    o.display_w = kDisplayW;
    o.display_h = kDisplayH;
    char err[256];
    if (plat_open(&o, err, sizeof err) != 0) {
      fprintf(stderr, "dispatch_fuzz: %s\n", err);
      abort();
    }
    opened = true;
    reset();
  }
}

// Says what failed on the process's own standard error, unbuffered, so the
// line is in the log before abort() ends the process.
template <typename... Args>
void say(const char *format, Args... args) {
  dprintf(report_fd >= 0 ? report_fd : 1, format, args...);
}

void check(int32_t reply) {
  if (reply != 0 && reply != -1 && reply != 1) {
    say("dispatch_fuzz: reply %d\n", reply);
    abort();
  }
  for (int k = 0; k < PV5_NWIN; k++) {
    cairo_t *gc = window_context(k);
    if (gc && cairo_status(gc) != CAIRO_STATUS_SUCCESS) {
      say("dispatch_fuzz: window %d context: %s\n", k, cairo_status_to_string(cairo_status(gc)));
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  open_once();
  const bool full = full_input(data, size);
  fig_configure(full ? kFigKeepDefaultMiB << 20 : 0, fig_save_dir());
  size_t at = 0;
  while (at < size) {
    size_t len = data[at];
    if (at + 1 < size) len |= size_t(data[at + 1]) << 8;
    at += 2;
    len %= kMaxRecord;
    if (at > size) at = size;
    if (len > size - at) len = size - at;
    if (!too_big(data + at, len) && (full || !is_save(data + at, len))) {
      // Exactly len bytes, so a read or write past the record is caught.
      unsigned char *buf = static_cast<unsigned char *>(malloc(len ? len : 1));
      if (len) memcpy(buf, data + at, len);
      confine(buf, len);
      bool save = is_save(buf, len);
      if (save && chdir(save_dir) != 0) abort();
      check(dispatch(buf, len));
      records_run++;
      if (save && fchdir(home_fd) != 0) abort();
      free(buf);
    }
    at += len;
  }
  empty_folder();
  // The state goes back to the start-up state at the end of an input rather
  // than at the start of the next: what the input made is freed within it,
  // so an input that leaks nothing frees as many blocks as it allocates, and
  // libFuzzer skips its costly leak check (it runs one only for a new input
  // that allocated more than it freed).
  reset();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Refused records say why on stderr, thousands of lines a second; the
  // fuzzer's and the sanitizers' reports do not go through this stream.
  FILE *null = fopen("/dev/null", "w");
  if (null) stderr = null;
  report_fd = dup(2);
  atexit(report_records);
  return 0;
}

#ifdef PV5_FUZZ_REPLAY
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// Replays every file given, and every file in every directory given.
int main(int argc, char **argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      fprintf(stdout, "dispatch_replay: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
      files.push_back(argv[i]);
      continue;
    }
    DIR *d = opendir(argv[i]);
    while (dirent *e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.' && strcmp(e->d_name, "README") != 0)
        files.push_back(std::string(argv[i]) + "/" + e->d_name);
    if (d) closedir(d);
  }
  LLVMFuzzerInitialize(&argc, &argv);
  for (const std::string &f : files) {
    FILE *in = fopen(f.c_str(), "rb");
    if (!in) {
      fprintf(stdout, "dispatch_replay: cannot read %s\n", f.c_str());
      return 1;
    }
    std::vector<uint8_t> bytes;
    int c;
    while ((c = fgetc(in)) != EOF) bytes.push_back(uint8_t(c));
    fclose(in);
    fprintf(stdout, "%s (%zu bytes)\n", f.c_str(), bytes.size());
    fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  fprintf(stdout, "dispatch_replay: %zu inputs, %llu records, no finding\n", files.size(),
          (unsigned long long)records_run);
  report_fd = -1;
  return 0;
}
#endif
