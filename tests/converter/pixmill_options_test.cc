// pixmill's options against independent readings: --range against GDAL's
// gdal_translate -scale, --byte-order against the big-endian conversion,
// --stats against the samples' classes, --cmap against a zlib-only decoder.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmap.h"
#include "pixmill_run.h"

namespace {

bytes le(const std::vector<float> &samples) {
  bytes b;
  for (float f : samples) {
    uint32_t u;
    memcpy(&u, &f, 4);
    for (int s = 0; s <= 24; s += 8) b.push_back((u >> s) & 255);
  }
  return b;
}

// gdal_translate reads the raw big-endian samples through a VRT and writes
// them scaled as bytes (an ENVI file: the bytes alone, with a header beside
// them).  It rounds to the nearest level where pixmill truncates, so the
// samples chosen lie a quarter of a level above a whole level, where both
// give that level.
TEST_F(Pixmill, RangeMatchesGdalTranslateScale) {
  if (system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gdal_translate";
  const float lo = -10.0f, hi = 30.0f;
  const int w = 16, l = 18;
  std::vector<float> x;
  for (int k = 0; k < 256; k++) x.push_back(lo + (k + 0.25f) * (hi - lo) / 255.0f);
  // Clamped to the ends: below, at and beyond the range, infinities too.
  for (float v :
       {lo, hi, lo - 0.01f, hi + 0.01f, -1e30f, 1e30f, -INFINITY, INFINITY, -40.0f, 31.0f})
    x.push_back(v);
  for (int k = 0; x.size() < size_t(w) * l; k++) x.push_back(x[(k * 7) % 256]);
  put(path("in.raw"), be(x));
  FILE *f = fopen(path("in.vrt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f,
          "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\">\n"
          " <VRTRasterBand dataType=\"Float32\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
          "  <SourceFilename relativetoVRT=\"1\">in.raw</SourceFilename>\n"
          "  <ImageOffset>0</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>%d</LineOffset>\n"
          "  <ByteOrder>MSB</ByteOrder>\n"
          " </VRTRasterBand>\n"
          "</VRTDataset>\n",
          w, l, 4 * w);
  fclose(f);
  std::string gdal = "gdal_translate -q -of ENVI -ot Byte -scale -10 30 0 255 " + path("in.vrt") +
                     " " + path("gdal.bin");
  ASSERT_EQ(system(gdal.c_str()), 0);
  bytes want = get(path("gdal.bin"));
  ASSERT_EQ(want.size(), size_t(w) * l);
  result r = run({"--range", "-10", "30", path("in.raw"), path("out"), std::to_string(w),
                  std::to_string(l), "g", "1", "n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  bytes got = get(path("out"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++)
    ASSERT_EQ(int(got[i]), int(want[i])) << "sample " << i << " " << x[i];
  // Every level once, in order, then the ends.
  for (int k = 0; k < 256; k++) ASSERT_EQ(got[k], k);
  EXPECT_EQ(bytes(got.begin() + 256, got.begin() + 266),
            (bytes{0, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
}

// Frames whose extremes differ: scaled each to its own range a constant
// sample changes level from frame to frame; with one --range it keeps it,
// whatever the form and the power.
TEST_F(Pixmill, OneRangeKeepsAConstantSampleAtOneLevelAcrossFrames) {
  const int w = 4, l = 2, at = 5;
  std::vector<std::vector<float>> frames;
  for (int k = 0; k < 4; k++) {
    std::vector<float> x(w * l);
    for (int i = 0; i < w * l; i++) x[i] = float((i * (k + 3)) % 7) * (k + 1);
    x[at] = 3.0f;  // the constant sample
    frames.push_back(x);
  }
  struct {
    const char *type, *power;
    size_t offset;  // of the constant sample's byte in the image
  } forms[] = {{"g", "1", at}, {"g", "0.5", at}, {"x", "2", 8 + 4 * at + 1}};
  for (auto &form : forms) {
    std::vector<int> own, ranged;
    for (auto &x : frames) {
      put(path("in"), be(x));
      ASSERT_EQ(run({path("in"), path("own"), "4", "2", form.type, form.power, "n"}).status, 0);
      ASSERT_EQ(run({path("in"), path("ranged"), "4", "2", form.type, form.power, "n", "--range",
                     "0", "40"})
                    .status,
                0);
      own.push_back(get(path("own")).at(form.offset));
      ranged.push_back(get(path("ranged")).at(form.offset));
    }
    EXPECT_NE(own.front(), own.back()) << form.type << form.power;
    EXPECT_EQ(ranged, std::vector<int>(ranged.size(), ranged[0])) << form.type << form.power;
  }
  // 3 between 0 and 40 at power 1: 255 * 3 / 40, truncated.
  put(path("in"), be(frames[0]));
  ASSERT_EQ(run({path("in"), path("ranged"), "4", "2", "g", "1", "n", "--range", "0", "40"}).status,
            0);
  EXPECT_EQ(get(path("ranged")).at(at), 19);
}

// A little-endian file read as little-endian gives exactly the bytes the
// big-endian file gives read as the Part says, in every form and video; and
// read as big-endian it is flagged, though converted.
TEST_F(Pixmill, LittleEndianInputGivesTheBigEndianBytes) {
  const int w = 9, l = 7;
  std::vector<float> x(w * l + 2);
  for (size_t i = 0; i < x.size(); i++) x[i] = sinf(float(i) * 0.37f) * 1000.0f;
  put(path("be"), be(x));
  put(path("le"), le(x));
  for (const char *type : {"g", "x", "p"})
    for (const char *video : {"n", "r"})
      for (const char *order : {"little", "native"}) {
        ASSERT_EQ(run({path("be"), path("want"), "9", "7", type, "1", video, "2"}).status, 0);
        result r =
            run({"--byte-order", order, path("le"), path("got"), "9", "7", type, "1", video, "2"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(get(path("got")), get(path("want"))) << type << video << order;
        r = run({"--byte-order", "big", path("be"), path("got"), "9", "7", type, "1", video, "2"});
        EXPECT_EQ(get(path("got")), get(path("want"))) << type << video << " big";
      }
  // numpy's default tofile of a constant field: read big-endian, every
  // sample is subnormal and every pixel black.
  put(path("le"), le(std::vector<float>(w * l, 1.0f)));
  result r = run({path("le"), path("got"), "9", "7", "p", "1", "n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " warning - data look wrong: 63 of 63 samples are NaN, infinite or subnormal; is the "
            "byte order "
            "(--byte-order), header_length or sample type (float32) wrong?\n");
  std::string decoded;
  ASSERT_TRUE(pngraw(path("got"), decoded));
  EXPECT_EQ(decoded, "9 7\n" + std::string(63, '\0'));
}

// The warning's tail, the same after every kind of wrong-looking data.
const char kSuspect[] =
    "; is the byte order (--byte-order), header_length or sample type (float32) wrong?\n";

// A sine wave over 320 x 240 as numpy writes it by default (little-endian
// float32), read as the big-endian samples pixmill expects: mostly huge,
// normal numbers, so the odd-sample count stays low, and the few largest
// stretch the range until (nearly) every pixel has one level.  The image is
// decoded with zlib alone and its commonest level counted here; the range
// in the line is numpy's reading of the file as big-endian.  The same wave
// written big-endian converts without a word.
TEST_F(Pixmill, LittleEndianSineReadAsBigEndianIsFlaggedByItsFlatImage) {
  if (system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "no numpy";
  const std::string script =
      "import numpy as np, sys\n"
      "y, x = np.mgrid[0:240, 0:320]\n"
      "a = (np.sin(x / 20.0) * np.cos(y / 15.0)).astype(np.float32)\n"
      "a.astype('<f4').tofile(sys.argv[1] + '/le.raw')\n"
      "a.astype('>f4').tofile(sys.argv[1] + '/be.raw')\n"
      "b = np.fromfile(sys.argv[1] + '/le.raw', '>f4')\n"
      "print('%.9g %.9g' % (np.nanmin(b), np.nanmax(b)))\n";
  put(path("make.py"), bytes(script.begin(), script.end()));
  FILE *f = popen(("/usr/bin/python3 " + path("make.py") + " " + dir).c_str(), "r");
  ASSERT_NE(f, nullptr);
  char lo[64] = "", hi[64] = "";
  ASSERT_EQ(fscanf(f, "%63s %63s", lo, hi), 2);
  ASSERT_EQ(pclose(f), 0);
  for (const char *type : {"p", "g"}) {
    result r = run({path("le.raw"), path("le.img"), "320", "240", type, "1", "n"});
    EXPECT_EQ(r.status, 0);
    bytes levels = get(path("le.img"));
    if (std::string(type) == "p") {
      std::string decoded;
      ASSERT_TRUE(pngraw(path("le.img"), decoded));
      levels.assign(decoded.begin() + std::string("320 240\n").size(), decoded.end());
    }
    ASSERT_EQ(levels.size(), size_t(320 * 240));  // both sides even: no padding
    std::vector<long> seen(256);
    for (unsigned char v : levels) seen[v]++;
    int level = int(std::max_element(seen.begin(), seen.end()) - seen.begin());
    EXPECT_GE(seen[level] * 100, 99 * 320 * 240);
    EXPECT_EQ(r.out, " warning - data look wrong: " + std::to_string(seen[level]) +
                         " of 76800 pixels have level " + std::to_string(level) +
                         ", the samples ranging from " + lo + " to " + hi + kSuspect)
        << type;
    r = run({path("be.raw"), path("be.img"), "320", "240", type, "1", "n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << type;
    r = run(
        {"--byte-order", "little", path("le.raw"), path("le.img"), "320", "240", type, "1", "n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << type;
    EXPECT_EQ(get(path("le.img")), get(path("be.img"))) << type;
  }
}

// Where the flat image is remarked on: 99 in 100 pixels at one level, in
// every form, counted over the pixels alone (never the grey image's pad
// bytes), in images smaller and larger than the sample the count starts
// from; with a given range, or with --stats (no image), never.  Samples of
// one value with a few spikes among them are a flat field, said in a note;
// samples that vary but land on one level are what a wrong byte order makes,
// and get the warning.
TEST_F(Pixmill, NearlyAllPixelsAtOneLevel) {
  auto note = [](const std::string &pixels, const std::string &rest) {
    return " note - " + pixels + ": " + rest + ".\n";
  };
  auto warn = [](const std::string &line) {
    return " warning - data look wrong: " + line + kSuspect;
  };
  struct {
    int w, l, odd;                  // `odd` samples of 1 (or -1 and 1) spread among zeros
    bool both;                      // the odd ones alternate -1 and 1: the rest are mid-grey
    bool vary;                      // the zeros made tiny and each its own
    std::vector<std::string> args;  // type, power, video and options
    std::string out;                // what pixmill says
  } cases[] = {
      {10,
       10,
       1,
       false,
       false,
       {"g", "1", "n"},
       note("99 of 100 pixels have level 0", "99 samples are 0, the others set the range 0 to 1")},
      {10, 10, 2, false, false, {"g", "1", "n"}, ""},
      {10,
       10,
       1,
       false,
       false,
       {"g", "1", "r"},
       note("99 of 100 pixels have level 255",
            "99 samples are 0, the others set the range 0 to 1")},
      {10,
       10,
       1,
       false,
       false,
       {"x", "1", "n"},
       note("99 of 100 pixels have level 0", "99 samples are 0, the others set the range 0 to 1")},
      {10,
       10,
       1,
       false,
       false,
       {"p", "1", "n", "--cmap", "heat"},
       note("99 of 100 pixels have level 0", "99 samples are 0, the others set the range 0 to 1")},
      {20,
       10,
       2,
       true,
       false,
       {"x", "1", "n"},
       note("198 of 200 pixels have level 127",
            "198 samples are 0, the others set the range -1 to 1")},
      {20, 10, 3, true, false, {"g", "1", "n"}, ""},
      // At an even power -1 and 1 both give 1: no scale, every pixel at 0.
      {20,
       10,
       3,
       true,
       false,
       {"g", "2", "n"},
       note("200 of 200 pixels have level 0",
            "197 samples are 0, the others set the range -1 to 1")},
      // 97 of 99: with the pad column and row (100 bytes of 0) it would
      // pass for 198 of 200.
      {99, 1, 2, false, false, {"g", "1", "n"}, ""},
      {100,
       100,
       100,
       false,
       false,
       {"g", "1", "n"},
       note("9900 of 10000 pixels have level 0",
            "9900 samples are 0, the others set the range 0 to 1")},
      {100, 100, 101, false, false, {"x", "1", "n"}, ""},
      {10, 10, 1, false, false, {"g", "1", "n", "--range", "0", "1"}, ""},
      // Every sample its own, one far above the rest: the warning.
      {100,
       100,
       1,
       false,
       true,
       {"g", "1", "n"},
       warn("9999 of 10000 pixels have level 0, the samples ranging from 0 to 1")},
      {10,
       10,
       1,
       false,
       true,
       {"x", "1", "n"},
       warn("99 of 100 pixels have level 0, the samples ranging from 0 to 1")},
  };
  for (auto &c : cases) {
    const int n = c.w * c.l;
    std::vector<float> x(n, 0.0f);
    if (c.vary)
      for (int i = 1; i < n; i++) x[i] = 1e-7f * float(i - 1);
    for (int k = 0; k < c.odd; k++) x[int64_t(k) * n / c.odd] = c.both && k % 2 == 0 ? -1.0f : 1.0f;
    put(path("in"), be(x));
    std::vector<std::string> args = {path("in"), path("out"), std::to_string(c.w),
                                     std::to_string(c.l)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    result r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.w << "x" << c.l << " " << c.odd << " " << c.args[0]
                            << c.args.size();
  }
  put(path("in"), be([] {
        std::vector<float> x(100, 0.0f);
        x[50] = 1.0f;
        return x;
      }()));
  result r = run({"--stats", path("in"), path("out"), "100", "1", "g", "1", "n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " lo 0 hi 1 samples 100 nan 0 infinite 0 subnormal 0\n");
}

TEST_F(Pixmill, StatsGiveTheScannedRangeAndTheOddSamples) {
  const float tiny = 1e-40f;
  struct {
    std::vector<float> samples;
    std::string order;
    std::string line;
  } cases[] = {
      {{-2.5f, 7, 0.125f, 3}, "big", " lo -2.5 hi 7 samples 4 nan 0 infinite 0 subnormal 0\n"},
      {{-2.5f, 7, 0.125f, 3}, "little", " lo -2.5 hi 7 samples 4 nan 0 infinite 0 subnormal 0\n"},
      // The scan's starting values show through: hi at least 0.
      {{-4, -3, -2, -1}, "big", " lo -4 hi 0 samples 4 nan 0 infinite 0 subnormal 0\n"},
      {{NAN, INFINITY, -INFINITY, tiny, -tiny, 0, -0.0f, 1},
       "big",
       " lo -inf hi inf samples 8 nan 1 infinite 2 subnormal 2\n warning - data look wrong: 5 of 8 "
       "samples are "
       "NaN, infinite or subnormal; is the byte order (--byte-order), header_length or sample type "
       "(float32) "
       "wrong?\n"},
      {{NAN, NAN, 1, tiny},
       "big",
       " lo 9.9999461e-41 hi 1 samples 4 nan 2 infinite 0 subnormal 1\n warning - data look wrong: "
       "3 of 4 "
       "samples are NaN, infinite or subnormal; is the byte order (--byte-order), header_length or "
       "sample type "
       "(float32) wrong?\n"},
  };
  for (auto &c : cases) {
    put(path("in"), c.order == "big" ? be(c.samples) : le(c.samples));
    std::string n = std::to_string(c.samples.size());
    // The output is neither written nor checked; --range does not change
    // what the scan finds.
    result r = run({path("in"), path("in"), n, "1", "g", "1", "n", "--stats", "--byte-order",
                    c.order, "--range", "0", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.line);
    EXPECT_EQ(names(), (std::vector<std::string>{"in"}));
  }
}

// The indexed PNG, decoded with zlib alone, has the named map's 256
// colours as its palette and the grey PNG's bytes as its indices.
TEST_F(Pixmill, CmapGivesThePaletteAndTheGreyIndices) {
  const int w = 13, l = 11;
  std::vector<float> x(w * l);
  for (size_t i = 0; i < x.size(); i++) x[i] = float((i * 29) % 97) - 40.0f;
  put(path("in"), be(x));
  for (const char *name :
       {"grey", "gray", "viridis", "heat", "rainbow", "plasma", "cividis", "RdBu_r", "twilight"})
    for (const char *video : {"n", "r"}) {
      ASSERT_EQ(run({path("in"), path("grey.png"), "13", "11", "p", "2", video}).status, 0);
      result r = run({path("in"), path("map.png"), "13", "11", "p", "2", video, "--cmap", name});
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.out, "");
      std::string grey, mapped;
      ASSERT_TRUE(pngraw(path("grey.png"), grey));
      ASSERT_TRUE(pngraw(path("map.png"), mapped)) << name;
      unsigned char palette[768];
      ASSERT_TRUE(cmapfill(name, 256, palette));
      const std::string head = "13 11 256\n";
      ASSERT_EQ(mapped.substr(0, head.size()), head) << name;
      EXPECT_EQ(mapped.substr(head.size(), 768),
                std::string(reinterpret_cast<char *>(palette), 768))
          << name;
      EXPECT_EQ(mapped.substr(head.size() + 768), grey.substr(std::string("13 11\n").size()))
          << name << video;
    }
  // The ends of viridis as the anchors give them.
  std::string mapped;
  ASSERT_TRUE(pngraw(path("map.png"), mapped));
  ASSERT_EQ(
      run({path("in"), path("map.png"), "13", "11", "p", "2", "n", "--cmap", "viridis"}).status, 0);
  ASSERT_TRUE(pngraw(path("map.png"), mapped));
  const std::string head = "13 11 256\n";
  EXPECT_EQ(bytes(mapped.begin() + head.size(), mapped.begin() + head.size() + 3),
            (bytes{68, 1, 84}));
  EXPECT_EQ(bytes(mapped.begin() + head.size() + 765, mapped.begin() + head.size() + 768),
            (bytes{253, 231, 37}));
}

}  // namespace
