// The ticks and labels an axis shows, read back as a reader would: each
// label (with the axis end's multiplier and offset) must give its tick's
// value, every label of an axis has one format, and there are 4 to 10.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

#include "ticks.h"

namespace {

// A label as plain ASCII: U+2212 and the superscripts back to "-" and
// digits after "e"; "×10ⁿ" becomes "e" n.  "2×10⁻³" -> "2e-3".
std::string ascii(const std::string &s) {
  static const char *const sup[10] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    auto at = [&](const char *u) { return s.compare(i, strlen(u), u) == 0; };
    if (at("−")) {
      out += '-', i += strlen("−");
    } else if (at("×10")) {
      out += 'e', i += strlen("×10");
    } else if (at("⁻")) {
      out += '-', i += strlen("⁻");
    } else {
      bool digit = false;
      for (int d = 0; d < 10 && !digit; d++)
        if (at(sup[d])) out += char('0' + d), i += strlen(sup[d]), digit = true;
      if (!digit) {
        // A bare "10ⁿ" (no mantissa) is 1e n.
        if (s.compare(i, 2, "10") == 0 && i + 2 < s.size() && (unsigned char)s[i + 2] >= 0x80 &&
            (out.empty() || out.back() == ' ' || out.back() == '+' || out.back() == '-'))
          out += "1e", i += 2;
        else
          out += s[i++];
      }
    }
  }
  return out;
}

// Multiplier and offset of a corner text: "×10⁻⁶ +1000" -> 1e-6, 1000.
void corner_of(const std::string &c, double *mult, double *off) {
  *mult = 1, *off = 0;
  std::string a = ascii(c);
  const char *p = a.c_str();
  if (*p == 'e') {  // "×10ⁿ" came out as "en"
    char *end;
    *mult = pow(10.0, strtol(p + 1, &end, 10));
    p = end;
  }
  while (*p == ' ') p++;
  if (*p) *off = strtod(p, nullptr);
}

// The decimals a fixed label shows, or -1 for one with an exponent.
int decimals(const std::string &l) {
  if (l.find("×") != std::string::npos || l.find('e') != std::string::npos) return -1;
  size_t dot = l.find('.');
  return dot == std::string::npos ? 0 : int(l.size() - dot - 1);
}

const struct {
  const char *what;
  double lo, hi;
} kLinear[] = {
    {"unit", 0, 1},
    {"tiny", 1e-9, 3.5e-9},
    {"tiny, crossing zero", -2e-12, 7e-12},
    {"huge", 0, 7.3e12},
    {"huge, negative", -4e20, -1e20},
    {"negative", -0.05, -0.0004},
    {"crossing zero", -3.7, 12.2},
    {"thousands", 0, 37000},
    {"hundred thousands", 0, 370000},
    {"ten thousandths", 0.0001, 0.0009},
    {"narrow far from zero", 1000000.1, 1000000.5},
    {"narrow and negative", -20000.004, -20000.001},
    {"narrow, huge", 6.02214e23, 6.02219e23},
    {"reversed", 10, -10},
};

