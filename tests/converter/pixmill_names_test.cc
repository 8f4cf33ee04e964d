// pixmill's refusals with their cause lines, and names of any length: every
// bad input gives its exact lines and exit 1 and creates nothing; names of
// 200 characters convert as short ones do.
#include <gtest/gtest.h>
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pixmill_run.h"

namespace {

// A reading-error line shows the name padded with blanks to 32 characters, while a longer name
// appears whole, as the 200-character test expects.
std::string padded(const std::string &name) {
  return name.size() < 32 ? name + std::string(32 - name.size(), ' ') : name;
}

// The shared tail of every "data look wrong" warning.
const std::string kLooks =
    "; is the byte order (--byte-order), header_length or sample type (float32) wrong?\n";

TEST_F(Pixmill, BadInputsGiveTheLineAndItsCause) {
  const std::string in = path("in"), out = path("out"), empty = path("empty"), sub = path("sub");
  // This file holds 16 bytes, as the third case's line states; four 2 x 2 samples with no header
  // need exactly that.
  put(in, be({0, 1, 2, 3}));
  // A zero-byte file: too short as input, and a plain file where "empty/out" needs a directory.
  put(empty, {});
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  const std::string reading = " Error reading file ";
  const std::string opening = " error - opening imagefile.\n";
  const std::string split =
      " note - the argument \"my in\" holds blanks and was split into words; names cannot hold "
      "blanks.\n";
  struct {
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {{path("none"), out, "2", "2", "g", "1", "n"},
       reading + padded(path("none")) + "(pixmill).\n " + path("none") +
           ": No such file or directory.\n"},
      {{empty, out, "2", "2", "g", "1", "n"},
       reading + padded(empty) + "(pixmill).\n " + empty +
           " holds 0 bytes; 2 x 2 samples after 0 header words need 16.\n"},
      {{in, out, "4", "1", "x", "1", "n", "1"},
       reading + padded(in) + "(pixmill).\n " + in +
           " holds 16 bytes; 4 x 1 samples after 1 header words need 20.\n"},
      {{sub, out, "2", "2", "g", "1", "n"},
       reading + padded(sub) + "(pixmill).\n " + sub + ": Is a directory.\n"},
      {{in, sub, "2", "2", "g", "1", "n"}, opening + " " + sub + ": Is a directory.\n"},
      {{in, path("no/out"), "2", "2", "g", "1", "n"},
       opening + " " + path("no/out") + ": No such file or directory.\n"},
      {{in, path("empty/out"), "2", "2", "g", "1", "n"},
       opening + " " + path("empty/out") + ": Not a directory.\n"},
      // A name holding a blank goes to pieces: the words after it move on.
      {{"my in", out, "2", "2", "g", "1", "n"},
       " input error - width must be a positive integer.\n" + split},
      {{"my in", out, "2", "2", "g", "1"},
       " input error - width must be a positive integer.\n" + split},
      {{" my in ", out, "2", "2", "g", "1", "n", "0"},
       " usage: pixmill file outfile width length                  imagetype power videotype "
       "[header_length]\n note - the argument \" my in \" holds blanks and was split into words; "
       "names cannot "
       "hold blanks.\n"},
      {{in, out, "2", "2", "q", "1", "n"},
       " input error - imagetype options are g - for grey images or x - for x window images.\n"
       " or p - for PNG images, grey or in the colour map of --cmap.\n"},
      // Options and ranges.
      {{in, out, "2", "2", "g", "1", "n", "--range", "5"},
       " input error - --range LO HI must be two numbers.\n"},
      {{"--range", "0", "1e39", in, out, "2", "2", "g", "1", "n"},
       " input error - --range LO HI must be two numbers.\n"},
      {{"--range", "a", "1", in, out, "2", "2", "g", "1", "n"},
       " input error - --range LO HI must be two numbers.\n"},
      {{"--range", "5", "1", in, out, "2", "2", "g", "1", "n"},
       " input error - --range LO must be below HI.\n"},
      {{"--range", "2", "2", in, out, "2", "2", "g", "1", "n"},
       " input error - --range LO must be below HI.\n"},
      {{"--range", "-1", "1", in, out, "2", "2", "g", "0.5", "n"},
       " input error - power must be a whole number when --range LO is negative.\n"},
      {{"--range", "0", "1", in, out, "2", "2", "g", "-1", "n"},
       " input error - power has no finite value at --range LO or HI.\n"},
      {{"--range", "1", "1e30", in, out, "2", "2", "g", "2", "n"},
       " input error - power has no finite value at --range LO or HI.\n"},
      {{"--range", "-2", "2", in, out, "2", "2", "g", "2", "n"},
       " input error - --range LO and HI give no scale at this power (HI^power - LO^power is 0 or "
       "not finite).\n"},
      {{"--byte-order", "middle", in, out, "2", "2", "g", "1", "n"},
       " input error - --byte-order must be big, little or native.\n"},
      {{in, out, "2", "2", "g", "1", "n", "--byte-order"},
       " input error - --byte-order must be big, little or native.\n"},
      {{"--cmap", "jet", in, out, "2", "2", "p", "1", "n"},
       " input error - --cmap must name a colour map: grey, gray, viridis, heat, rainbow, plasma,"
       " inferno, magma, cividis, coolwarm, RdBu, twilight or turbo.\n"},
      {{"--cmap", "viridis", in, out, "2", "2", "g", "1", "n"},
       " input error - --cmap is for imagetype p only.\n"},
      {{"--frob", in, out, "2", "2", "g", "1", "n"}, " input error - unknown option --frob.\n"},
      // The first refusal is the one said.
      {{"--frob", "--byte-order", "x", in, out, "2", "2", "g", "1", "n"},
       " input error - unknown option --frob.\n"},
  };
  // Each refusal must exit 1, print exactly its lines and leave the folder's listing as it was, so
  // a half-made output file fails the case.
  for (auto &c : cases) {
    std::vector<std::string> before = names();
    result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.lines;
    EXPECT_EQ(r.out, c.lines);
    EXPECT_EQ(names(), before) << c.lines;
  }
  // None of the refusals touched the input.
  EXPECT_EQ(get(in), be({0, 1, 2, 3}));
}

// Root may write anywhere, so these run as a user the folder refuses.
TEST_F(Pixmill, ReadOnlyFolderAndUnreadableInputGiveTheSystemsWord) {
  const std::string ro = path("ro"), in = path("in"), locked = path("locked");
  // Others get read and search rights on the test folder, so the plain user can reach in, locked
  // and ro inside it.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  // ro is readable but writable by no one, so opening ro/out fails with the system's permission
  // message.
  ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
  put(in, be({0, 1, 2, 3}));
  // Only the owner may read locked, so the plain user's read fails.
  put(locked, be({0, 1, 2, 3}), 0600);
  result r = run({in, ro + "/out", "2", "2", "g", "1", "n"}, 0, true);
  // A status of kNoPlainUser means the run could not drop root's rights, and the checks would then
  // prove nothing.
  if (r.status == kNoPlainUser) GTEST_SKIP() << "no way to run pixmill without root's rights";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " error - opening imagefile.\n " + ro + "/out: Permission denied.\n");
  r = run({locked, path("out"), "2", "2", "g", "1", "n"}, 0, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " Error reading file " + padded(locked) + "(pixmill).\n " + locked +
                       ": Permission denied.\n");
  // Neither refused run left a file behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"in", "locked", "ro"}));
}

