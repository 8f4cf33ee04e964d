// The headless input script's parser.  The script language (one action a
// line) is described in docs/protocol.md, "The headless backend"; platform.h
// says which events each action makes.  Blank lines and lines starting with
// '#' are skipped quietly.
#ifndef PV5_PLATFORM_INPUT_H
#define PV5_PLATFORM_INPUT_H

#include <string>

enum plat_input_verb {
  PLAT_IN_NONE,  // blank or comment
  PLAT_IN_KEY,
  PLAT_IN_TEXT,
  PLAT_IN_POINTER,
  PLAT_IN_CLICK,
  PLAT_IN_CLOSE,
  PLAT_IN_MOVE,
  PLAT_IN_RESIZE,
  PLAT_IN_DRAG,
  PLAT_IN_SCROLL,
  PLAT_IN_SAVE,  // key ctrl+s: what X11 makes of Ctrl+S
};

struct plat_input_action {
  plat_input_verb verb;
  // key: a = character (named: kPlatKeyHome...); pointer: a = X, b = Y;
  // click: a = X, b = Y, c = button (kPlatButton*); close: a = W;
  // move: a = W, b = X, c = Y; resize: a = W, b = WD, c = HT;
  // drag: a = X1, b = Y1, c = X2, d = Y2, e = button;
  // scroll: a = X, b = Y, c = clicks (> 0 up, < 0 down)
  int a, b, c, d, e;
  int mods;          // key, click, drag: kPlatMod* bits
  bool named;        // key: a is a key without a character
  std::string text;  // text: the characters to type
};

// Parses one line without its line end.  Answers 0, or -1 when the line is
// not one of the actions above.
int plat_input_parse(const char *line, plat_input_action *act);

#endif  // PV5_PLATFORM_INPUT_H
