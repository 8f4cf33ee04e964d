// pv5ctl run as a process: a script of every command and its reply lines,
// one-line errors with exit status 1, and the cursor answered through a
// headless --input FIFO while pv5ctl waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/harness.h"

namespace {

std::string float_file(const TempDir &t, const std::vector<float> &v) {
  std::string path = t.path + "/grid.f32";
  write_file(path, std::string(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(float)));
  return path;
}

TEST(Pv5ctl, ScriptOfEveryCommand) {
  TempDir t;
  std::string grid = float_file(t, {0, 1, 2, 3});
  std::string script =
      "# a comment, then a blank line\n"
      "\n"
      "gd\n"
      "gr 7\n"
      "gr 08   # decimal, not octal\n"
      "cr 1 0 0 0.5 0.4   # 500 x 400\n"
      "gr 1\n"
      "st 2 3 1  1 0 0  0 0 1\n"
      "dr 2 2 1 0.1 0.1 0.9 0.1 ; 1 1 0 0.1 0.2 0.9 0.2 0.5 0.5\n"
      "fi 0 0.1 0.3 0.3 0.3 0.2 0.5\n"
      "rh 1 0 2 2 0.6 0.5 0.8 0.7 0 0 1 1 0 0 0 0 3 1 1 1\n"
      "rd 1 0 1 2 3\n"
      "grid 1 " +
      grid +
      " 2 2 0.6 0.2 0.8 0.4 0 0 1 1 0 0 0 0 3 1 1 1\n"
      "raw 78780000 03000700\n"
      "send 31\n"
      "er 1\n"
      "fl\n"
      "de 1\n"
      "de 1\n"
      "ru\n";
  std::string script_path = t.path + "/script";
  ASSERT_TRUE(write_file(script_path, script));
  // The snapshot folder does not exist yet: pv5ctl makes it.
  std::string snaps = t.path + "/snaps";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "--display-size", "1000x800",
                             "--snapshot-dir", snaps, script_path});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "pv5:Protocol botch: xx(7878) 3 7\n");
  std::string expected =
      "gd 0 1000 0.8\n"
      "gr -1  window 7 is outside 0..4\n"
      "gr -1  window 8 is outside 0..4\n"
      "cr 0\n"
      "gr 0 0.8\n"
      "st 0\n"
      "dr 0\n"
      "fi 0\n"
      "rh 0\n"
      "rd 0\n"
      "grid 0\n"
      "raw -1  Protocol botch: xx(7878) 3 7\n"
      "send 31\n"
      "er 0\n"
      "fl 0\n"
      "de 0\n"
      "de -1  no window 1\n";
  ASSERT_GE(r.out.size(), expected.size()) << r.out;
  EXPECT_EQ(r.out.substr(0, expected.size()), expected);
  std::string last = r.out.substr(expected.size());
  float t1, dt, dtsys;
  EXPECT_EQ(sscanf(last.c_str(), "ru 0 %g %g %g\n", &t1, &dt, &dtsys), 3) << last;
  EXPECT_TRUE(file_exists(snaps + "/window1.png"));
}

