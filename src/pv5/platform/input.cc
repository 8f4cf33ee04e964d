// The headless input source.  Lines are turned into events one at a time,
// and only when the queue is empty, so every action takes effect in script
// order relative to the events before it.  A FIFO is opened read-write and
// non-blocking: we hold a writer ourselves, so a test closing its end never
// makes the FIFO read as endless end-of-file.
//
// A regular file stands for a user who waits for each question: its lines
// are taken in order as fast as the loop asks, except that a line that
// answers a cursor (a key with a character, text, click) waits until a
// cursor is up, and the lines after it wait with it.  A text line types one character each time
// the cursor asks for an event, so what a cursor did not take is left for
// the next one.  Whatever the timing of the client, the same file gives the
// same answers.  A FIFO is written by someone who watches: its lines act
// at once.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input.h"
#include "internal.h"

static int in_fd = -1;
static bool in_eof;
static bool in_skip;     // dropping the rest of an overlong line
static bool in_regular;  // a regular file: answers wait for a cursor
static bool in_fifo;     // a FIFO: written by someone who watches
static std::string in_buf;
// A regular file's answer line waiting for a cursor, or the rest of a text
// line being typed (in_held_at: the next character).
static bool in_held;
static plat_input_action in_held_act;
static std::string in_held_line;
static size_t in_held_at;
static const size_t kMaxLine = 4096;
static const int kMaxScroll = 1000;  // wheel clicks in one scroll line
static const int kDragSteps = 4;     // dragged events along a drag line

// --------------------------------------------------------------- parsing

static bool int_token(const char **p, int *v) {
  while (**p == ' ' || **p == '\t') (*p)++;
  char *end;
  errno = 0;
  long n = strtol(*p, &end, 10);
  if (end == *p || errno || n < -1000000 || n > 1000000) return false;
  if (*end && *end != ' ' && *end != '\t') return false;
  *p = end;
  *v = int(n);
  return true;
}

static bool at_end(const char *p) {
  while (*p == ' ' || *p == '\t') p++;
  return *p == 0;
}

// Takes the modifier prefixes ("shift+", "ctrl+", in any order) off a key
// or button word into *mods; false for an unknown one.  A '+' that ends the
// word is the key itself ("key +", "key shift++").
static bool strip_mods(std::string *word, int *mods) {
  for (;;) {
    size_t plus = word->find('+');
    if (plus == std::string::npos || plus + 1 == word->size()) return true;
    std::string m = word->substr(0, plus);
    if (m == "shift") {
      *mods |= kPlatModShift;
    } else if (m == "ctrl") {
      *mods |= kPlatModControl;
    } else {
      return false;
    }
    word->erase(0, plus + 1);
  }
}

// The next blank-separated word.
static std::string word_token(const char **p) {
  while (**p == ' ' || **p == '\t') (*p)++;
  const char *w = *p;
  while (**p && **p != ' ' && **p != '\t') (*p)++;
  return std::string(w, size_t(*p - w));
}

// The optional button word of a click or drag: left (the default), middle,
// right, after any modifiers ("shift+left").
static int click_button(const char **p, int *button, int *mods) {
  std::string name = word_token(p);
  if (!strip_mods(&name, mods)) return -1;
  static const struct {
    const char *name;
    int button;
  } buttons[] = {{"", kPlatButtonLeft},
                 {"left", kPlatButtonLeft},
                 {"middle", kPlatButtonMiddle},
                 {"right", kPlatButtonRight}};
  for (const auto &b : buttons) {
    if (name == b.name) {
      *button = b.button;
      return 0;
    }
  }
  return -1;
}

