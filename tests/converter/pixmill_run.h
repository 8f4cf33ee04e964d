// pixmill run as a process on files in a scratch folder: the tests of the
// program share this.  run() forks and execs the pixmill of this build
// (PIXMILL_BIN) and captures its standard output and exit status; pngraw()
// decodes a PNG without an image library.
#ifndef PIXMILL_TEST_RUN_H
#define PIXMILL_TEST_RUN_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/capture.h"
#include "common/nobody.h"
#include "common/tempdir.h"

typedef std::vector<unsigned char> bytes;

struct result {
  int status;  // exit status, or -1 when it did not exit normally
  std::string out;
};

const int kNoPlainUser = 77;

// Runs pixmill with args; address_space (bytes) limits its memory when set,
// file_size the size of the files it writes (SIGXFSZ ignored, so a write
// beyond it fails instead of killing the process).  plain runs it without
// root's power over file permissions: as root, it drops to the user nobody
// first (exit status kNoPlainUser when it cannot).
inline result run(const std::vector<std::string> &args, rlim_t address_space = 0,
                  bool plain = false, rlim_t file_size = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (address_space) {
      struct rlimit rl = {address_space, address_space};
      setrlimit(RLIMIT_AS, &rl);
    }
    if (file_size) {
      struct rlimit rl = {file_size, file_size};
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (plain && !drop_root_to_nobody()) _exit(kNoPlainUser);
    std::vector<char *> argv{const_cast<char *>(PIXMILL_BIN)};
    for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(PIXMILL_BIN, argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  int status = drain_child(fds[0], pid, &out);
  return {status, out};
}

inline bytes be(const std::vector<float> &samples) {
  bytes b;
  for (float f : samples) {
    uint32_t u;
    memcpy(&u, &f, 4);
    for (int s = 24; s >= 0; s -= 8) b.push_back((u >> s) & 255);
  }
  return b;
}

class Pixmill : public ::testing::Test {
 protected:
  TempDir tmp;
  const std::string dir = tmp.path;
  std::string path(const std::string &name) { return dir + "/" + name; }
  void put(const std::string &p, const bytes &b, mode_t mode = 0644) {
    int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, b.data(), b.size()), ssize_t(b.size()));
    close(fd);
    chmod(p.c_str(), mode);
  }
  bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }
  // The names in the folder, sorted: a stray temporary shows here.
  std::vector<std::string> names() {
    std::vector<std::string> all;
    DIR *d = opendir(dir.c_str());
    if (!d) return all;
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) all.push_back(e->d_name);
    closedir(d);
    std::sort(all.begin(), all.end());
    return all;
  }
  bytes get(const std::string &p) {
    bytes b;
    int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0) return b;
    unsigned char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) b.insert(b.end(), buf, buf + n);
    close(fd);
    return b;
  }
};

// The PNG at path decoded with zlib alone (pngraw.py): "WIDTH LENGTH\n" and
// the pixel bytes, or for an indexed PNG "WIDTH LENGTH ENTRIES\n", the
// palette's bytes and the indices.  false when it does not decode.
inline bool pngraw(const std::string &path, std::string &decoded) {
  decoded.clear();
  FILE *f = popen(("/usr/bin/python3 " PNGRAW " " + path).c_str(), "r");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) decoded.append(buf, n);
  return pclose(f) == 0;
}

#endif