// Every reply that is not 0 carries the server's reason on the same line:
// the line pv5 printed for it, or, where it printed none, the words the
// server sent back for a window that is not there and for the raster
// records' counts.
TEST(Pv5ctl, RefusalsSayWhy) {
  const struct {
    const char *line, *reply;
  } cases[] = {
      {"rd 1 1 2 3", "rd 1  Record \"rd\" has no raster header to fill: send \"rh\" first"},
      {"rh 1 0 0 2 0 0 1 1 0 0 1 1 0 0 0 0",
       "rh 1  Record \"rh\" has an empty grid of 0 x 2 samples"},
      {"rh 1 0 2 2 0 0 1 1 0 0 1 1",
       "rh 1  Record \"rh\" has a colour table of 0 entries: it must have 1 to 256"},
      {"rh 1 0 2 2 0 0 0 0 0 0 1 1 0 0 0 0",
       "rh 1  Record \"rh\" for window 1 asks for an image of 1 x 1 pixels: each side must be 2 to "
       "16384"},
      {"cr 2 0 0 640 480",
       "cr -1  Record \"cr\" for window 2 asks for 32767 x 32767 pixels: each side must be 1 to "
       "16384 (the edges are fractions of the display width, not pixels)"},
      {"gr 2", "gr -1  no window 2"},
      {"er 3", "er -1  no window 3"},
      {"fl", "fl -1  no window 3"},
      {"dr 1 1 0 0 0 1 1", "dr -1  no window 3"},
      {"cc 0 0 0", "cc -1 0 0 0  no window 3"},
      {"cr 7 0 0 0.5 0.4", "cr -1  window 7 is outside 0..4"},
      {"fi 0 0 0 1 1 0 1", "fi -1  current window 7 is outside 0..4"},
      {"ct 0 0 0", "ct -1 0 0 \"\"  current window 7 is outside 0..4"},
      {"de -2", "de -1  window -2 is outside 0..4"},
      // Bytes that are not text come back printable.
      {"raw 0102030400000000", "raw -1  Protocol botch: ?\?(12) 0 0"},
      {"cr 1 0 0 0.5 0.4", "cr 0"},
      {"fl", "fl 0"},
      {"save 1 x.jpg", "save -1  Record \"sv\": x.jpg does not end in .png, .svg or .pdf"},
      {"tx 0.5 0.5 0 20 0 0 big",
       "tx -1  Record \"tx\" has height 20: it must be above 0 and at most 10"},
      {"tm 0 x", "tm -1  Record \"tm\" has height 0: it must be above 0 and at most 10"},
      // Nobody can answer a cursor here.
      {"cc 0 0 0", "cc -1 0.5 0.4 0  No user can answer \"cc\": headless without --input"},
  };
  std::string script, want;
  for (const auto &c : cases) {
    script += std::string(c.line) + "\n";
    want += std::string(c.reply) + "\n";
  }
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, want);
}

struct ErrorCase {
  std::vector<std::string> args;  // after the program, before the script
  std::string script;
  std::string out;  // stdout before the failure
  std::string err;  // exactly, or the start of it when it ends in "..."
};