// Every linear range at every room from 4 to 10 labels: 4 to 10 ticks, as
// many as fit, one format (the same decimals, no exponent in a label, a
// multiplier at the axis end instead), and each label read back with the
// corner gives its tick.
TEST(AxisTicks, LinearRangesReadBackInOneFormat) {
  for (auto &c : kLinear)
    for (int room = 4; room <= 10; room++) {
      std::vector<double> major, minor;
      ASSERT_TRUE(ax_axis_ticks(c.lo, c.hi, false, room, &major, &minor)) << c.what;
      EXPECT_GE(major.size(), 4u) << c.what << " room " << room;
      EXPECT_LE(major.size(), 10u);
      // More than the room only where the room's own step gives under 4.
      std::vector<double> fit;
      bool ok = ax_linear_ticks(c.lo, c.hi, room, 0, &fit, nullptr, nullptr);
      if (major.size() > size_t(room)) {
        EXPECT_TRUE(!ok || fit.size() < 4u) << c.what << " room " << room;
      } else {
        EXPECT_TRUE(ok && fit.size() == major.size())
            << c.what << " room " << room << ": not the most that fit";
      }
      std::vector<std::string> labels;
      std::string corner;
      ax_axis_labels(major, false, &labels, &corner);
      ASSERT_EQ(labels.size(), major.size());
      double mult, off;
      corner_of(corner, &mult, &off);
      double step = fabs(major[1] - major[0]);
      std::set<std::string> seen;
      for (size_t i = 0; i < labels.size(); i++) {
        const std::string &l = labels[i];
        EXPECT_EQ(decimals(l), decimals(labels[0])) << c.what << ": " << l << " vs " << labels[0];
        EXPECT_NE(decimals(l), -1) << c.what << ": " << l;
        EXPECT_EQ(l.find('-'), std::string::npos) << c.what << ": ASCII minus in " << l;
        EXPECT_LE(l.size(), 10u) << c.what << ": long label " << l << " (corner " << corner << ")";
        EXPECT_TRUE(seen.insert(l).second) << c.what << ": " << l << " twice";
        double v = strtod(ascii(l).c_str(), nullptr) * mult + off;
        EXPECT_NEAR(v, major[i], step * 1e-6) << c.what << ": " << l << " with " << corner;
      }
    }
}

// What the labels and corners look like, for the cases a user meets.
TEST(AxisTicks, LabelsAsShown) {
  const struct {
    std::vector<double> ticks;
    std::vector<std::string> labels;
    std::string corner;
  } cases[] = {
      {{0, 0.2, 0.4, 0.6, 0.8, 1}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, ""},
      {{-10, -5, 0, 5, 10}, {"−10", "−5", "0", "5", "10"}, ""},
      {{0, 1e-5, 2e-5, 3e-5}, {"0", "1", "2", "3"}, "×10⁻⁵"},
      {{0.0001, 0.0002, 0.0003}, {"0.0001", "0.0002", "0.0003"}, ""},
      {{0, 50000, 100000, 150000}, {"0.0", "0.5", "1.0", "1.5"}, "×10⁵"},
      {{0, 2500, 5000, 7500, 10000}, {"0", "2500", "5000", "7500", "10000"}, ""},
      {{1000000.1, 1000000.2, 1000000.3}, {"0.1", "0.2", "0.3"}, "+10⁶"},
      {{-1.5e6 + 1, -1.5e6 + 2, -1.5e6 + 3}, {"1", "2", "3"}, "−1500000"},
      {{0.3}, {"0.3"}, ""},
      {{-2e-7}, {"−2×10⁻⁷"}, ""},
      {{2e22 + 1e17, 2e22 + 2e17, 2e22 + 3e17}, {"1", "2", "3"}, "×10¹⁷ +2×10²²"},
  };
  for (auto &c : cases) {
    std::vector<std::string> labels;
    std::string corner;
    ax_axis_labels(c.ticks, false, &labels, &corner);
    EXPECT_EQ(labels, c.labels) << c.labels[0];
    EXPECT_EQ(corner, c.corner) << c.labels[0];
  }
}

