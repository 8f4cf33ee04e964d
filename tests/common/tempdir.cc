/*
 * Makes and removes scratch folders and files under /tmp, and reads and writes whole files. A
 * TempDir is removed depth-first by nftw, entries before their folder, and FTW_PHYS keeps symbolic
 * links from being followed. A failure to make or remove something is reported through
 * ADD_FAILURE, which does not stop the test.
 */
#include "common/tempdir.h"

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

int remove_entry(const char *path, const struct stat *, int, FTW *) { return remove(path); }

}  // namespace

TempDir::TempDir() {
  char tmpl[] = "/tmp/pv5-XXXXXX";
  // On failure path stays empty, and the destructor then removes nothing.
  if (mkdtemp(tmpl))
    path = tmpl;
  else
    ADD_FAILURE() << "cannot make a temporary folder: " << strerror(errno);
}

TempDir::~TempDir() {
  if (path.empty()) return;
  if (nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS) != 0)
    ADD_FAILURE() << "cannot remove " << path << ": " << strerror(errno);
}

TempFile::TempFile(const std::string &data) {
  char tmpl[] = "/tmp/pv5-file-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a temporary file: " << strerror(errno);
    return;
  }
  // Only the name is kept; write_file opens it again by path.
  close(fd);
  path = tmpl;
  if (!write_file(path, data)) ADD_FAILURE() << "cannot write " << path;
}

TempFile::~TempFile() {
  if (!path.empty()) unlink(path.c_str());
}

std::string read_file(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  fclose(f);
  return s;
}

bool write_file(const std::string &path, const std::string &data) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose runs even when fwrite fell short, and a failing fclose also gives false.
  return fclose(f) == 0 && ok;
}

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }
