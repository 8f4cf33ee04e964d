// A scratch folder for a test, and whole-file reads and writes in it.
#ifndef PV5_TEST_TEMPDIR_H
#define PV5_TEST_TEMPDIR_H

#include <string>

// Made under /tmp when constructed (a failure to make it fails the test),
// removed with everything in it when destroyed.  The path is always 15
// characters long ("/tmp/pv5-" and six more): the converter's tests build
// names of an exact length in it.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  // path/name
  std::string file(const std::string &name) const { return path + "/" + name; }
};

// A file of its own under /tmp holding data, removed when destroyed; for
// a test that needs one file and no folder.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &data = "");
  ~TempFile();
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::string &path);
bool write_file(const std::string &path, const std::string &data);
bool file_exists(const std::string &path);

#endif
