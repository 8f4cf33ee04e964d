// pixmill run as a process on small real files: exact output bytes, exact
// message lines, exit status, and what is (not) created.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "pixmill_run.h"

namespace {

// A quiet NaN for the case tables; the range scan passes NaN samples over because every comparison
// with NaN is false.
const float kNaN = NAN;

TEST_F(Pixmill, ExamplesByteForByte) {
  struct {
    std::vector<float> samples;
    // Seven or eight tokens after the two file names; the optional eighth is the header length in
    // 4-byte words.
    std::vector<std::string> args;  // width length imagetype power videotype [header]
    bytes want;
    // Only the {5, 5} case sets this; every other case expects pixmill to print nothing.
    bool flat = false;  // one value: the note saying so follows
  } cases[] = {
      {{0, 1}, {"2", "1", "x", "1", "n"}, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 255, 255, 255}},
      {{0, 1}, {"2", "1", "g", "1", "n"}, {0x00, 0xff, 0, 0}},
      {{0, 1}, {"2", "1", "grey", "1", "reverse"}, {0xff, 0x00, 0xff, 0xff}},
      {{1, 2, 3}, {"3", "1", "g", "1", "n"}, {0x00, 0x7f, 0xff, 0, 0, 0, 0, 0}},
      {{-3, 1, 0}, {"3", "1", "xwin", "2", "n"}, {0, 0, 0, 3,   0,   0,   0, 1,  0,  0,
                                                  0, 0, 0, 255, 255, 255, 0, 31, 31, 31}},
      // all equal: 0/0 is NaN, which becomes level 0
      {{5, 5}, {"2", "1", "g", "1", "n"}, {0, 0, 0, 0}, true},
      // all negative: hi stays 0.0
      {{-4, -2}, {"2", "1", "g", "1", "n"}, {0, 0x7f, 0, 0}},
      // whole powers of signed data and negative powers of positive data
      {{-2, 1, 2}, {"3", "1", "g", "3", "n"}, {0, 0x8f, 0xff, 0, 0, 0, 0, 0}},
      {{1, 2, 4}, {"3", "1", "g", "-1", "n"}, {0, 0xaa, 0xff, 0, 0, 0, 0, 0}},
      // NaN samples are passed over and get level 0 (255 in reversed video)
      {{kNaN, 1, 0, 0.5f}, {"2", "2", "g", "1", "r"}, {0xff, 0x00, 0xff, 0x80}},
      // odd width and length in reversed video: pad bytes 255
      {{0, 1, 1, 0}, {"1", "4", "g", "1", "r"}, {0xff, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0xff}},
      // the x window image is never padded
      {{0, 1, 1}, {"1", "3", "x", "1", "r"}, {0,   0,   0, 1, 0, 0, 0, 3, 0, 255,
                                              255, 255, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (auto &c : cases) {
    put(path("in"), be(c.samples));
    std::vector<std::string> args{path("in"), path("out")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    result r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[2];
    // The note names 5 because the one flat case holds two samples of 5.
    EXPECT_EQ(r.out, c.flat
                         ? " note - every sample that is a number is 5: the image is one level.\n"
                         : "");
    // On a mismatch the width, length and form are printed to tell the cases apart.
    EXPECT_EQ(get(path("out")), c.want) << c.args[0] << "x" << c.args[1] << " " << c.args[2];
  }
}

// The PNG, decoded with zlib alone (pngraw.py), holds exactly the grey
// image's pixels without its padding, in both videos, for even and odd
// dimensions; a failed write leaves the previous file as for the other forms.
TEST_F(Pixmill, PngIsTheGreyImageWithoutPadding) {
  struct {
    int w, l;
  } sizes[] = {{1, 1}, {2, 2}, {7, 5}, {300, 201}};
  // 1 x 1 and 7 x 5 are odd both ways, so the grey image has a pad column and a pad row; 2 x 2 has
  // neither.
  for (auto &sz : sizes) {
    std::vector<float> x(size_t(sz.w) * sz.l);
    // Samples run from -20 to 80, so power 2 is used because negative samples accept only a whole
    // power.
    for (size_t i = 0; i < x.size(); i++) x[i] = float((i * 37) % 101) - 20.0f;
    put(path("in"), be(x));
    for (const char *video : {"n", "r"}) {
      std::string w = std::to_string(sz.w), l = std::to_string(sz.l);
      ASSERT_EQ(run({path("in"), path("g"), w, l, "g", "2", video}).status, 0);
      result r = run({path("in"), path("p"), w, l, "png", "2", video});
      ASSERT_EQ(r.status, 0) << r.out;
      bytes grey = get(path("g")), want;
      // Row stride of the grey image, the width rounded up to even: 7 gives 8 and 300 stays 300.
      int wp = sz.w + (sz.w & 1);
      // Only the first w bytes of each of the l real rows are taken, so the pad column and the pad
      // row after an odd length are both left out.
      for (int row = 0; row < sz.l; row++)
        want.insert(want.end(), grey.begin() + row * wp, grey.begin() + row * wp + sz.w);
      std::string decoded;
      ASSERT_TRUE(pngraw(path("p"), decoded)) << "the PNG does not decode";
      // pngraw puts "WIDTH LENGTH\n" before the pixels of a grey PNG, with no entry count.
      std::string head = w + " " + l + "\n";
      ASSERT_EQ(decoded.substr(0, head.size()), head);
      EXPECT_TRUE(bytes(decoded.begin() + head.size(), decoded.end()) == want)
          << w << "x" << l << video;
    }
  }
  // The PNG left by the last loop run (300 x 201, reversed video) must survive the failed write
  // below.
  bytes old = get(path("p"));
  // No memory limit, not plain, and a 1024-byte file-size limit; the 300 x 201 PNG does not fit,
  // and the write fails with EFBIG, which is printed as "File too large".
  result r = run({path("in"), path("p"), "300", "201", "p", "1", "n"}, 0, false, 1024);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " error - writing imagefile.\n " + path("p") + ": File too large.\n");
  EXPECT_EQ(get(path("p")), old);
  // Only g, in and p remain: no temporary from the failed write is left in the folder.
  EXPECT_EQ(names(), (std::vector<std::string>{"g", "in", "p"}));
}

// Five samples make 20 bytes. With no header, 99 and -99 set the range, so 99 gives 0xff and -99
// gives 0x00. Skipping 3 words (12 bytes) leaves 0 and 1, giving 0x00 and 0xff. Skipping 4 words
// needs 16 + 2 * 4 = 24 bytes.
TEST_F(Pixmill, HeaderLengthSkipsWords) {
  std::vector<float> s{99, -99, 7, 0, 1};
  put(path("in"), be(s));
  // 7 tokens: header 0, the first two samples; 8 tokens: from byte 12
  EXPECT_EQ(run({path("in"), path("a"), "2", "1", "g", "1", "n"}).status, 0);
  EXPECT_EQ(get(path("a")), (bytes{0xff, 0x00, 0, 0}));
  EXPECT_EQ(run({path("in"), path("b"), "2", "1", "g", "1", "n", "3"}).status, 0);
  EXPECT_EQ(get(path("b")), (bytes{0x00, 0xff, 0, 0}));
  // past the end of the file
  result r = run({path("in"), path("c"), "2", "1", "g", "1", "n", "4"});
  EXPECT_EQ(r.status, 1);
  // The file name is padded with spaces to 32 characters before "(pixmill)".
  EXPECT_EQ(r.out, " Error reading file " + path("in") + std::string(32 - path("in").size(), ' ') +
                       "(pixmill).\n " + path("in") +
                       " holds 20 bytes; 2 x 1 samples after 4 header words need 24.\n");
  // The read error comes before the output is opened, so c is never created.
  EXPECT_FALSE(exists(path("c")));
}

// A plain reading of the conversion, kept apart from the program's own
// in-place code: separate arrays, one step after the other.
bytes reference(const std::vector<float> &x, int w, int l, float p, char type, bool rev) {
  // lo starts at 1e30 and hi at 0, so hi is never below 0: for {-4, -2} the range is -4 to 0, and
  // -2 lands at 0.5, level 0x7f.
  float lo = 1.0e30f, hi = 0.0f;
  for (float s : x) {
    if (s > hi) hi = s;
    if (s < lo) lo = s;
  }
  // For {-3, 1, 0} at power 2: a = 9 and d = 1 - 9 = -8, so the order of the ends reverses.
  float a = powf(lo, p), d = powf(hi, p) - a;
  std::vector<unsigned char> pix;
  for (float s : x) {
    // Continuing that case: -3 gives 0 and 1 gives (1 - 9) / -8 = 1, level 255. The sample 0 gives
    // 1.125, which becomes 0.125 below and truncates to level 31.
    float v = (powf(s, p) - a) / d;
    if (v > 1.0f) v -= 1.0f;
    // This turns negatives, -0 and NaN (from a NaN sample, or from 0/0 when every sample is equal)
    // into level 0.
    if (!(v > 0.0f)) v = 0.0f;
    // Truncation, not rounding: 0.375 * 255 = 95.6 gives 95.
    unsigned char b = (unsigned char)(int)(v * 255.0f);
    pix.push_back(rev ? 255 - b : b);
  }
  bytes out;
  if (type == 'x') {
    for (int v : {w, l})
      for (int s = 24; s >= 0; s -= 8) out.push_back((v >> s) & 255);
    // Each x pixel is a zero byte followed by the level three times, and no padding follows.
    for (unsigned char b : pix) out.insert(out.end(), {0, b, b, b});
    return out;
  }
  // Pad bytes follow the video: 0 normally and 255 reversed, as in the odd-size grey cases above.
  unsigned char pad = rev ? 255 : 0;
  int wp = w + (w & 1);
  for (int r = 0; r < l; r++) {
    out.insert(out.end(), pix.begin() + r * w, pix.begin() + (r + 1) * w);
    if (wp != w) out.push_back(pad);
  }
  // An odd length adds one whole row of wp pad bytes after the last row.
  if (l & 1) out.insert(out.end(), wp, pad);
  return out;
}

TEST_F(Pixmill, RastersBeyond512000SamplesMatchTheReference) {
  // 601601 samples is more than 512000; both sides are odd, so the grey output has a pad column
  // and a pad row.
  const int w = 1001, l = 601;  // 601601 samples, both odd
  std::vector<float> x(size_t(w) * l);
  // Samples range from -300 up to 10006 * 0.37 - 300, about 3402, so powers 3 and 2 see signed
  // data.
  for (size_t i = 0; i < x.size(); i++) x[i] = float((i * 7919) % 10007) * 0.37f - 300.0f;
  x[5] = 1e-3f;
  // NaNs and zeros of both signs inside the four-sample groups and the tail.
  for (size_t i : {size_t(7), size_t(601598)}) x[i] = kNaN;
  for (size_t i : {size_t(9), size_t(601599)}) x[i] = -0.0f;
  x[10] = 0.0f;
  put(path("in"), be(x));
  struct {
    const char *type, *power, *video;
  } cases[] = {
      {"g", "3", "n"}, {"g", "1", "r"}, {"x", "2", "n"}, {"x", "1", "r"}, {"g", "-1", "n"}};
  for (auto &c : cases) {
    result r = run(
        {path("in"), path("out"), std::to_string(w), std::to_string(l), c.type, c.power, c.video});
    ASSERT_EQ(r.status, 0) << r.out;
    // The power string is parsed with strtof so the reference uses the same float value pixmill is
    // handed.
    bytes want = reference(x, w, l, strtof(c.power, nullptr), c.type[0], c.video[0] == 'r');
    bytes got = get(path("out"));
    // Sizes are compared first so that a layout mismatch reports two lengths instead of a huge
    // byte diff.
    ASSERT_EQ(got.size(), want.size()) << c.type << c.power << c.video;
    EXPECT_TRUE(got == want) << c.type << " " << c.power << " " << c.video;
  }
}

TEST_F(Pixmill, ErrorsPrintOneLineExitOneAndCreateNothing) {
  put(path("in"), be({0, 1, 2, 3}));
  const std::string in = path("in"), out = path("out");
  const std::string usage =
      " usage: pixmill file outfile width length                  imagetype power videotype "
      "[header_length]\n";
  // Pads a name to the 32-character field of the read-error line.
  auto padded = [](const std::string &name) { return name + std::string(32 - name.size(), ' '); };
  struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{in, out, "2", "1", "g", "1"}, usage},
      {{in, out, "2", "1", "g", "1", "n", "0", "extra"}, usage},
      {{}, usage},
      {{in, out, "2", "1", "G", "1", "n"},
       " input error - imagetype options are g - for grey images or x - for x window images.\n"
       " or p - for PNG images, grey or in the colour map of --cmap.\n"},
      {{path("none"), out, "2", "1", "g", "1", "n"},
       " Error reading file " + padded(path("none")) + "(pixmill).\n " + path("none") +
           ": No such file or directory.\n"},
      {{in, out, "3", "2", "g", "1", "n"},
       " Error reading file " + padded(in) + "(pixmill).\n " + in +
           " holds 16 bytes; 3 x 2 samples after 0 header words need 24.\n"},
      {{in, out, "abc", "1", "g", "1", "n"}, " input error - width must be a positive integer.\n"},
      {{in, out, "0", "1", "g", "1", "n"}, " input error - width must be a positive integer.\n"},
      {{in, out, "-2", "1", "g", "1", "n"}, " input error - width must be a positive integer.\n"},
      {{in, out, "2", "1.5", "g", "1", "n"}, " input error - length must be a positive integer.\n"},
      {{in, out, "2", "1", "g", "1x", "n"}, " input error - power must be a number.\n"},
      {{in, out, "2", "1", "g", "1", "n", "-1"},
       " input error - header_length must be a non-negative integer.\n"},
      {{in, out, "2", "1", "g", "1", "n", "h"},
       " input error - header_length must be a non-negative integer.\n"},
      {{in, out, "100000", "100000", "x", "1", "n"},
       " input error - width times length is too large.\n"},
      {{in, out, "46339", "46341", "g", "1", "n"},
       " input error - width times length is too large.\n"},
      {{in, path("no/dir/out"), "2", "1", "g", "1", "n"},
       " error - opening imagefile.\n " + path("no/dir/out") + ": No such file or directory.\n"},
  };
  for (auto &c : cases) {
    result r = run(c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, c.line);
    // No case may create the output, whichever check refuses it.
    EXPECT_FALSE(exists(out)) << c.line;
  }
  // The input's bytes are unchanged after every refusal.
  EXPECT_EQ(get(in), be({0, 1, 2, 3}));
}

TEST_F(Pixmill, ReadOnlyInputWithA32CharacterNameConverts) {
  // Fills the name so the directory, the slash and the name total exactly 32 characters.
  std::string name32 = path(std::string(32 - dir.size() - 1, 'n'));
  ASSERT_EQ(name32.size(), 32u);
  put(name32, be({0, 1}), 0444);
  // Root could open the input for writing too, so pixmill runs as a user
  // who may only read it (and create files in the directory).
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  // plain = true runs pixmill without root's rights, so it can only read the 0444 input.
  result r = run({name32, path("o"), "2", "1", "x", "1", "n"}, 0, true);
  if (r.status == kNoPlainUser) GTEST_SKIP() << "no way to run pixmill without root's rights";
  EXPECT_EQ(r.status, 0) << r.out;
  // 8 header bytes plus 2 pixels of 4 bytes each.
  EXPECT_EQ(get(path("o")).size(), 16u);
}

// Each refusal: exit 1, one line, and the input, a previous output and the
// folder exactly as they were.
TEST_F(Pixmill, RefusalsTouchNothing) {
  // -1 among the samples makes a fractional power a refusal; old stands for a previous output that
  // must stay as it is.
  const bytes input = be({-1, 0, 2, 3}), old{1, 2, 3};
  const std::string in = path("in"), out = path("out");
  put(in, input);
  // A symbolic link and a hard link to in, so the output-is-input check is exercised by path, by
  // link and by shared inode.
  ASSERT_EQ(symlink(in.c_str(), path("lnk").c_str()), 0);
  ASSERT_EQ(link(in.c_str(), path("hard").c_str()), 0);
  const std::string power = " input error - power must be a number.\n";
  struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{in, out, "2", "2", "g", "0", "n"}, " input error - power must not be 0.\n"},
      {{in, out, "2", "2", "x", "0.5", "n"},
       " input error - power must be a whole number when samples are negative.\n"
       " the samples range from -1 to 3.\n"},
      {{in, out, "2", "2", "g", "100", "n"},
       " input error - power has no finite value at the smallest or largest sample.\n"
       " the samples range from -1 to 3.\n"},
      {{in, out, "2", "2", "g", "1e39", "n"}, power},
      {{in, out, "2", "2", "g", "-1e39", "n"}, power},
      {{in, out, "2", "2", "g", "4294967298", "n"}, power},  // would wrap to 2
      {{in, out, "2", "2", "g", "1e4294967297", "n"}, power},
      {{in, out, "4294967298", "2", "g", "1", "n"},
       " input error - width must be a positive integer.\n"},
      {{in, out, "2", "4294967297", "g", "1", "n"},
       " input error - length must be a positive integer.\n"},
      {{in, out, "2", "2", "g", "1", "n", "4294967296"},
       " input error - header_length must be a non-negative integer.\n"},
      {{in, out, "2", "2", "g", "1", "n", "2147483648"},
       " input error - header_length must be a non-negative integer.\n"},
      {{in, in, "2", "2", "g", "1", "n"}, " input error - output file is the input file.\n"},
      {{in, path("lnk"), "2", "2", "g", "1", "n"},
       " input error - output file is the input file.\n"},
      {{path("hard"), in, "2", "2", "g", "1", "n"},
       " input error - output file is the input file.\n"},
  };
  for (auto &c : cases) {
    // Each case starts from the same previous output and compares the folder against the listing
    // taken before the run.
    put(out, old);
    std::vector<std::string> before = names();
    result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.out, c.line);
    EXPECT_EQ(get(out), old) << c.line;
    EXPECT_EQ(get(in), input) << c.line;
    EXPECT_EQ(names(), before) << c.line;
  }
  // The same input converts at a whole power and at a power of 1.
  EXPECT_EQ(run({in, out, "2", "2", "g", "2", "n"}).status, 0);
  // Range -1 to 3 at power 2: a = 1 and d = 8. So -1 and 0 give 0, 2 gives 3 / 8 * 255 = 95.6,
  // which is 0x5f, and 3 gives 255.
  EXPECT_EQ(get(out), (bytes{0, 0, 0x5f, 0xff}));
}