// Paths of exactly 200 characters, in and out, give the bytes that short
// names give, for every form; and a missing one is named in full.
TEST_F(Pixmill, NamesOf200CharactersConvertAsShortOnesDo) {
  const std::string folder = path(std::string(100, 'f'));
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // The name fills up to exactly 200 characters: the folder, a slash and as many repeats of c as
  // remain.
  auto long_name = [&](char c) { return folder + "/" + std::string(200 - folder.size() - 1, c); };
  const std::string in = long_name('i'), out = long_name('o');
  ASSERT_EQ(in.size(), 200u);
  std::vector<float> x(7 * 5);
  // Values i*i mod 17 less 3.5 give the 7 x 5 raster uneven, partly negative samples, so matching
  // output bytes mean more than a flat image.
  for (size_t i = 0; i < x.size(); i++) x[i] = float(i * i % 17) - 3.5f;
  put(in, be(x));
  put(path("in"), be(x));
  for (const char *type : {"g", "x", "p"}) {
    // The run with short names gives the reference bytes that the long names must reproduce.
    ASSERT_EQ(run({path("in"), path("out"), "7", "5", type, "2", "n"}).out, "") << type;
    result r = run({in, out, "7", "5", type, "2", "n"});
    EXPECT_EQ(r.status, 0) << type;
    EXPECT_EQ(r.out, "") << type;
    EXPECT_EQ(get(out), get(path("out"))) << type;
    // The command passed as one argument is split as before.
    r = run({in + " " + out + " 7 5 " + type + " 2 n"});
    EXPECT_EQ(r.status, 0) << type;
    EXPECT_EQ(get(out), get(path("out"))) << type;
  }
  // This name is never created; being longer than 32 characters it appears unpadded in the error
  // line.
  const std::string gone = long_name('n');
  result r = run({gone, out, "7", "5", "g", "1", "n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " Error reading file " + gone + "(pixmill).\n " + gone +
                       ": No such file or directory.\n");
}

// The warning comes after a conversion that was done as asked: exit 0.
TEST_F(Pixmill, DataThatLookWrongAreFlaggedAfterTheConversion) {
  // Below the smallest normal float, so it counts toward the samples that look wrong.
  const float tiny = 1e-40f;  // subnormal
  struct {
    std::vector<float> samples;
    std::string line;
  } cases[] = {
      // One value everywhere is a flat field, not a mistake: said as a note.
      {{0, 0, 0, 0}, " note - every sample that is a number is 0: the image is one level.\n"},
      {{-3, -3, -3, -3}, " note - every sample that is a number is -3: the image is one level.\n"},
      {{-3, NAN, -3, -3}, " note - every sample that is a number is -3: the image is one level.\n"},
      {{NAN, NAN, NAN, NAN},
       " warning - data look wrong: 4 of 4 samples are NaN, infinite or subnormal" + kLooks},
      {{NAN, NAN, tiny, 1},
       " warning - data look wrong: 3 of 4 samples are NaN, infinite or subnormal" + kLooks},
      // Half is not more than half.
      {{NAN, tiny, 2, 1}, ""},
      {{tiny, 0, -2, 1}, ""},
  };
  // A note or warning never stops the conversion: exit 0 and a 4-byte output for the 2 x 2 raster
  // in every case.
  for (auto &c : cases) {
    put(path("in"), be(c.samples));
    result r = run({path("in"), path("out"), "2", "2", "g", "1", "n"});
    EXPECT_EQ(r.status, 0) << c.line;
    EXPECT_EQ(r.out, c.line);
    EXPECT_EQ(get(path("out")).size(), 4u);
  }
}

// A file holding more than the header and the samples the size asks for is
// converted as asked (exit 0), then named with its size, the size the
// raster needs and the likely causes; when its samples fill whole rows of
// the length given, the width they would make follows.
TEST_F(Pixmill, AFileLongerThanTheRasterIsNamed) {
  // 80 samples, 320 bytes, with no header written.
  std::vector<float> x(80);
  for (size_t i = 0; i < x.size(); i++) x[i] = float((i * 37) % 101);
  put(path("in"), be(x));
  const std::string in = path("in");
  auto longer = [&](const std::string &have, const std::string &need, const std::string &dims,
                    const std::string &header) {
    return " warning - " + in + " holds " + have + " bytes, more than the " + need + " that " +
           dims + " samples after " + header +
           " header words need; is the width, length or header_length wrong?\n";
  };
  // Worked sizes: 9 x 8 needs 72 samples, 288 bytes, and 80 samples divide into rows of 8 to make
  // 10 x 8; 10 x 7 needs 280, and 80 is no multiple of 7, so no note; with 10 header words 10 x 7
  // uses all 80; 9 x 6 after 2 header words needs 56, 224 bytes, and the 78 left after the header
  // make 13 x 6; 10 x 8, and 5 x 4 after 60 header words, fit exactly and say nothing.
  struct {
    std::vector<std::string> args;  // width length type power video [header]
    std::string out;
  } cases[] = {
      {{"9", "8", "g", "1", "n"},
       longer("320", "288", "9 x 8", "0") +
           " note - its samples after 0 header words make 10 x 8.\n"},
      {{"10", "7", "x", "1", "n"}, longer("320", "280", "10 x 7", "0")},
      {{"10", "7", "p", "1", "n", "10"}, ""},
      {{"9", "6", "g", "1", "n", "2"},
       longer("320", "224", "9 x 6", "2") +
           " note - its samples after 2 header words make 13 x 6.\n"},
      {{"10", "8", "g", "1", "n"}, ""},
      {{"5", "4", "p", "1", "n", "60"}, ""},
  };
  for (auto &c : cases) {
    std::vector<std::string> args{in, path("out")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    result r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[0] << "x" << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[0] << "x" << c.args[1];
  }
  // With --stats its line, counting only the 72 samples the raster reads, comes before the same
  // warning and note as without it.
  result r = run({"--stats", in, path("out"), "9", "8", "g", "1", "n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " lo 0 hi 100 samples 72 nan 0 infinite 0 subnormal 0\n" +
                       longer("320", "288", "9 x 8", "0") +
                       " note - its samples after 0 header words make 10 x 8.\n");
}

}  // namespace