TEST(Pv5ctl, ErrorsAreOneLineAndExitOne) {
  TempDir t;
  std::string name = "/pv5ctl-test-" + std::to_string(getpid());
  const ErrorCase cases[] = {
      {{}, "gd\nzz 1\ngd\n", "gd 0 1280 0.8\n", "pv5ctl: line 2: unknown command 'zz'\n"},
      {{}, "cr 1 0 0\n", "", "pv5ctl: line 1: usage: cr W TOP LEFT RIGHT BOTTOM\n"},
      {{}, "dr 1 1 0 0.1\n", "", "pv5ctl: line 1: points come as X Y pairs\n"},
      {{}, "st 1 1 0 1 0\n", "", "pv5ctl: line 1: colours come as R G B triples\n"},
      {{}, "gr x\n", "", "pv5ctl: line 1: bad integer 'x'\n"},
      {{},
       "grid 1 /nonexistent/f 2 2 0 0 1 1 0 0 1 1 0 0 0 0\n",
       "",
       "pv5ctl: line 1: cannot open /nonexistent/f: No such file or directory\n"},
      {{"--size", "64"},
       "fi 0  0 0 1 1 0 1 1 0 ; 0  0 0 1 1 0 1 1 0\n",
       "",
       "pv5ctl: line 1: record of 80 bytes does not fit the 64-byte buffer: "
       "record too large: use a larger --size or split it\n"},
      {{"--server", "/nonexistent/pv5"},
       "gd\n",
       "",
       "pv5ctl: cannot run /nonexistent/pv5: No such file or directory\n"},
      {{"--display-size", "big"}, "gd\n", "", "pv5ctl: bad display size 'big' (WxH)\n"},
      // The same reader as pv5's own option: nothing may follow the height.
      {{"--display-size", "12x34junk"}, "gd\n", "", "pv5ctl: bad display size '12x34junk' (WxH)\n"},
      {{"--display-size", "40000x10"}, "gd\n", "", "pv5ctl: bad display size '40000x10' (WxH)\n"},
      {{"--bogus"},
       "gd\n",
       "",
       "pv5ctl: unknown option '--bogus' (pv5ctl --help lists the options)\n"},
      {{}, "axes 1 0 1 two 2\n", "", "pv5ctl: line 1: bad number 'two'\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 2 2\n",
       "cr 0\n",
       "pv5ctl: line 2: ylim: limits are equal (2 and 2)\n"},
      {{}, "plot 1 1 0 0 0 1 1\n", "", "pv5ctl: line 1: plot: no axes (use \"axes\" first)\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nmark hexagram 5 0 0.5 0.5\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: unknown marker 'hexagram' (circle, square, plus, cross; dot, "
       "filled-circle, filled-square; \"o\" circle, \"s\" square, ..."},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nscatter o 6 0 sizes 0.5 0.5\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: scatter: 3 numbers a point expected, 2 given\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nplot 1 1 3 0 0 1 1\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: colour 3: the table loaded by \"st\" has 0 colours\n"},
      {{}, "label z what\n", "", "pv5ctl: line 1: usage: label x|y|title TEXT...\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nlegend top\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: unknown legend place 'top' (best, upper left, upper right, lower left, "
       "lower right, outside right, off)\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nlabel series one\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: label series: no series (use \"plot\" or \"mark\" first)\n"},
      {{}, "gridlines maybe\n", "", "pv5ctl: line 1: usage: gridlines on|off\n"},
      {{},
       "contour 2 2 5 sunset 1 1 0 1 0 1 1 2 3 4\n",
       "",
       "pv5ctl: line 1: unknown colour map 'sunset' (known: ..."},
      {{}, "contour 2 2 x, viridis 1 1 0 1 0 1 1 2 3 4\n", "", "pv5ctl: line 1: bad level 'x'\n"},
      {{},
       "contourf 2 2 5 viridis 0 1 0 1 1 2 3\n",
       "",
       "pv5ctl: line 1: contourf: IW x IH samples expected, 3 given\n"},
      {{},
       "contourf 2 2 5 viridis 0 1 0 1 1 2 3 4\n",
       "",
       "pv5ctl: line 1: contourf: no axes (use \"axes\" first)\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nerrorbar 1 1 0 3 z 0 0 1 1\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: errorbar: 'z' is not y, x or xy\n"},
      {{},
       "cr 1 0 0 0.5 0.4\naxes 1 0 1 0 1\nerrorbar 1 1 0 3 xy 0 0 1 1\n",
       "cr 0\naxes 0\n",
       "pv5ctl: line 3: errorbar: points come as groups of 6 numbers\n"},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> argv = {PV5CTL_BIN, "--headless", "--name", name};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back("-");
    RunResult r = run_program(argv, c.script);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
    if (c.err.size() > 3 && c.err.compare(c.err.size() - 3, 3, "...") == 0)
      EXPECT_EQ(r.err.compare(0, c.err.size() - 3, c.err, 0, c.err.size() - 3), 0) << r.err;
    else
      EXPECT_EQ(r.err, c.err);
    // The server was stopped and no name is left behind.
    EXPECT_FALSE(file_exists("/dev/shm" + name));
    EXPECT_FALSE(file_exists("/dev/shm/sem." + name.substr(1)));
  }
}

// The data-unit commands: axes, labels (before and after), a curve and
// markers, each answered by its reply line; the red curve lands inside the
// axes' box and reaches across it (limits fixed at 0..10 cut it); what
// the server refuses is a reply line with its reason, not a failed script.
TEST(Pv5ctl, DataUnitCommands) {
  TempDir t;
  std::string snaps = t.path + "/snaps";
  std::string script =
      "cr 1 0 0 1 0.6\n"
      "st 1 1 0  0 0 0  1 0 0\n"
      "label x time (s)\n"
      "axes 1 0 10 1 1000 ylog box 0.1 0.1 0.9 0.9\n"
      "label title late\n"
      "plot 3 1 1 -5 1 5 100 20 1000\n"
      "mark filled-square 9 1 5 100\n"
      "text 5 100 12 0 a note\n"
      "fl\n"
      "axes 1 auto auto auto auto ylog box 0 0 0.1 0.1\n"
      "plot 1 1 0 1 -1 2 0\n"
      "axlim 1 7 0 1 0 1\n"
      "axes 1 auto auto auto auto box 0.5 0 1 0.5\n"
      "image 2 2 viridis auto auto 1 0 1 0 1 1 2 3 4\n"
      "image 2 2 viridis 3 1 0 0 1 0 1 1 2 3 4\n";
  RunResult r = run_program(
      {PV5CTL_BIN, "--headless", "--display-size", "1000x800", "--snapshot-dir", snaps, "-"},
      script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\nst 0\nlabel 0\naxes 0\nlabel 0\nplot 0\nmark 0\ntext 0\nfl 0\naxes 0\n"
            "plot -1  Record \"as\": the y axis is log and no data of axes is above 0\n"
            "axlim -1  Record \"al\": axes 7 is not in window 1\n"
            "axes 0\nimage 0\n"
            "image -1  Record \"ai\" has vmin 3, vmax 1: each finite or NaN, vmin below vmax\n");
  Image img;
  ASSERT_TRUE(load_png(snaps + "/window1.png", &img));
  // The box: x 100..900, rows 60..540.
  int lo = img.w, hi = -1;
  for (int col = 0; col < img.w; col++) {
    for (int y = 0; y < img.h; y++) {
      if (img.at(col, y) != 0xff0000u) continue;
      ASSERT_TRUE(col >= 99 && col <= 901 && y >= 59 && y <= 541) << col << "," << y;
      lo = std::min(lo, col), hi = std::max(hi, col);
    }
  }
  EXPECT_GT(hi - lo, 500);
}

