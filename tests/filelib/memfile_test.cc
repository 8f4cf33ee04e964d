// Shared-memory files: created, written, read back through another open,
// sized, and removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/capture.h"
#include "filelib.h"

namespace {

// Each test gets its own object-name prefix, so runs in different processes don't share
// shared-memory objects.
class MemFile : public ::testing::Test {
 protected:
  std::string pfx;
  void SetUp() override {
    // For process 4321 the prefix is "/pmt4321.", and the object for "img" is "/pmt4321.img".
    pfx = "/pmt" + std::to_string(getpid()) + ".";
    int n = int(pfx.size());
    zmempfx(pfx.data(), n);
    rstmsg();
  }
  void TearDown() override {
    // Unlinks both names any test may create, even after a failed assertion. Clearing the prefix
    // keeps it from reaching the next test.
    for (const char *name : {"img", "other"}) shm_unlink((pfx + name).c_str());
    zmempfx("", 0);
  }
  // Returns -1 when no object by that name exists, which the tests use to prove removal.
  off_t objsize(const char *name) {
    struct stat st;
    int fd = shm_open((pfx + name).c_str(), O_RDONLY, 0);
    if (fd < 0) return -1;
    fstat(fd, &st);
    close(fd);
    return st.st_size;
  }
};

TEST_F(MemFile, CreatedWrittenReadBackAndRemoved) {
  int u = 0, err, size = 100;
  // A size of 100 gives a 400-byte object, four bytes a word. The blanks after "img" are ignored.
  znfile(u, "|img  ", 6, "DATA", 4, size, err);
  ASSERT_EQ(err, 0);
  ASSERT_LT(u, 0);
  EXPECT_EQ(objsize("img"), 400);
  int32_t words[3] = {11, 22, 33}, three = 3, at5 = 5;
  zwabs(u, words, three, at5, err);
  EXPECT_EQ(err, 0);
  int cerr;
  zclose(u, "|img", 4, cerr);
  EXPECT_EQ(cerr, 0);

  // The object outlives its descriptor; a read-only open sees the words.
  int r = 0, len = 100;
  zopen(r, "|img", 4, "RODATA", 6, len, err);
  ASSERT_EQ(err, 0);
  int32_t back[3] = {};
  // Reads back the three words written at position 5, through a second read-only open.
  zrabs(r, back, three, at5, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(back[2], 33);
  zwabs(r, words, three, at5, err);  // read-only
  // A write through the read-only open must fail with code 115.
  EXPECT_EQ(err, 115);
  zclose(r, "|img", 4, cerr);

  // A size of 0 leaves the length as it was.
  int zero = 0;
  zopenm(u, "img", 3, zero, zero, err);
  ASSERT_EQ(err, 0);
  zclosem(u);
  EXPECT_EQ(objsize("img"), 400);

  ASSERT_EQ(shm_unlink((pfx + "img").c_str()), 0);
  EXPECT_EQ(objsize("img"), -1);
}

TEST_F(MemFile, MissingObjectFailsWithTheCreateLine) {
  OutputCapture captured(2);
  int u = 0, err, len = 100;
  zopen(u, "|other", 6, "DATA", 4, len, err);
  int bad = -1, mode = 2;
  // A size of -1 cannot be set, so the call fails. The comment says it then closes and removes the
  // object.
  zopenm(u, "img", 3, mode, bad, err);  // cannot be sized: closed and removed
  int err2 = err;
  std::string out = captured.finish();
  ASSERT_FALSE(out.empty());
  // The first message line starts with the create failure's number 101 and the name as given.
  EXPECT_EQ(std::string(kmmsg.message_lines[0], 19), "Number  101 |other ");
  EXPECT_EQ(out,
            "**Unable to create shared memory file other: No such file or directory\n"
            "**Unable to size shared memory file img to -1: Invalid argument\n");
  EXPECT_EQ(err2, 2);
  EXPECT_EQ(objsize("img"), -1);
}

TEST_F(MemFile, PrefixAndDeblank) {
  EXPECT_STREQ(deblank("  pre  ", 7), "  pre");
  EXPECT_STREQ(deblank("   ", 3), " ");
  EXPECT_STREQ(deblank("abc", 0), "");
  std::string longname(1100, 'n');
  // deblank returns at most 1024 characters, even for a longer name.
  EXPECT_EQ(strlen(deblank(longname.data(), 1100)), 1024u);

  // With prefix "/px..." and name "|img  " the object is prefix + "img".
  int u = 0, err, size = 1;
  // znfile reads only four characters of the type, so "DATAFILE" is taken as "DATA". A size of 1
  // gives 4 bytes.
  znfile(u, "|img  ", 6, "DATAFILE", 8, size, err);
  ASSERT_EQ(err, 0);
  zclosem(u);
  EXPECT_EQ(objsize("img"), 4);
}

}  // namespace