// A key word without its modifiers: one character, or a key's name.  The
// modifiers change the character as X11 does: shift a lower-case letter to
// its capital, ctrl a letter to its control character (ctrl+c: 3); ctrl+s
// is no key at all but the save.
static int key_action(const std::string &name, plat_input_action *act) {
  static const struct {
    const char *name;
    int ch;
    bool named;
  } keys[] = {{"return", kPlatKeyReturn, false},       {"escape", kPlatKeyEscape, false},
              {"backspace", kPlatKeyBackspace, false}, {"tab", kPlatKeyTab, false},
              {"space", kPlatKeySpace, false},         {"home", kPlatKeyHome, true}};
  act->verb = PLAT_IN_KEY;
  if (name.size() == 1) {
    int c = (unsigned char)name[0];
    if ((act->mods & kPlatModControl) && (c == 's' || c == 'S')) {
      act->verb = PLAT_IN_SAVE;
      return 0;
    }
    if ((act->mods & kPlatModShift) && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if ((act->mods & kPlatModControl) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      c &= 0x1f;
    act->a = c;
    return 0;
  }
  for (const auto &k : keys) {
    if (name == k.name) {
      act->a = k.ch;
      act->named = k.named;
      return 0;
    }
  }
  return -1;
}

int plat_input_parse(const char *line, plat_input_action *act) {
  *act = plat_input_action{};
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == 0 || *p == '#') return 0;
  const char *w = p;
  while (*p && *p != ' ' && *p != '\t') p++;
  std::string verb(w, size_t(p - w));

  if (verb == "text") {
    if (*p == 0) return -1;
    act->verb = PLAT_IN_TEXT;
    act->text = p + 1;  // the rest of the line after one separator
    return 0;
  }
  if (verb == "key") {
    std::string name = word_token(&p);
    if (!at_end(p) || !strip_mods(&name, &act->mods) || name.empty()) return -1;
    return key_action(name, act);
  }
  if (verb == "scroll") {
    std::string dir;
    if (!int_token(&p, &act->a) || !int_token(&p, &act->b)) return -1;
    dir = word_token(&p);
    int n = 1;
    if (!at_end(p) && !int_token(&p, &n)) return -1;
    if (!at_end(p) || n < 1 || n > kMaxScroll || (dir != "up" && dir != "down")) return -1;
    act->verb = PLAT_IN_SCROLL;
    act->c = dir == "up" ? n : -n;
    return 0;
  }
  static const struct {
    const char *name;
    plat_input_verb verb;
    int nargs;
  } verbs[] = {{"pointer", PLAT_IN_POINTER, 2}, {"click", PLAT_IN_CLICK, 2},
               {"close", PLAT_IN_CLOSE, 1},     {"move", PLAT_IN_MOVE, 3},
               {"resize", PLAT_IN_RESIZE, 3},   {"drag", PLAT_IN_DRAG, 4}};
  for (const auto &v : verbs) {
    if (verb != v.name) continue;
    int *args[4] = {&act->a, &act->b, &act->c, &act->d};
    for (int i = 0; i < v.nargs; i++)
      if (!int_token(&p, args[i])) return -1;
    if (v.verb == PLAT_IN_CLICK && click_button(&p, &act->c, &act->mods) < 0) return -1;
    if (v.verb == PLAT_IN_DRAG && click_button(&p, &act->e, &act->mods) < 0) return -1;
    if (!at_end(p)) return -1;
    if (v.verb == PLAT_IN_RESIZE && (act->b < 1 || act->c < 1)) return -1;
    act->verb = v.verb;
    return 0;
  }
  return -1;
}

// --------------------------------------------------------------- acting

static void post(uint32_t cls, uint32_t kind, plat_window *win, int x, int y, int ch,
                 int mods = 0) {
  plat_event ev = {cls, kind, win, x, y, ch, mods};
  plat_post(&ev);
}

// The window with the keyboard focus: the active one shown.
static plat_window *focus_window() {
  for (plat_window *w = plat.windows; w; w = w->next)
    if (w->active && w->shown) return w;
  return nullptr;
}

// The mouse goes to (x, y); leaving the window it was in tells that
// window's handler at once, before the line's own events.  It is not
// queued: the queue holds what a script line makes, as it always has, so
// what a cursor or a test sees of the lines is unchanged.  (Lines are read
// only when the queue is empty, so nothing of the window waits there.)
// Answers the window now under it.
static plat_window *move_mouse(int x, int y) {
  plat_window *was = plat_window_at(plat.mouse_x, plat.mouse_y);
  plat_window *w = plat_window_at(x, y);
  plat.mouse_x = x;
  plat.mouse_y = y;
  if (was && was != w) {
    plat_event ev = {kPlatClassMouse, kPlatMouseExited, was, x, y, 0};
    plat_send_event_to_window(was, &ev);
  }
  return w;
}

// A press at the start, the pointer along the way in even steps, a release
// at the end; all in the window pressed in, as an X server's grab keeps it.
// A release outside that window tells it nothing more: the release itself
// says where the pointer is.
//
// A regular file's drag is handed to the window at once, as one step: a
// command may run before queued events, and a cursor it raises would take
// a queued press for its answer, which a drag line never is there.  Only
// a move to its end is queued, so that a cursor up meanwhile sees the
// pointer where the drag left it, as after a pointer line.  From a FIFO,
// as from a person, the events queue and a press answers a cursor.
static void drag(const plat_input_action &a) {
  plat_window *w = move_mouse(a.a, a.b);
  plat_event evs[kDragSteps + 2];
  int n = 0;
  evs[n++] = {kPlatClassMouse, kPlatMouseDown, w, a.a, a.b, a.e, a.mods};
  for (int i = 1; i <= kDragSteps; i++) {
    int x = a.a + (a.c - a.a) * i / kDragSteps, y = a.b + (a.d - a.b) * i / kDragSteps;
    evs[n++] = {kPlatClassMouse, kPlatMouseDragged, w, x, y, a.e, a.mods};
  }
  evs[n++] = {kPlatClassMouse, kPlatMouseUp, w, a.c, a.d, a.e, a.mods};
  plat.mouse_x = a.c;
  plat.mouse_y = a.d;
  // As one dispatch: a window disposed of meanwhile is freed after the
  // last step, which then goes past its handler.
  plat.depth++;
  for (int i = 0; i < n; i++) {
    if (in_regular) {
      plat_send_event_to_window(w, &evs[i]);
    } else {
      plat_post(&evs[i]);
    }
  }
  if (--plat.depth == 0) plat_free_doomed();
  if (in_regular) post(kPlatClassMouse, kPlatMouseMoved, plat_window_at(a.c, a.d), a.c, a.d, 0);
}

static void act_on(const plat_input_action &a, const std::string &line) {
  switch (a.verb) {
    case PLAT_IN_NONE:
      return;
    case PLAT_IN_KEY:
      post(kPlatClassKeyboard, a.named ? kPlatKeyNamedKeyDown : kPlatKeyRawKeyDown, focus_window(),
           0, 0, a.a, a.mods);
      return;
    case PLAT_IN_TEXT:
      for (unsigned char c : a.text)
        post(kPlatClassKeyboard, kPlatKeyRawKeyDown, focus_window(), 0, 0, c);
      return;
    case PLAT_IN_SAVE:
      if (plat_window *w = focus_window()) {
        post(kPlatClassWindow, kPlatWindowSave, w, 0, 0, 0, a.mods);
      } else {
        plat_diag("input: no window has the focus: %s", line.c_str());
      }
      return;
    case PLAT_IN_POINTER:
    case PLAT_IN_CLICK: {
      plat_window *w = move_mouse(a.a, a.b);
      if (a.verb == PLAT_IN_POINTER) {
        post(kPlatClassMouse, kPlatMouseMoved, w, a.a, a.b, 0);
      } else {
        post(kPlatClassMouse, kPlatMouseDown, w, a.a, a.b, a.c, a.mods);
        post(kPlatClassMouse, kPlatMouseUp, w, a.a, a.b, a.c, a.mods);
      }
      return;
    }
    case PLAT_IN_DRAG:
      drag(a);
      return;
    case PLAT_IN_SCROLL: {
      plat_window *w = move_mouse(a.a, a.b);
      post(kPlatClassMouse, kPlatMouseWheelMoved, w, a.a, a.b, a.c);
      return;
    }
    default:
      break;
  }
  plat_window *w = plat_window_by_tag(a.a);
  if (!w) {
    plat_diag("input: no window %d: %s", a.a, line.c_str());
    return;
  }
  if (a.verb == PLAT_IN_CLOSE) {
    post(kPlatClassWindow, kPlatWindowClose, w, 0, 0, 0);
    return;
  }
  plat_rect r = w->bounds;
  if (a.verb == PLAT_IN_MOVE) {
    r = {a.c, a.b, a.c + (r.bottom - r.top), a.b + (r.right - r.left)};
  } else {
    r.right = r.left + a.b;
    r.bottom = r.top + a.c;
  }
  plat_window_apply_bounds(w, &r);
  post(kPlatClassWindow, kPlatWindowBoundsChanged, w, 0, 0, 0);
}

// The lines a cursor can take for an answer: a key with a character, text,
// a click.  Named keys, the save, drags and the wheel never answer one.
static bool answers(const plat_input_action &a) {
  return (a.verb == PLAT_IN_KEY && !a.named) || a.verb == PLAT_IN_TEXT || a.verb == PLAT_IN_CLICK;
}

// The held line's next step, once a cursor is up: one character of a text
// line, or the whole key or click.
static void run_held() {
  if (in_held_act.verb == PLAT_IN_TEXT) {
    if (in_held_at < in_held_act.text.size()) {
      unsigned char c = (unsigned char)in_held_act.text[in_held_at++];
      post(kPlatClassKeyboard, kPlatKeyRawKeyDown, focus_window(), 0, 0, c);
    }
    if (in_held_at >= in_held_act.text.size()) in_held = false;
    return;
  }
  in_held = false;
  act_on(in_held_act, in_held_line);
}

static void run_line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  plat_input_action a;
  if (plat_input_parse(line.c_str(), &a) < 0) {
    plat_diag("input: unknown action skipped: %s", line.c_str());
    return;
  }
  if (in_regular && answers(a)) {
    in_held = !(a.verb == PLAT_IN_TEXT && a.text.empty());
    in_held_act = a;
    in_held_line = line;
    in_held_at = 0;
    return;
  }
  act_on(a, line);
}