// The commands of the axes pv5 keeps: each reply line with its number or
// its limits; a refusal with the server's reason; the saved page's size.
TEST(Pv5ctl, KeptAxesCommands) {
  TempDir t;
  std::string pdf = t.path + "/page.pdf";
  std::string script =
      "cr 1 0 0 0.4 0.3\n"
      "subplot 1 1 2 0 1\n"
      "axlabel 1 0 title Two words\n"
      "series 1 0 curve 0 1.5 1 0 0 0 0 1 1\n"
      "series 1 0 markers 1 6 0 0 1 0.5 0.5\n"
      "axlim 1 0 0 4 auto auto\n"
      "setdata 1 0 0 0 0 3 1\n"
      "view 1 0\n"
      "axlim 1 0 1 1 auto auto\n"
      "savepage 1 " +
      pdf + " 5 2\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\nsubplot 0 0\naxlabel 0\nseries 0 0\nseries 0 1\naxlim 0\nsetdata 0\n"
            "view 0 0 4 -0.050000000000000003 1.05\n"
            "axlim -1  Record \"al\" has lim[0] equal to lim[1] (1): the x axis would be empty\n"
            "savepage 0\n");
  RunResult pi = run_program({"/usr/bin/pdfinfo", pdf});
  EXPECT_NE(pi.out.find("Page size:       360 x 144 pts"), std::string::npos) << pi.out;
}