// A write stopped half-way (here by a file-size limit) leaves the previous
// output byte for byte and no temporary; a finished one replaces it, keeps
// its permissions, and writes through a link to the file it leads to.
TEST_F(Pixmill, OutputIsReplacedOnlyWhenComplete) {
  std::vector<float> x(64 * 64);
  for (size_t i = 0; i < x.size(); i++) x[i] = float(i % 251);
  put(path("in"), be(x));
  const bytes old(100, 7);
  put(path("out"), old, 0640);
  for (const char *type : {"g", "x"}) {
    // A 2048-byte limit, below both the 4096-byte grey image and the 8 + 16384-byte x image, so
    // each write stops part-way.
    result r = run({path("in"), path("out"), "64", "64", type, "1", "n"}, 0, false, 2048);
    EXPECT_EQ(r.status, 1) << type;
    EXPECT_EQ(r.out, " error - writing imagefile.\n " + path("out") + ": File too large.\n");
    EXPECT_EQ(get(path("out")), old) << type;
    EXPECT_EQ(names(), (std::vector<std::string>{"in", "out"})) << type;
  }
  // A relative target, resolved inside the scratch folder, names the existing out.
  ASSERT_EQ(symlink("out", path("lnk").c_str()), 0);
  result r = run({path("in"), path("lnk"), "64", "64", "g", "1", "n"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(get(path("out")), reference(x, 64, 64, 1, 'g', false));
  struct stat st;
  // lstat shows the link is still a link, and stat shows the file it leads to kept mode 0640.
  ASSERT_EQ(lstat(path("lnk").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"in", "lnk", "out"}));
}

// Pipes and FIFOs: an input that arrives in pieces (with a header to pass
// over), an output FIFO opened for writing only, and standard output.
TEST_F(Pixmill, PipesAndFifos) {
  const int w = 300, l = 300;
  std::vector<float> x(size_t(w) * l + 3);
  for (size_t i = 0; i < x.size(); i++) x[i] = float((i * 31) % 1000);
  // The first 3 samples are the header words skipped by the trailing "3" argument.
  std::vector<float> raster(x.begin() + 3, x.end());
  const bytes want = reference(raster, w, l, 0.5f, 'g', false);
  const std::string ws = std::to_string(w), ls = std::to_string(l);

  // Opening a FIFO for writing blocks until pixmill opens it for reading, so the writer runs on
  // its own thread.
  ASSERT_EQ(mkfifo(path("fin").c_str(), 0600), 0);
  bytes input = be(x);
  std::thread writer([&] {
    int fd = open(path("fin").c_str(), O_WRONLY);
    // Writing in 1000-byte pieces makes pixmill's reads return short counts.
    for (size_t at = 0; fd >= 0 && at < input.size(); at += 1000)
      if (write(fd, input.data() + at, std::min<size_t>(1000, input.size() - at)) < 0) break;
    if (fd >= 0) close(fd);
  });
  result r = run({path("fin"), path("o"), ws, ls, "g", "0.5", "n", "3"});
  // Joined only after run returns, since the writer stays blocked until pixmill reads.
  writer.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(get(path("o")) == want);

  put(path("in"), input);
  ASSERT_EQ(mkfifo(path("fout").c_str(), 0600), 0);
  bytes got;
  // The reader keeps the output FIFO's other end open until pixmill closes it, then stops at end
  // of file.
  std::thread reader([&] {
    int fd = open(path("fout").c_str(), O_RDONLY);
    unsigned char buf[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    if (fd >= 0) close(fd);
  });
  r = run({path("in"), path("fout"), ws, ls, "g", "0.5", "n", "3"});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(got == want);

  // /dev/stdout is the pipe that run captures, so r.out holds exactly the image, with no message
  // lines.
  r = run({path("in"), "/dev/stdout", ws, ls, "g", "0.5", "n", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(bytes(r.out.begin(), r.out.end()) == want);
  // Neither FIFO route leaves a temporary behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"fin", "fout", "in", "o"}));
}

TEST_F(Pixmill, FailedWriteIsReported) {
  put(path("in"), be({0, 1}));
  for (const char *type : {"g", "x"}) {
    // Every write to /dev/full fails with ENOSPC, for both forms.
    result r = run({path("in"), "/dev/full", "2", "1", type, "1", "n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " error - writing imagefile.\n /dev/full: No space left on device.\n");
  }
}

TEST_F(Pixmill, TooLittleMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  put(path("in"), be({0, 1}));
  // A 256 MiB address-space limit. 20000 x 20000 samples of 4 bytes need 1600000000 bytes, and
  // that error is reported before the 8-byte input is found too short.
  result r = run({path("in"), path("out"), "20000", "20000", "x", "1", "n"}, rlim_t(256) << 20);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            " error - not enough memory for the raster.\n 20000 x 20000 samples need 1600000000 "
            "bytes.\n");
  EXPECT_FALSE(exists(path("out")));
#endif
}

TEST_F(Pixmill, SharedMemoryFiles) {
  // The process id in the names keeps concurrent runs apart; a leading "|" makes pixmill use
  // shared memory objects of these names.
  std::string in = "pmin" + std::to_string(getpid()), out = "pmout" + std::to_string(getpid());
  int fd = shm_open(in.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  bytes b = be({0, 1});
  ASSERT_EQ(write(fd, b.data(), b.size()), 8);
  close(fd);
  result r = run({"|" + in, "|" + out, "2", "1", "x", "1", "n"});
  EXPECT_EQ(r.status, 0) << r.out;
  fd = shm_open(out.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  unsigned char got[400];
  struct stat st;
  fstat(fd, &st);
  // The output object is 400 bytes although the image fills only the first 16.
  EXPECT_EQ(st.st_size, 400);  // created at the size of 100 words
  ASSERT_EQ(pread(fd, got, 16, 0), 16);
  close(fd);
  EXPECT_EQ(bytes(got, got + 16), (bytes{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 255, 255, 255}));
  shm_unlink(in.c_str());
  shm_unlink(out.c_str());
  // The input was unlinked above, so reading it fails; only the start of the line is checked.
  r = run({"|" + in, path("o"), "2", "1", "x", "1", "n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, 20), " Error reading file ");
}

}  // namespace
