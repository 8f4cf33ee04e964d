// The grey-image writer: the byte-unit twin of zwabs.
#include "converter.h"
#include "filelib.h"

void writeabs(const int &unit, const void *array, const int &count, const int &offset, int &err) {
  err = 0;
  int fd = -unit;
  int64_t nbytes = count, pos = offset;
  if (!zxfer(fd, const_cast<void *>(array), nbytes, pos, /*write*/ true, /*seek*/ true)) {
    err = zewrite;
    zrwerr(err);
  }
}
