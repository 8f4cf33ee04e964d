// pv5_bench: what a command costs, against the floor the protocol allows,
// all measured in one run.
//
//   round trips   "gd" commands per second to a headless pv5 from a bare
//                 client (write the record, send the datagram, wait on the
//                 semaphore), against a bare semaphore + datagram ping-pong
//                 between two processes (the same two kernel objects, the
//                 same client loop, nothing else), in alternating blocks of
//                 2000 round trips, 15 of each.  The figure is the ratio of
//                 the BEST BLOCKS, floor / pv5: on a shared machine other
//                 work only ever slows a block, so each side's best block is
//                 its own speed (the median of the paired ratios is printed
//                 beside it).  Then "gd", "ru" and "fl" through the client
//                 library;
//   drawing       line segments per second for "dr" records of 1000-point
//                 polylines, against cairo stroking the same polylines into
//                 a surface of the same size in this process.
//
// usage: pv5_bench [PV5_PATH]
#include <cairo.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench_util.h"
#include "endpoint.h"

namespace {

// The client side shared by the floor and pv5: n round trips of one
// datagram with id 30 and one wait on the semaphore.  rec, when not null, is
// written into buf before each send, as a client writes its record.
double round_trips_per_s(int sock, sem_t *sem, int n, void *buf, const void *rec, size_t reclen) {
  int32_t id = 30;
  auto one = [&] {
    if (rec) memcpy(buf, rec, reclen);
    if (send(sock, &id, sizeof id, 0) != ssize_t(sizeof id)) bench_die("send", nullptr);
    while (sem_wait(sem) != 0) {
    }
  };
  for (int i = 0; i < n / 10; i++) one();  // warm up
  double t0 = bench_now();
  for (int i = 0; i < n; i++) one();
  return n / (bench_now() - t0);
}

// The floor: a child that posts the semaphore for every datagram it gets.
double pingpong_per_s(int n) {
  char name[64];
  snprintf(name, sizeof name, "/pv5bench-%d", int(getpid()));
  sem_t *sem = sem_open(name, O_CREAT | O_EXCL, 0600, 0);
  if (sem == SEM_FAILED) bench_die("sem_open", nullptr);
  sem_unlink(name);
  sockaddr_un a;
  memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  int len = snprintf(a.sun_path + 1, sizeof a.sun_path - 1, "pv5bench.%d", int(getpid()));
  socklen_t alen = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + len);
  int srv = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (srv < 0 || bind(srv, reinterpret_cast<sockaddr *>(&a), alen) != 0) bench_die("bind", nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int32_t id;
    while (recv(srv, &id, sizeof id, 0) == ssize_t(sizeof id) && id == 30) sem_post(sem);
    _exit(0);
  }
  close(srv);
  int cli = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (connect(cli, reinterpret_cast<sockaddr *>(&a), alen) != 0) bench_die("connect", nullptr);
  double rate = round_trips_per_s(cli, sem, n, nullptr, nullptr, 0);
  int32_t id = 0;
  send(cli, &id, sizeof id, 0);
  waitpid(pid, nullptr, 0);
  close(cli);
  sem_close(sem);
  return rate;
}

