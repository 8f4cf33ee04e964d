// "$...$" to pango markup: a table of texts and the markup they become, and
// every output parsed by pango itself (a markup error would draw nothing).
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>

#include "figure/mathtext.h"

namespace {

// em 1000 pango units: a superscript rises 360, a subscript drops 180, a
// script's script rises 0.7 of that again.
const double kEm = 1000;

TEST(MathText, PlainTextIsLeftAsGiven) {
  for (const char *s : {"", "x_1 and ^2", "a < b & c > \"d\"", "costs $5", "\\$x\\$", "100%"}) {
    std::string out = "untouched";
    EXPECT_FALSE(fig_math_markup(s, kEm, &out)) << s;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(MathText, SpansBecomeMarkup) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"$\\alpha$", "α"},
      {"$\\Omega \\pm \\times \\cdot 5\\degree$", "Ω ± × · 5°"},
      {"$x^2$", "x<span size=\"70.00%\" rise=\"360\">2</span>"},
      {"$x_i$", "x<span size=\"70.00%\" rise=\"-180\">i</span>"},
      {"$x^{10}$", "x<span size=\"70.00%\" rise=\"360\">10</span>"},
      {"$x^\\alpha$", "x<span size=\"70.00%\" rise=\"360\">α</span>"},
      {"$\\alpha^{2}_{i}$",
       "α<span size=\"70.00%\" rise=\"360\">2</span><span size=\"70.00%\" rise=\"-180\">i</span>"},
      {"$e^{x^2}$",
       "e<span size=\"70.00%\" rise=\"360\">x</span><span size=\"49.00%\" rise=\"612\">2</span>"},
      {"$x^{-1}$ s-1", "x<span size=\"70.00%\" rise=\"360\">−1</span> s-1"},
      // Outside the span, markup characters are escaped; "\$" is a dollar.
      {"a<b & $\\beta$ \\$3", "a&lt;b &amp; β $3"},
      {"$a<b$", "a&lt;b"},
      // Unknown commands as written; "\" and a character is that character;
      // braces group and vanish; a lone "$" stays.
      {"$\\foo \\{x\\}$", "\\foo {x}"},
      {"$T$ in \\degree C, $", "T in \\degree C, $"},
      {"$x^{2$", "x<span size=\"70.00%\" rise=\"360\">2</span>"},
      {"$x^$", "x"},
  };
  for (auto &c : cases) {
    std::string out;
    ASSERT_TRUE(fig_math_markup(c.in, kEm, &out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
    GError *err = nullptr;
    EXPECT_TRUE(pango_parse_markup(out.c_str(), -1, 0, nullptr, nullptr, nullptr, &err))
        << c.in << " -> " << out << ": " << (err ? err->message : "");
    if (err) g_error_free(err);
  }
}

}  // namespace
