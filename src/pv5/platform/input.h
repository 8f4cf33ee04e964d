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
};

struct plat_input_action {
  plat_input_verb verb;
  // key: a = character; pointer: a = X, b = Y; click: a = X, b = Y,
  // c = button (kPlatButton*); close: a = W;
  // move: a = W, b = X, c = Y; resize: a = W, b = WD, c = HT
  int a, b, c;
  std::string text;  // text: the characters to type
};

// Parses one line without its line end.  Answers 0, or -1 when the line is
// not one of the actions above.
int plat_input_parse(const char *line, plat_input_action *act);

#endif  // PV5_PLATFORM_INPUT_H
