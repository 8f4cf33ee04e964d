// The output file, written so that a failure never costs the previous one.
//
// A regular file is written to a temporary beside it (same folder, so the
// rename cannot cross file systems) and renamed over it only after the last
// byte is written and the temporary closed; a failed write, a failed close
// or a failed rename removes the temporary and leaves the old file as it
// was.  A name reached through symbolic links is resolved first, so the file
// the links lead to is replaced and the links stay.  Outputs that are no
// regular files (a FIFO, a device, /dev/stdout) cannot be renamed over and
// are written directly, opened for writing only; so are shared-memory files.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter.h"
#include "filelib.h"
#include "textnum.h"

namespace {

// The name without trailing blanks, NUL-terminated; false when it does not
// fit.
bool trimmed(const char *name, int nlen, char *out, size_t room) {
  int n = nlen;
  while (n > 0 && name[n - 1] == ' ') n--;
  if (n <= 0 || size_t(n) >= room) return false;
  memcpy(out, name, size_t(n));
  out[n] = '\0';
  return true;
}

bool under(const char *path, const char *folder) {
  return strncmp(path, folder, strlen(folder)) == 0;
}

// Opens the named existing file for writing only, as a descriptor unit.
bool opendirect(pixout &o, const char *path) {
  int code = 0;
  zopenc(o.unit, path, int(strlen(path)), /*create*/ 2, /*readonly*/ 0, code);
  if (code != 0) o.cause = errno;
  return code == 0;
}

}  // namespace

void ofopen(pixout &o, const char *name, const int &nlen, int &err) {
  err = 0;
  o.direct = true;
  o.cause = 0;
  o.temp[0] = o.target[0] = '\0';
  if (nlen >= 1 && name[0] == '|') {
    znfile(o.unit, name, nlen, "DATA", 4, 100, err);
    if (err) o.cause = errno;
    return;
  }
  char path[PATH_MAX];
  err = zeopen;
  if (!trimmed(name, nlen, path, sizeof path)) {
    o.cause = ENAMETOOLONG;
    return;
  }
  struct stat st;
  mode_t mode;
  if (stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode) || under(path, "/dev/") || under(path, "/proc/")) {
      if (opendirect(o, path)) err = 0;
      return;
    }
    // A file the user may not write stays refused, as an open for writing
    // would refuse it.
    if (access(path, W_OK) != 0 || !realpath(path, o.target)) {
      o.cause = errno;
      return;
    }
    mode = st.st_mode & 07777;
  } else {
    // A link that leads nowhere is refused rather than replaced.
    struct stat lst;
    o.cause = errno;
    if (errno != ENOENT || lstat(path, &lst) == 0) return;
    strcpy(o.target, path);
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  const char *slash = strrchr(o.target, '/');
  size_t dirlen = slash ? size_t(slash - o.target) + 1 : 0;
  const char *base = o.target + dirlen;
  // ".NAME.XXXXXX" beside the target.
  if (dirlen + 1 + strlen(base) + 7 >= sizeof o.temp) {
    o.cause = ENAMETOOLONG;
    return;
  }
  memcpy(o.temp, o.target, dirlen);
  o.temp[dirlen] = '.';
  strcpy(o.temp + dirlen + 1, base);
  strcat(o.temp, ".XXXXXX");
  int fd = mkstemp(o.temp);
  if (fd < 0) {
    o.cause = errno;
    o.temp[0] = '\0';
    return;
  }
  bool made = fchmod(fd, mode) == 0;
  if (!made) o.cause = errno;
  close(fd);
  int code = 0;
  if (made) znfile(o.unit, o.temp, int(strlen(o.temp)), "DATA", 4, 100, code);
  if (!made || code != 0) {
    if (made) o.cause = errno;
    unlink(o.temp);
    o.temp[0] = '\0';
    return;
  }
  o.direct = false;
  err = 0;
}

void ofclose(pixout &o, const char *name, const int &nlen, const bool &ok, int &err) {
  int cerr = 0;
  if (o.direct) {
    zclose(o.unit, name, nlen, cerr);
    if (cerr) o.cause = errno;
    err = ok && cerr == 0 ? 0 : zewrite;
    return;
  }
  zclose(o.unit, o.temp, int(strlen(o.temp)), cerr);
  if (cerr) o.cause = errno;
  if (ok && cerr == 0 && rename(o.temp, o.target) == 0) {
    err = 0;
  } else {
    if (ok && cerr == 0) o.cause = errno;
    unlink(o.temp);
    err = zewrite;
  }
  o.temp[0] = '\0';
}

bool samefile(const int &iunit, const char *iname, const char *oname, const int &inlen,
              const int &onlen) {
  bool imem = inlen >= 1 && iname[0] == '|', omem = onlen >= 1 && oname[0] == '|';
  if (imem || omem)
    return imem && omem && indexb(iname, inlen) == indexb(oname, onlen) &&
           memcmp(iname, oname, size_t(indexb(iname, inlen))) == 0;
  char path[PATH_MAX];
  struct stat ist, ost;
  if (!trimmed(oname, onlen, path, sizeof path) || fstat(-iunit, &ist) != 0 ||
      stat(path, &ost) != 0)
    return false;
  return ist.st_dev == ost.st_dev && ist.st_ino == ost.st_ino;
}