// Labels, the legend, grid lines and lines across, from a script: each
// label in the saved PDF; a line outside the data leaves the limits alone.
TEST(Pv5ctl, LegendGridAndLines) {
  TempDir t;
  std::string pdf = t.path + "/legend.pdf";
  std::string script =
      "cr 1 0 0 0.5 0.4\n"
      "axes 1 auto auto auto auto\n"
      "plot 1.5 1 0 0 0 1 1\n"
      "label series rising line\n"
      "mark circle 6 0 0.5 0.2\n"
      "label series one point\n"
      "legend upper left\n"
      "gridlines on\n"
      "hline 50 1 2 0\n"
      "vline 0.5 1 1 0\n"
      "save 1 " +
      pdf + "\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\naxes 0\nplot 0\nlabel 0\nmark 0\nlabel 0\nlegend 0\ngridlines 0\nhline 0\n"
            "vline 0\nsave 0\n");
  RunResult text = run_program({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(text.out.find("rising line"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("one point"), std::string::npos) << text.out;
}

// Contour lines and bands: levels counted or listed, a colour map or one
// colour of the table, the server's refusal of levels that do not
// increase; the lines in their colour inside the axes' box.
TEST(Pv5ctl, ContourLinesAndBands) {
  TempDir t;
  std::string snaps = t.path + "/snaps";
  const std::string grid = " -1 1 -1 1 2 1 2 1 0 1 2 1 2\n";  // a bowl around (0, 0)
  std::string script =
      "cr 1 0 0 1 0.6\n"
      "st 1 1 0  0 0 0  1 0 0\n"
      "axes 1 -1 1 -1 1 box 0.1 0.1 0.9 0.9\n"
      "contourf 3 3 4 viridis" +
      grid + "contour 3 3 0.5, 1 2 1" + grid + "contour 3 3 1,0.5 1 2 1" + grid + "fl\n";
  RunResult r = run_program(
      {PV5CTL_BIN, "--headless", "--display-size", "1000x800", "--snapshot-dir", snaps, "-"},
      script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\nst 0\naxes 0\ncontourf 0\ncontour 0\n"
            "contour -1  Record \"ac\" has level[1] 0.5 after 1: levels increase\nfl 0\n");
  Image img;
  ASSERT_TRUE(load_png(snaps + "/window1.png", &img));
  // The level 0.5 is a diamond about the centre of the box (x 100..900,
  // rows 60..540), half way to the middle of each side.
  int red = 0;
  for (int y = 0; y < img.h; y++)
    for (int col = 0; col < img.w; col++) {
      if (img.at(col, y) != 0xff0000u) continue;
      red++;
      ASSERT_TRUE(col >= 290 && col <= 710 && y >= 170 && y <= 430) << col << "," << y;
    }
  EXPECT_GT(red, 200);
}

// "contourf ... colorbar": the bar shows every band's colour, the top
// band's too though no sample reaches it; without the word there is none.
TEST(Pv5ctl, BandsWithAColourBar) {
  for (bool bar : {true, false}) {
    SCOPED_TRACE(bar);
    TempDir t;
    std::string snaps = t.path + "/snaps";
    std::string script = std::string("cr 1 0 0 1 0.6\naxes 1 0 1 0 1 box 0.1 0.1 0.9 0.9\n") +
                         "contourf 2 2 0,1,2 viridis" + (bar ? " colorbar" : "") +
                         " 0 1 0 1 0.5 0.5 0.5 0.5\nfl\n";
    RunResult r = run_program(
        {PV5CTL_BIN, "--headless", "--display-size", "1000x800", "--snapshot-dir", snaps, "-"},
        script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "cr 0\naxes 0\ncontourf 0\nfl 0\n");
    Image img;
    ASSERT_TRUE(load_png(snaps + "/window1.png", &img));
    // The samples all lie in the lower band (viridis' start); the upper
    // band's colour (its end, 253 231 37) only on the bar.
    int top = 0;
    for (int y = 0; y < img.h; y++)
      for (int col = 0; col < img.w; col++) {
        uint32_t p = img.at(col, y);
        top += abs(int(p >> 16 & 255) - 253) <= 2 && abs(int(p >> 8 & 255) - 231) <= 2 &&
               abs(int(p & 255) - 37) <= 2;
      }
    if (bar)
      EXPECT_GT(top, 100);
    else
      EXPECT_EQ(top, 0);
  }
}

// Error bars from a script: y bars, then bars on both axes; their ends
// move the automatic limits the view reports; their label is in the saved
// PDF; a negative error is the server's refusal on the reply line.
TEST(Pv5ctl, ErrorBars) {
  TempDir t;
  std::string pdf = t.path + "/bars.pdf";
  std::string script =
      "cr 1 0 0 0.5 0.4\n"
      "axes 1 auto auto auto auto\n"
      "errorbar 1.5 1 0 4 y 1 5 1 2 2 4 2 1\n"
      "label series measured\n"
      "errorbar 1 2 0 3 xy 3 5 0.5 0.5 1 7\n"
      "errorbar 1 1 0 3 y 1 1 -1 1\n"
      "legend best\n"
      "view 1 0\n"
      "save 1 " +
      pdf + "\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("view")),
            "cr 0\naxes 0\nerrorbar 0\nlabel 0\nerrorbar 0\nerrorbar -1  Record \"ar\" has "
            "ylo[0] -1: an error is finite and 0 or more (NaN: none)\nlegend 0\n");
  double lim[4];
  ASSERT_EQ(sscanf(r.out.c_str() + r.out.find("view"), "view 0 %lf %lf %lf %lf", &lim[0], &lim[1],
                   &lim[2], &lim[3]),
            4)
      << r.out;
  // x from the first point to 3 + 7, y from 4 - 2 down to 5 + 2 up.
  EXPECT_LE(lim[0], 1);
  EXPECT_GE(lim[1], 10);
  EXPECT_LE(lim[2], 2);
  EXPECT_GE(lim[3], 7);
  RunResult text = run_program({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(text.out.find("measured"), std::string::npos) << text.out;
}

// A scatter with sizes and values of its points, open triangles, a colour
// bar and the legend: each line answered, the label in the saved PDF; a
// negative size is the server's refusal, on its reply line.
TEST(Pv5ctl, ScatterWithSizesAndValues) {
  TempDir t;
  std::string pdf = t.path + "/scatter.pdf";
  std::string script =
      "cr 1 0 0 0.5 0.4\n"
      "axes 1 0 1 0 1\n"
      "scatter ^ 6 0 open sizes values viridis auto auto colorbar 0.2 0.5 10 1 0.8 0.5 20 3\n"
      "label series peaks\n"
      "legend upper left\n"
      "scatter * 6 0 sizes 0.5 0.5 -1\n"
      "save 1 " +
      pdf + "\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\naxes 0\nscatter 0\nlabel 0\nlegend 0\n"
            "scatter -1  Record \"am\" has size[0] -1 points, outside 0..100\nsave 0\n");
  RunResult text = run_program({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(text.out.find("peaks"), std::string::npos) << text.out;
}

// The cursor through pv5ctl: the key and the text typed into the headless
// input while pv5ctl waits come back on its reply lines.
TEST(Pv5ctl, CursorAnsweredThroughInput) {
  TempDir t;
  std::string fifo = t.path + "/input", out = t.path + "/out", script = t.path + "/script";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fd = open(fifo.c_str(), O_RDWR);  // never blocks, and keeps the FIFO open
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_file(script, "cr 1 0 0 0.5 0.4\ncc 0 0 0\nct 0 0 0\ngd\n"));
  int pid = spawn_program({PV5CTL_BIN, "--headless", "--display-size", "1000x800", "--snapshot-dir",
                           t.path, "--input", fifo, script},
                          {"", out, ""});
  ASSERT_GT(pid, 0);
  // The cross hair is up once the cursor has presented the plot, then the
  // plot with its overlay.
  std::string log = t.path + "/events.log";
  EXPECT_TRUE(wait_file_lines(log, "flush 1", 2)) << read_file(log);
  std::string keys = "key q\n";
  EXPECT_EQ(write(fd, keys.data(), keys.size()), ssize_t(keys.size()));
  EXPECT_TRUE(wait_file_lines(log, "flush 1", 4)) << read_file(log);
  keys = "text a b\nkey return\n";
  EXPECT_EQ(write(fd, keys.data(), keys.size()), ssize_t(keys.size()));
  int st = 0;
  if (!wait_exited(pid, kWaitMs, &st)) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  close(fd);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // The mouse never entered the window: the centre, y = 0.5 * 400 / 500.
  EXPECT_EQ(read_file(out), "cr 0\ncc 0 0.5 0.4 113\nct 0 0.5 0.4 \"a b\"\ngd 0 1000 0.8\n");
}

// A regular input file: pv5ctl's cursors take its answers in file order,
// with drawing between them, and the same on every run.
TEST(Pv5ctl, RegularInputFileAnswersInOrder) {
  TempDir t;
  std::string input = t.path + "/input.txt";
  ASSERT_TRUE(
      write_file(input, "pointer 250 100\nkey q\nclick 125 150 middle\ntext a b\nkey return\n"));
  const std::string script =
      "cr 1 0 0 0.5 0.4\ndr 0 1 0 0.1 0.1 0.9 0.7\ncc 0 0 0\nfl\ncc 0 0 0\ndr 2 4 0 0 0 1 0.5\nct "
      "0 0 0\n";
  for (int run = 0; run < 5; run++) {
    RunResult r = run_program({PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--display-size",
                               "1000x800", "--input", input, "-"},
                              script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "cr 0\ndr 0\ncc 0 0.5 0.6 113\nfl 0\ncc 0 0.25 0.5 68\ndr 0\nct 0 0.25 0.5 \"a b\"\n")
        << run;
  }
}

// The lines that explore axes are no answers: in a regular file they act
// at once, the cursor still waits for the key after them, and the cross
// hair starts where the last of them left the mouse.
TEST(Pv5ctl, ExploringLinesAreNoCursorAnswers) {
  TempDir t;
  std::string input = t.path + "/input.txt";
  ASSERT_TRUE(write_file(input,
                         "key home\ndrag 100 100 300 250\nscroll 200 150 up 2\n"
                         "drag 320 240 300 250 shift+middle\nkey q\n"));
  RunResult r = run_program({PV5CTL_BIN, "--server", PV5_BIN, "--headless", "--display-size",
                             "1000x800", "--input", input, "-"},
                            "cr 1 0 0 0.5 0.4\ncc 0 0 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "cr 0\ncc 0 0.6 0.3 113\n");
}

}  // namespace

// Text, its measure and saving from a script: the text is the rest of the
// line as typed, '#' and spaces included; --keep and --save-dir reach pv5.
TEST(Pv5ctl, TextAndSave) {
  TempDir t;
  std::string script =
      "cr 1 0 0 0.5 0.4\n"
      "tx 0.1 0.2 0 0.05 0 0 Peak  #3 (kPa)\n"
      "tm 0.05 Peak  #3 (kPa)\n"
      "tm 0 x\n"
      "save 1 " +
      t.path +
      "/f.pdf\n"
      "save 1 " +
      t.path +
      "/f.png 2\n"
      "save 1 " +
      t.path +
      "/f.gif\n"
      "save 1 " +
      t.path + "/f.png 7\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "--display-size", "1000x800", "--keep", "16",
                             "--save-dir", t.path, "-"},
                            script);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t i = 0, e; (e = r.out.find('\n', i)) != std::string::npos; i = e + 1)
    lines.push_back(r.out.substr(i, e - i));
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[1], "tx 0");
  float w = 0, h = 0, d = 0;
  ASSERT_EQ(sscanf(lines[2].c_str(), "tm 0 %f %f %f", &w, &h, &d), 3) << lines[2];
  EXPECT_GT(w, 0.2f);
  EXPECT_GT(h, 0.05f);
  EXPECT_EQ(lines[3].rfind("tm -1  ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "save 0");
  EXPECT_EQ(lines[5], "save 0");
  EXPECT_EQ(lines[6].rfind("save -1  ", 0), 0u) << lines[6];
  EXPECT_EQ(lines[7], "save -1  Record \"sv\": scale 7 is outside 1..4");
  RunResult tt = run_program({"/usr/bin/pdftotext", t.path + "/f.pdf", "-"});
  EXPECT_NE(tt.out.find("Peak #3 (kPa)"), std::string::npos) << tt.out;
  Image img;
  ASSERT_TRUE(load_png(t.path + "/f.png", &img));
  EXPECT_EQ(img.w, 1000);
  EXPECT_EQ(img.h, 800);

  RunResult bad = run_program({PV5CTL_BIN, "--headless", "--keep", "lots", "-"}, "gd\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("bad --keep lots"), std::string::npos) << bad.err;
}

// A time axis over two days reads as hours with the date at its end; the
// colour bar's label shows beside the bar; an axis both log and time, and
// equal aspect on a log axis, are refused with the server's reason.
TEST(Pv5ctl, TimeAxesAndTheColourBarsLabel) {
  TempDir t;
  std::string pdf = t.path + "/time.pdf";
  std::string script =
      "cr 1 0 0 0.5 0.3\n"
      "subplot 1 1 2 0 0\n"
      "axlim 1 0 1709251200 1709424000 0 1 xtime\n"
      "series 1 0 curve 0 1.5 1 0 0 1709251200 0 1709424000 1\n"
      "axlim 1 0 auto auto auto auto xlog xtime\n"
      "axlim 1 0 auto auto auto auto ylog equal\n"
      "axes 1 auto auto auto auto box 0.5 0 1 1 equal\n"
      "image 2 2 viridis auto auto 1 0 1 0 1 0 1 2 3\n"
      "axlabel 1 1 cbar Kelvin\n"
      "savepage 1 " +
      pdf + " 8 3\n";
  RunResult r = run_program({PV5CTL_BIN, "--headless", "-"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "cr 0\nsubplot 0 0\naxlim 0\nseries 0 0\n"
            "axlim -1  Record \"al\" has log 5: the x axis cannot be both log and time\n"
            "axlim -1  Record \"al\" has log 18: equal aspect takes two linear axes\n"
            "axes 0\nimage 0\naxlabel 0\nsavepage 0\n");
  RunResult txt = run_program({"/usr/bin/pdftotext", pdf, "-"});
  EXPECT_NE(txt.out.find("2024-03-01"), std::string::npos) << txt.out;
  size_t hours = 0;
  for (size_t p = txt.out.find(":00"); p != std::string::npos; p = txt.out.find(":00", p + 1))
    hours++;
  EXPECT_GE(hours, 4u) << txt.out;
  EXPECT_LE(hours, 10u) << txt.out;
  EXPECT_NE(txt.out.find("Kelvin"), std::string::npos) << txt.out;
}