// Log axes, 1e-12 .. 1e12 and shorter: 4 to 10 labels, each 10ⁿ or m×10ⁿ
// that reads back as its tick, and minor ticks at 2..9 of each decade
// when every decade is labelled.
TEST(AxisTicks, LogRangesReadBack) {
  const struct {
    double lo, hi;
    bool minor_2_to_9;
  } cases[] = {{1e-12, 1e12, false}, {1e-3, 1e3, true}, {1, 1e5, true},    {0.8, 1.2e3, true},
               {1, 10, false},       {0.5, 20, false},  {3e-7, 4e-2, true}};
  for (auto &c : cases)
    for (int room = 4; room <= 10; room++) {
      std::vector<double> major, minor;
      ASSERT_TRUE(ax_axis_ticks(c.lo, c.hi, true, room, &major, &minor)) << c.lo;
      EXPECT_GE(major.size(), 4u) << c.lo << ".." << c.hi << " room " << room;
      EXPECT_LE(major.size(), 10u);
      std::vector<double> fit;
      if (major.size() > size_t(room) && ax_log_ticks(c.lo, c.hi, room, 0, &fit, nullptr)) {
        EXPECT_LT(fit.size(), 4u) << c.lo << ".." << c.hi << " room " << room;
      }
      std::vector<std::string> labels;
      std::string corner;
      ax_axis_labels(major, true, &labels, &corner);
      EXPECT_EQ(corner, "");
      for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_NE(labels[i].find("10"), std::string::npos) << labels[i];
        EXPECT_EQ(labels[i].find('e'), std::string::npos) << labels[i];
        double v = strtod(ascii(labels[i]).c_str(), nullptr);
        EXPECT_NEAR(log10(v), log10(major[i]), 1e-12) << labels[i] << " " << ascii(labels[i]);
      }
      bool decades = true;
      for (double v : major) decades &= fabs(log10(v) - round(log10(v))) < 1e-9;
      // Four decades in range or more: decades alone are labelled.
      if (floor(log10(c.hi) + 1e-9) - ceil(log10(c.lo) - 1e-9) >= 3) {
        EXPECT_TRUE(decades) << c.lo << ".." << c.hi << " room " << room;
      }
      if (c.minor_2_to_9 && decades && round(log10(major[1] / major[0])) == 1) {
        std::set<int> mant;
        for (double v : minor) mant.insert(int(lround(v / pow(10.0, floor(log10(v) + 1e-9)))));
        EXPECT_EQ(mant, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9})) << c.lo << " room " << room;
      }
    }
  std::vector<std::string> labels;
  std::string corner;
  ax_axis_labels({1e-12, 1e-6, 1, 1e6, 1e12}, true, &labels, &corner);
  EXPECT_EQ(labels, (std::vector<std::string>{"10⁻¹²", "10⁻⁶", "10⁰", "10⁶", "10¹²"}));
  ax_axis_labels({0.01, 0.02, 0.05, 0.1}, true, &labels, &corner);
  EXPECT_EQ(labels, (std::vector<std::string>{"10⁻²", "2×10⁻²", "5×10⁻²", "10⁻¹"}));
}

// Every tick of a log axis, major and minor, at any decade a double has
// (subnormals too), is the double nearest m x 10^d for a digit m: what
// strtod reads from "me d", never a product rounded twice.  Each range is
// asked twice, so that values computed once and kept are checked too.
TEST(AxisTicks, LogTicksAreTheNearestDoublesAtEveryDecade) {
  const struct {
    double lo, hi;
  } cases[] = {{1e-300, 1e300}, {1e-320, 1e-300}, {1e290, 1.7e308}, {3e-30, 2e-20},
               {1e-25, 1e25},   {2e22, 9e24},     {1, 1e3},         {5e-5, 3e-1}};
  auto nearest = [](double v) {
    int d0 = int(floor(log10(v)));
    char s[32];
    for (int d = d0 - 1; d <= d0 + 1; d++)
      for (int m = 1; m <= 9; m++) {
        snprintf(s, sizeof s, "%de%d", m, d);
        if (strtod(s, nullptr) == v) return true;
      }
    return false;
  };
  for (int pass = 0; pass < 2; pass++)
    for (const auto &c : cases)
      for (int room : {4, 10}) {
        std::vector<double> major, minor;
        ASSERT_TRUE(ax_log_ticks(c.lo, c.hi, room, 0, &major, &minor)) << c.lo << ".." << c.hi;
        ASSERT_FALSE(major.empty());
        for (const std::vector<double> *ticks : {&major, &minor})
          for (double v : *ticks) EXPECT_TRUE(nearest(v)) << v << " in " << c.lo << ".." << c.hi;
      }
}

