// "$...$" to pango markup.  The output is flat: one span per run of text at
// one size and height, each with its absolute size (a percentage of the
// layout's font) and rise, because pango neither multiplies nested
// percentages nor adds nested rises.
#include "figure/mathtext.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const struct {
  const char *name, *utf8;
} kSymbols[] = {
    {"alpha", "α"},     {"beta", "β"},       {"gamma", "γ"},   {"delta", "δ"},
    {"epsilon", "ϵ"},   {"varepsilon", "ε"}, {"zeta", "ζ"},    {"eta", "η"},
    {"theta", "θ"},     {"vartheta", "ϑ"},   {"iota", "ι"},    {"kappa", "κ"},
    {"lambda", "λ"},    {"mu", "μ"},         {"nu", "ν"},      {"xi", "ξ"},
    {"omicron", "ο"},   {"pi", "π"},         {"rho", "ρ"},     {"sigma", "σ"},
    {"tau", "τ"},       {"upsilon", "υ"},    {"phi", "ϕ"},     {"varphi", "φ"},
    {"chi", "χ"},       {"psi", "ψ"},        {"omega", "ω"},   {"Gamma", "Γ"},
    {"Delta", "Δ"},     {"Theta", "Θ"},      {"Lambda", "Λ"},  {"Xi", "Ξ"},
    {"Pi", "Π"},        {"Sigma", "Σ"},      {"Upsilon", "Υ"}, {"Phi", "Φ"},
    {"Psi", "Ψ"},       {"Omega", "Ω"},      {"pm", "±"},      {"mp", "∓"},
    {"times", "×"},     {"cdot", "·"},       {"degree", "°"},  {"circ", "∘"},
    {"infty", "∞"},     {"approx", "≈"},     {"sim", "∼"},     {"propto", "∝"},
    {"leq", "≤"},       {"geq", "≥"},        {"neq", "≠"},     {"partial", "∂"},
    {"nabla", "∇"},     {"sqrt", "√"},       {"hbar", "ħ"},    {"ell", "ℓ"},
    {"AA", "Å"},        {"prime", "′"},      {"to", "→"},      {"rightarrow", "→"},
    {"leftarrow", "←"}, {"ldots", "…"},      {"cdots", "⋯"},   {"int", "∫"},
    {"sum", "∑"},       {"prod", "∏"},       {"perp", "⊥"},    {"parallel", "∥"},
    {"quad", "\u2003"},
};

const double kScale = 0.7;      // a script's size beside its base
const double kRiseSup = 0.36;   // of the base's size, up
const double kRiseSub = -0.18;  // and down

struct state {
  std::string *out;
  double em;  // pango units of the layout's font
  // The run being gathered, and its size (fraction of the font) and rise.
  std::string run;
  double size, rise;
};

void escape(const char *p, size_t n, std::string *o) {
  for (size_t i = 0; i < n; i++) switch (p[i]) {
      case '&':
        *o += "&amp;";
        break;
      case '<':
        *o += "&lt;";
        break;
      case '>':
        *o += "&gt;";
        break;
      case '\'':
        *o += "&apos;";
        break;
      case '"':
        *o += "&quot;";
        break;
      default:
        *o += p[i];
    }
}

void flush(state *st) {
  if (st->run.empty()) return;
  if (st->size == 1 && st->rise == 0) {
    *st->out += st->run;
  } else {
    char head[96];
    snprintf(head, sizeof head, "<span size=\"%.2f%%\" rise=\"%ld\">", st->size * 100,
             lround(st->rise * st->em));
    *st->out += head;
    *st->out += st->run;
    *st->out += "</span>";
  }
  st->run.clear();
}

// Appends text (already escaped) at size and rise.
void emit(state *st, const std::string &t, double size, double rise) {
  if (size != st->size || rise != st->rise) flush(st), st->size = size, st->rise = rise;
  st->run += t;
}

// Bytes of the UTF-8 character at p (1 for a stray byte).
size_t char_len(const char *p) {
  unsigned char c = (unsigned char)*p;
  size_t n = c < 0x80 ? 1 : c >> 5 == 6 ? 2 : c >> 4 == 14 ? 3 : c >> 3 == 30 ? 4 : 1;
  for (size_t i = 1; i < n; i++)
    if (!p[i]) return i;
  return n;
}

// Math from p to end (exclusive) at size and rise; one atom when atom.
// Answers where it stopped.
const char *math(state *st, const char *p, const char *end, double size, double rise, bool atom) {
  while (p < end) {
    char c = *p;
    if (c == '{') {
      // A group: up to its matching brace.
      int depth = 1;
      const char *q = p + 1;
      while (q < end && depth) {
        if (*q == '\\' && q + 1 < end)
          q++;
        else if (*q == '{')
          depth++;
        else if (*q == '}')
          depth--;
        if (depth) q++;
      }
      math(st, p + 1, q, size, rise, false);
      p = q < end ? q + 1 : q;
    } else if (c == '}') {
      p++;  // a stray closing brace
      continue;
    } else if (c == '^' || c == '_') {
      double s = size * kScale, r = rise + (c == '^' ? kRiseSup : kRiseSub) * size;
      p++;
      while (p < end && *p == ' ') p++;
      if (p < end) p = math(st, p, end, s, r, true);
    } else if (c == '\\' && p + 1 < end) {
      const char *q = p + 1;
      while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) q++;
      if (q == p + 1) {  // "\" and one character: that character, or a space
        size_t n = char_len(q);
        std::string t;
        if (*q == ',')
          t = "\u2009";  // thin
        else if (*q == ':' || *q == ';')
          t = "\u2005";  // medium
        else
          escape(q, n, &t);
        emit(st, t, size, rise);
        p = q + n;
      } else {
        std::string name(p + 1, q), t;
        const char *sym = nullptr;
        for (auto &k : kSymbols)
          if (name == k.name) sym = k.utf8;
        if (sym)
          t = sym;
        else
          escape(p, size_t(q - p), &t);  // unknown: as written
        emit(st, t, size, rise);
        p = q;
      }
    } else if (c == '-') {
      emit(st, "−", size, rise);  // a minus sign, not a hyphen
      p++;
    } else {
      size_t n = char_len(p);
      std::string t;
      escape(p, n, &t);
      emit(st, t, size, rise);
      p += n;
    }
    if (atom) break;
  }
  return p;
}

// The closing "$" of a span opened just before p, or null.
const char *closing(const char *p) {
  for (; *p; p++) {
    if (*p == '\\' && p[1]) {
      p++;
      continue;
    }
    if (*p == '$') return p;
  }
  return nullptr;
}

}  // namespace

bool fig_math_markup(const char *s, double em, std::string *out) {
  // Only a text with a whole span is math at all.
  bool any = false;
  for (const char *p = s; *p && !any; p++) {
    if (*p == '\\' && p[1])
      p++;
    else if (*p == '$')
      any = closing(p + 1) != nullptr;
  }
  if (!any) return false;
  std::string o;
  state st{&o, em, {}, 1, 0};
  const char *p = s;
  while (*p) {
    const char *e = nullptr;
    if (*p == '\\' && p[1] == '$') {
      emit(&st, "$", 1, 0);
      p += 2;
    } else if (*p == '$' && (e = closing(p + 1)) != nullptr) {
      math(&st, p + 1, e, 1, 0, false);
      p = e + 1;
    } else {
      std::string t;
      size_t n = char_len(p);
      escape(p, n, &t);
      emit(&st, t, 1, 0);
      p += n;
    }
  }
  flush(&st);
  *out = o;
  return true;
}