// --------------------------------------------------------------- source

int plat_input_open(const char *path, char *err, size_t errlen) {
  struct stat st;
  int fd = -1;
  if (stat(path, &st) == 0) {
    fd = S_ISFIFO(st.st_mode) ? open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC)
                              : open(path, O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    plat_errtext(err, errlen, "cannot open input %s: %s", path, strerror(errno));
    return -1;
  }
  in_fd = fd;
  in_eof = false;
  in_skip = false;
  in_regular = S_ISREG(st.st_mode);
  in_fifo = S_ISFIFO(st.st_mode);
  in_held = false;
  in_buf.clear();
  return 0;
}

void plat_input_close() {
  if (in_fd >= 0) close(in_fd);
  in_fd = -1;
  in_eof = false;
  in_skip = false;
  in_held = false;
  in_fifo = false;
  in_buf.clear();
}

// A regular file is always readable: polling it makes sense only while
// lines can be taken, and then the step reads them without waiting anyway.
int plat_input_fd() { return in_eof || in_regular ? -1 : in_fd; }

bool plat_input_given() { return in_fd >= 0; }

bool plat_input_live() { return in_fd >= 0 && in_fifo; }

bool plat_input_ended() {
  if (in_fd < 0) return true;
  if (!in_eof) {
    // A regular file may hold its last lines unread yet: read now rather
    // than call it ended too early.  (A FIFO is never at its end.)
    return false;
  }
  return !in_held && (in_buf.empty() || in_skip);
}

bool plat_input_step(bool answering) {
  if (in_fd < 0) return false;
  for (;;) {
    if (in_held) {
      if (!answering) return false;
      run_held();
      return true;
    }
    size_t nl = in_buf.find('\n');
    if (nl != std::string::npos && in_skip) {
      in_buf.erase(0, nl + 1);
      in_skip = false;
      continue;
    }
    if (nl != std::string::npos) {
      std::string line = in_buf.substr(0, nl);
      in_buf.erase(0, nl + 1);
      run_line(line);
      return true;
    }
    if (in_eof) {
      if (in_buf.empty() || in_skip) return false;
      std::string line;
      line.swap(in_buf);
      run_line(line);  // a last line without its line end
      return true;
    }
    if (in_buf.size() > kMaxLine) {
      if (!in_skip) plat_diag("input: line longer than %zu bytes skipped", kMaxLine);
      in_buf.clear();
      in_skip = true;
    }
    char chunk[4096];
    ssize_t n = read(in_fd, chunk, sizeof chunk);
    if (n > 0) {
      in_buf.append(chunk, size_t(n));
    } else if (n == 0) {
      in_eof = true;
    } else if (errno != EINTR) {
      if (errno != EAGAIN) in_eof = true;
      return false;
    }
  }
}