TEST(AxisTicks, PrettyNumbers) {
  const struct {
    const char *in, *out;
  } cases[] = {{"-2", "−2"},        {"0.5", "0.5"},         {"1e-06", "10⁻⁶"},
               {"-1e+20", "−10²⁰"}, {"2.5e+07", "2.5×10⁷"}, {"-0", "0"}};
  for (auto &c : cases) EXPECT_EQ(ax_pretty_number(c.in), c.out) << c.in;
}

// ------------------------------------------------ time axes

double utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi,
  t.tm_sec = s;
  return double(timegm(&t));
}

// From seconds to centuries: the ticks at round calendar steps, labelled
// for the step, with the date at the axis end below a day.
TEST(TimeTicks, SecondsToCenturies) {
  const struct {
    double lo, hi;
    int room;
    std::vector<std::string> labels;
    std::string corner;
  } cases[] = {
      {utc(2026, 12, 13, 5, 0, 7),
       utc(2026, 12, 13, 5, 0, 27),
       6,
       {"05:00:10", "05:00:15", "05:00:20", "05:00:25"},
       "2026-12-13"},
      {utc(2026, 12, 13, 5, 0, 7),
       utc(2026, 12, 13, 5, 3, 0),
       8,
       {"05:00:30", "05:01:00", "05:01:30", "05:02:00", "05:02:30", "05:03:00"},
       "2026-12-13"},
      {utc(2026, 12, 13, 22, 10),
       utc(2026, 12, 14, 1, 50),
       5,
       {"23:00", "00:00", "01:00"},
       "2026-12-13"},
      {utc(2026, 12, 13, 5),
       utc(2026, 12, 17, 12),
       6,
       {"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17"},
       ""},
      {utc(2026, 10, 20),
       utc(2027, 3, 2),
       6,
       {"2026-11", "2026-12", "2027-01", "2027-02", "2027-03"},
       ""},
      {utc(2019, 6, 1), utc(2026, 12, 13), 5, {"2020", "2022", "2024", "2026"}, ""},
      {utc(1969, 3, 1), utc(2026, 12, 13), 8, {"1970", "1980", "1990", "2000", "2010", "2020"}, ""},
      {utc(1700, 1, 1), utc(2026, 12, 13), 5, {"1700", "1800", "1900", "2000"}, ""},
  };
  for (auto &c : cases) {
    std::vector<double> major;
    std::vector<std::string> labels;
    std::string corner;
    ASSERT_TRUE(ax_time_ticks(c.lo, c.hi, c.room, &major, &labels, &corner)) << c.labels[0];
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(corner, c.corner) << c.labels[0];
    ASSERT_EQ(major.size(), labels.size());
    for (double v : major) EXPECT_TRUE(v >= c.lo && v <= c.hi) << c.labels[0];
    // Each tick is the moment its label names (the date at the corner,
    // or the first of the month and year).
    for (size_t i = 0; i < major.size(); i++) {
      struct tm t;
      time_t w = time_t(major[i]);
      gmtime_r(&w, &t);
      char s[64];
      strftime(s, sizeof s, "%Y-%m-%d %H:%M:%S", &t);
      std::string full = s, l = labels[i];
      EXPECT_NE(full.find(l), std::string::npos) << full << " vs " << l;
      if (l.size() <= 7 && l.find(':') == std::string::npos) {  // months, years
        EXPECT_EQ(full.substr(l.size()),
                  std::string("-01-01 00:00:00").substr(l.size() == 4 ? 0 : 3))
            << full;
      }
    }
  }
  std::vector<double> major;
  std::vector<std::string> labels;
  std::string corner;
  EXPECT_FALSE(ax_time_ticks(5, 5, 6, &major, &labels, &corner));
  EXPECT_FALSE(ax_time_ticks(0, NAN, 6, &major, &labels, &corner));
  EXPECT_FALSE(ax_time_ticks(0, 1e15, 6, &major, &labels, &corner));
}

}  // namespace