// The same client loop against pv5, with its own handles on pv5's
// semaphore and endpoint; the record is a "gd".
double bare_gd_per_s(pv5c *h, int n) {
  sem_t *sem = sem_open(pv5c_name(h), 0);
  if (sem == SEM_FAILED) bench_die("sem_open", nullptr);
  sockaddr_un a;
  socklen_t alen = pv5_endpoint_address(pv5c_name(h), &a);
  int cli = socket(AF_UNIX, SOCK_DGRAM, 0);
  if (connect(cli, reinterpret_cast<sockaddr *>(&a), alen) != 0) bench_die("connect", nullptr);
  pv5hdr gd{};
  memcpy(gd.op, "gd", 2);
  double rate = round_trips_per_s(cli, sem, n, pv5c_buffer(h), &gd, sizeof gd);
  int32_t reply;
  memcpy(&reply, pv5c_buffer(h), sizeof reply);
  if (reply != 0) bench_die("gd refused", nullptr);
  close(cli);
  sem_close(sem);
  return rate;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Through the client library: 'g' "gd", 'r' "ru", 'f' "fl".
double commands_per_s(pv5c *h, char op, int n) {
  int32_t r;
  float w, ratio;
  auto one = [&] {
    int rc = op == 'g'   ? pv5c_gd(h, &w, &ratio, &r)
             : op == 'r' ? pv5c_ru(h, nullptr, nullptr, nullptr, &r)
                         : pv5c_fl(h, &r);
    if (rc != PV5C_OK) bench_die("command", h);
  };
  for (int i = 0; i < n / 10; i++) one();
  double t0 = bench_now();
  for (int i = 0; i < n; i++) one();
  return n / (bench_now() - t0);
}

const int kNpts = 1000, kGroups = 10, kRecords = 60;
const float kDisplayW = 1280, kWinFrac = 0.75f;  // window 960 x 768

double dr_segments_per_s(pv5c *h, const std::vector<std::vector<float>> &pl) {
  std::vector<pv5c_line> lines;
  for (const auto &p : pl) lines.push_back({kNpts, 1, 1, 0, p.data(), p.data() + kNpts});
  int32_t r;
  if (pv5c_dr(h, kGroups, lines.data(), &r) != PV5C_OK || r != 0) bench_die("dr", h);  // warm up
  double t0 = bench_now();
  for (int i = 0; i < kRecords; i++)
    if (pv5c_dr(h, kGroups, lines.data() + (i % 5) * kGroups, &r) != PV5C_OK) bench_die("dr", h);
  return double(kRecords) * kGroups * (kNpts - 1) / (bench_now() - t0);
}

// The same strokes with cairo in this process: the drawing floor.
double cairo_segments_per_s(const std::vector<std::vector<float>> &pl) {
  cairo_t *cr = bench_cairo_window(int(kDisplayW * kWinFrac), int(kDisplayW * 0.6f), kDisplayW);
  cairo_set_line_width(cr, 1);
  for (int g = 0; g < kGroups; g++) bench_stroke_walk(cr, pl[size_t(g)], kNpts, kDisplayW);
  double t0 = bench_now();
  for (int i = 0; i < kRecords; i++)
    for (int g = 0; g < kGroups; g++)
      bench_stroke_walk(cr, pl[size_t((i % 5) * kGroups + g)], kNpts, kDisplayW);
  double rate = double(kRecords) * kGroups * (kNpts - 1) / (bench_now() - t0);
  bench_cairo_done(cr);
  return rate;
}

}  // namespace

int main(int argc, char **argv) {
  bench_allocator_as_pv5();
  pv5c *h = bench_start(argc > 1 ? argv[1] : PV5_BIN, 0, 0, 1 << 20);
  int32_t r;
  if (pv5c_cr(h, 1, 0.0f, 0.0f, kWinFrac, 0.6f, &r) != PV5C_OK || r != 0) bench_die("cr", h);

  const int kBlock = 2000, kBlocks = 15, n = 20000;
  std::vector<double> floors, pv5s, ratios;
  printf("round trips (%d a block, %d blocks of each side, alternating)\n", kBlock, kBlocks);
  for (int i = 0; i < kBlocks; i++) {
    floors.push_back(pingpong_per_s(kBlock));
    pv5s.push_back(bare_gd_per_s(h, kBlock));
    ratios.push_back(floors.back() / pv5s.back());
  }
  double floor = *std::max_element(floors.begin(), floors.end());
  double gd = *std::max_element(pv5s.begin(), pv5s.end());
  printf("  semaphore + datagram ping-pong  %9.0f /s   (best block)\n", floor);
  printf("  \"gd\" to pv5, same client loop  %9.0f /s   (best block)\n", gd);
  printf("  ratio floor/pv5                 %9.2f   (best blocks; median of paired %.2f)\n",
         floor / gd, median(ratios));
  double lgd = commands_per_s(h, 'g', n), ru = commands_per_s(h, 'r', n),
         fl = commands_per_s(h, 'f', n);
  printf("  \"gd\" through pv5client         %9.0f /s   floor/this %.2f\n", lgd, floor / lgd);
  printf("  \"ru\" through pv5client         %9.0f /s   floor/this %.2f\n", ru, floor / ru);
  printf("  \"fl\" through pv5client         %9.0f /s   floor/this %.2f\n", fl, floor / fl);

  auto pl = bench_walks(5 * kGroups, kNpts, 0.8f);
  double base = cairo_segments_per_s(pl);
  double dr = dr_segments_per_s(h, pl);
  printf("line segments (%d records of %d polylines of %d points, 960 x 768 window)\n", kRecords,
         kGroups, kNpts);
  printf("  cairo in this process           %9.0f /s\n", base);
  printf("  \"dr\" through pv5               %9.0f /s   %.2f of cairo alone\n", dr, dr / base);

  bench_stop(h);
  return 0;
}
