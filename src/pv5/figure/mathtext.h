// Math in text (mathtext.cc): "$...$" spans of a small TeX-like subset
// turned into pango markup, a pure translation that the text code lays out.
#ifndef PV5_FIGURE_MATHTEXT_H
#define PV5_FIGURE_MATHTEXT_H

#include <string>

/// Pango markup for s when it holds a math span, a "$" ... "$" pair (a "\$"
/// is a dollar sign, not a delimiter): outside spans the text as it is
/// (markup characters escaped); inside, "^{...}" and "_{...}" (or "^x",
/// "_x", one character or command) set smaller (0.7 of their base) and
/// raised or lowered, nesting; "\alpha" .. "\omega", "\Gamma" .. "\Omega"
/// and a few symbols ("\pm", "\times", "\cdot", "\degree", "\infty",
/// "\approx", "\leq", ...) become their characters; braces group and are
/// not drawn; "-" is the minus sign U+2212; "\," "\;" and "\quad" are
/// spaces; "\" and another character is that character.  A size and a
/// rise are given per run as a percentage of the layout's font and in
/// pango units of a font of em pango units.  false (out untouched) for a
/// text without a math span: it is drawn exactly as given.
bool fig_math_markup(const char *s, double em, std::string *out);

#endif  // PV5_FIGURE_MATHTEXT_H
