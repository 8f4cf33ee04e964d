// The headless input script: the grammar, line by line, and the events and
// window changes a script produces, read from a FIFO as a test driving the
// server would write it.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/tempdir.h"
#include "input_script.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// The grammar, line by line: what each line becomes, or that it is refused.
TEST(InputParse, Lines) {
  const int S = kPlatModShift, C = kPlatModControl;
  struct Case {
    const char *line;
    int status;
    plat_input_verb verb;
    int a, b, c, d, e, mods;
    bool named;
    const char *text;
  } cases[] = {
      {"key q", 0, PLAT_IN_KEY, 'q', 0, 0, 0, 0, 0, false, ""},
      {"key return", 0, PLAT_IN_KEY, 13, 0, 0, 0, 0, 0, false, ""},
      {"key escape", 0, PLAT_IN_KEY, 27, 0, 0, 0, 0, 0, false, ""},
      {"key backspace", 0, PLAT_IN_KEY, 8, 0, 0, 0, 0, 0, false, ""},
      {"key tab", 0, PLAT_IN_KEY, 9, 0, 0, 0, 0, 0, false, ""},
      {"  key   space  ", 0, PLAT_IN_KEY, 32, 0, 0, 0, 0, 0, false, ""},
      {"key 7", 0, PLAT_IN_KEY, '7', 0, 0, 0, 0, 0, false, ""},
      {"text ab c", 0, PLAT_IN_TEXT, 0, 0, 0, 0, 0, 0, false, "ab c"},
      {"text  x", 0, PLAT_IN_TEXT, 0, 0, 0, 0, 0, 0, false, " x"},
      {"pointer 10 -20", 0, PLAT_IN_POINTER, 10, -20, 0, 0, 0, 0, false, ""},
      {"click 0 0", 0, PLAT_IN_CLICK, 0, 0, kPlatButtonLeft, 0, 0, 0, false, ""},
      {"click 3 4 left", 0, PLAT_IN_CLICK, 3, 4, kPlatButtonLeft, 0, 0, 0, false, ""},
      {"click 3 4  middle ", 0, PLAT_IN_CLICK, 3, 4, kPlatButtonMiddle, 0, 0, 0, false, ""},
      {"click 3 4 right", 0, PLAT_IN_CLICK, 3, 4, kPlatButtonRight, 0, 0, 0, false, ""},
      {"close 4", 0, PLAT_IN_CLOSE, 4, 0, 0, 0, 0, 0, false, ""},
      {"move 1 300 200", 0, PLAT_IN_MOVE, 1, 300, 200, 0, 0, 0, false, ""},
      {"resize 0 640 480", 0, PLAT_IN_RESIZE, 0, 640, 480, 0, 0, 0, false, ""},
      {"", 0, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"   ", 0, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"# a comment", 0, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      // Refused: unknown verbs, wrong arities, junk numbers, empty sizes.
      {"jump 1 2", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key enter", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key a b", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"text", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"pointer 10", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"pointer 10 20 30", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"pointer 1x 2", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"click 99999999999 1", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"click 3 4 Left", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"click 3 4 2", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"click 3 4 right left", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"close", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"resize 0 0 480", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"resize 0 640 -1", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"KEY q", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      // The exploring lines: drag, scroll, keys with modifiers and names.
      {"drag 1 2 30 40", 0, PLAT_IN_DRAG, 1, 2, 30, 40, kPlatButtonLeft, 0, false, ""},
      {"drag 1 2 -3 40 middle", 0, PLAT_IN_DRAG, 1, 2, -3, 40, kPlatButtonMiddle, 0, false, ""},
      {"drag 1 2 3 4 shift+left", 0, PLAT_IN_DRAG, 1, 2, 3, 4, kPlatButtonLeft, S, false, ""},
      {"drag 1 2 3 4 ctrl+shift+right", 0, PLAT_IN_DRAG, 1, 2, 3, 4, kPlatButtonRight, S | C, false,
       ""},
      {"click 5 6 shift+middle", 0, PLAT_IN_CLICK, 5, 6, kPlatButtonMiddle, 0, 0, S, false, ""},
      {"scroll 10 20 up", 0, PLAT_IN_SCROLL, 10, 20, 1, 0, 0, 0, false, ""},
      {"scroll 10 20 down 3", 0, PLAT_IN_SCROLL, 10, 20, -3, 0, 0, 0, false, ""},
      {"scroll 10 20 up 1000", 0, PLAT_IN_SCROLL, 10, 20, 1000, 0, 0, 0, false, ""},
      {"key home", 0, PLAT_IN_KEY, kPlatKeyHome, 0, 0, 0, 0, 0, true, ""},
      {"key ctrl+home", 0, PLAT_IN_KEY, kPlatKeyHome, 0, 0, 0, 0, C, true, ""},
      {"key h", 0, PLAT_IN_KEY, 'h', 0, 0, 0, 0, 0, false, ""},
      {"key shift+a", 0, PLAT_IN_KEY, 'A', 0, 0, 0, 0, S, false, ""},
      {"key shift+1", 0, PLAT_IN_KEY, '1', 0, 0, 0, 0, S, false, ""},
      {"key ctrl+c", 0, PLAT_IN_KEY, 3, 0, 0, 0, 0, C, false, ""},
      {"key shift+return", 0, PLAT_IN_KEY, 13, 0, 0, 0, 0, S, false, ""},
      {"key +", 0, PLAT_IN_KEY, '+', 0, 0, 0, 0, 0, false, ""},
      {"key shift++", 0, PLAT_IN_KEY, '+', 0, 0, 0, 0, S, false, ""},
      {"key ctrl+s", 0, PLAT_IN_SAVE, 0, 0, 0, 0, 0, C, false, ""},
      {"key ctrl+shift+S", 0, PLAT_IN_SAVE, 0, 0, 0, 0, 0, S | C, false, ""},
      // Refused: unknown modifiers and directions, missing or extra words.
      {"key alt+x", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key ctrl+", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key shift+end", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"key Home", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"drag 1 2 3", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"drag 1 2 3 4 up", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"drag 1 2 3 4 shift+", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"drag 1 2 3 4 left 5", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"scroll 10 20", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"scroll 10 20 left", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"scroll 10 20 up 0", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"scroll 10 20 up 1001", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
      {"scroll 10 20 up 2 2", -1, PLAT_IN_NONE, 0, 0, 0, 0, 0, 0, false, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.line);
    plat_input_action a;
    ASSERT_EQ(plat_input_parse(k.line, &a), k.status);
    if (k.status < 0) continue;
    EXPECT_EQ(a.verb, k.verb);
    EXPECT_EQ(a.a, k.a);
    EXPECT_EQ(a.b, k.b);
    EXPECT_EQ(a.c, k.c);
    EXPECT_EQ(a.d, k.d);
    EXPECT_EQ(a.e, k.e);
    EXPECT_EQ(a.mods, k.mods);
    EXPECT_EQ(a.named, k.named);
    EXPECT_EQ(a.text, k.text);
  }
}

using Script = InputScript;

TEST_F(Script, KeysTextAndMouse) {
  plat_rect r = {100, 100, 200, 300};
  plat_window *win = plat_window_create(&r);
  plat_window_show(win);
  Write("key q\ntext a b\nkey return\npointer 150 120\nclick 5 6\nclick 150 130 right\n");
  std::vector<int> keys;
  for (int i = 0; i < 5; i++) {
    plat_event ev = Next();
    ASSERT_EQ(ev.cls, kPlatClassKeyboard);
    ASSERT_EQ(ev.kind, kPlatKeyRawKeyDown);
    keys.push_back(ev.ch);
  }
  EXPECT_EQ(keys, (std::vector<int>{'q', 'a', ' ', 'b', 13}));

  plat_event ev = Next();
  EXPECT_EQ(ev.cls, kPlatClassMouse);
  EXPECT_EQ(ev.kind, kPlatMouseMoved);
  EXPECT_EQ(ev.win, win);
  EXPECT_EQ(ev.x, 150);
  EXPECT_EQ(ev.y, 120);
  int x, y;
  plat_global_mouse(&x, &y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 120);
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseDown);
  EXPECT_EQ(ev.win, nullptr);  // outside every window
  EXPECT_EQ(ev.ch, kPlatButtonLeft);
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseUp);
  EXPECT_EQ(ev.ch, kPlatButtonLeft);
  plat_global_mouse(&x, &y);
  EXPECT_EQ(x, 5);
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseDown);
  EXPECT_EQ(ev.win, win);
  EXPECT_EQ(ev.ch, kPlatButtonRight);
  EXPECT_EQ(Next().kind, kPlatMouseUp);

  // Closing the writer does not make the loop spin on end-of-file.
  close(writer_);
  writer_ = -1;
  EXPECT_EQ(plat_receive_next_event(&ev, 50), 1);
}

TEST_F(Script, WindowActionsChangeBoundsBeforeTheirEvent) {
  plat_rect r = {100, 100, 200, 300};  // 200 x 100
  plat_window *win = plat_window_create(&r);
  plat_window_set_tag(win, 2);
  cairo_t *c = plat_context_create(win);
  cairo_set_source_rgb(c, 1, 0, 0);
  cairo_paint(c);
  cairo_destroy(c);

  Write("move 2 10 20\nresize 2 50 60\nbogus line\nclose 7\nclose 2\n");
  plat_event ev = Next();
  EXPECT_EQ(ev.cls, kPlatClassWindow);
  EXPECT_EQ(ev.kind, kPlatWindowBoundsChanged);
  EXPECT_EQ(ev.win, win);
  plat_rect b;
  plat_window_content_bounds(win, &b);
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 20);
  EXPECT_EQ(b.right, 210);
  EXPECT_EQ(b.bottom, 120);

  ev = Next();
  EXPECT_EQ(ev.kind, kPlatWindowBoundsChanged);
  plat_window_content_bounds(win, &b);
  EXPECT_EQ(b.right - b.left, 50);
  EXPECT_EQ(b.bottom - b.top, 60);
  EXPECT_EQ(cairo_image_surface_get_height(win->store), 60);
  // The unknown line and the close of a window that does not exist are
  // skipped (with a line on standard error); the next action still comes.
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatWindowClose);
  EXPECT_EQ(ev.win, win);
}

// The exited events a window's handler is given, and where.
std::vector<plat_event> exits;
int32_t record_exit(const plat_event *ev, void *) {
  if (ev->kind == kPlatMouseExited) exits.push_back(*ev);
  return kPlatNotHandled;
}

// A drag presses, moves in four steps and releases, all in the window it
// started in; the wheel is one event with its clicks; keys come from the
// active window, with their modifiers; leaving a window tells its handler
// at once, outside the queue.
TEST_F(Script, DragScrollAndNamedKeys) {
  plat_rect r = {100, 100, 200, 300};
  plat_window *win = plat_window_create(&r);
  plat_window_set_tag(win, 1);
  plat_window_set_handler(win, record_exit, nullptr);
  plat_window_show(win);
  exits.clear();
  Write("drag 110 120 190 220 shift+middle\n");
  plat_event ev = Next();
  EXPECT_EQ(ev.cls, kPlatClassMouse);
  EXPECT_EQ(ev.kind, kPlatMouseDown);
  EXPECT_EQ(ev.win, win);
  EXPECT_EQ(ev.ch, kPlatButtonMiddle);
  EXPECT_EQ(ev.mods, kPlatModShift);
  const int xs[] = {130, 150, 170, 190}, ys[] = {145, 170, 195, 220};
  for (int i = 0; i < 4; i++) {
    ev = Next();
    EXPECT_EQ(ev.kind, kPlatMouseDragged);
    EXPECT_EQ(ev.win, win);  // also past the window's bottom edge
    EXPECT_EQ(ev.x, xs[i]);
    EXPECT_EQ(ev.y, ys[i]);
    EXPECT_EQ(ev.ch, kPlatButtonMiddle);
  }
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseUp);
  EXPECT_EQ(ev.win, win);
  EXPECT_EQ(ev.x, 190);
  EXPECT_EQ(ev.y, 220);
  EXPECT_TRUE(exits.empty());  // released outside it: the release says where
  int x, y;
  plat_global_mouse(&x, &y);
  EXPECT_EQ(x, 190);
  EXPECT_EQ(y, 220);

  Write("scroll 150 150 down 3\nscroll 150 150 up\npointer 5 5\n");
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseWheelMoved);
  EXPECT_EQ(ev.win, win);
  EXPECT_EQ(ev.ch, -3);
  EXPECT_EQ(Next().ch, 1);
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatMouseMoved);
  EXPECT_EQ(ev.win, nullptr);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].win, win);
  EXPECT_EQ(exits[0].x, 5);

  Write("key home\nkey shift+q\nkey ctrl+s\n");
  ev = Next();
  EXPECT_EQ(ev.cls, kPlatClassKeyboard);
  EXPECT_EQ(ev.kind, kPlatKeyNamedKeyDown);
  EXPECT_EQ(ev.ch, kPlatKeyHome);
  EXPECT_EQ(ev.win, win);
  ev = Next();
  EXPECT_EQ(ev.kind, kPlatKeyRawKeyDown);
  EXPECT_EQ(ev.ch, 'Q');
  EXPECT_EQ(ev.mods, kPlatModShift);
  EXPECT_EQ(ev.win, win);
  ev = Next();  // what X11 makes of Ctrl+S
  EXPECT_EQ(ev.cls, kPlatClassWindow);
  EXPECT_EQ(ev.kind, kPlatWindowSave);
  EXPECT_EQ(ev.win, win);
}

TEST_F(Script, PartialLinesWaitForTheirEnd) {
  Write("key");
  plat_event ev;
  EXPECT_EQ(plat_receive_next_event(&ev, 20), 1);
  Write(" x\n");
  ev = Next();
  EXPECT_EQ(ev.ch, 'x');
}

TEST(InputFile, RegularFileIsReadToItsEndIncludingALastLineWithoutNewline) {
  TempFile input("key a\nkey b");
  plat_options o{};
  o.backend = PLAT_HEADLESS;
  o.input_path = input.path.c_str();
  char err[256];
  ASSERT_EQ(plat_open(&o, err, sizeof err), 0) << err;
  plat_event ev;
  ASSERT_EQ(plat_receive_next_event(&ev, 1000), 0);
  EXPECT_EQ(ev.ch, 'a');
  ASSERT_EQ(plat_receive_next_event(&ev, 1000), 0);
  EXPECT_EQ(ev.ch, 'b');
  EXPECT_EQ(plat_receive_next_event(&ev, 20), 1);
  plat_close();

  o.input_path = "/nonexistent/input";
  EXPECT_EQ(plat_open(&o, err, sizeof err), -1);
  EXPECT_NE(std::string(err).find("/nonexistent/input"), std::string::npos);
}

}  // namespace

namespace {

std::vector<uint32_t> handed;
int32_t record_kind(const plat_event *ev, void *) {
  handed.push_back(ev->kind);
  return kPlatHandled;
}

// A regular file: drags, the wheel, named keys and the save are no answers
// and act in file order at once; a key with a character (h too) still waits
// for a cursor, and the lines after it wait with it.  A drag goes to its
// window's handler as the line is read, never through the queue, where a
// cursor would take its press for an answer; only a move to its end queues.
TEST(InputFile, OnlyCharacterKeysWaitForACursor) {
  TempFile input(
      "drag 110 120 150 160\nscroll 120 130 up\nkey home\nkey ctrl+s\nkey h\npointer 121 131\n");
  plat_options o{};
  o.backend = PLAT_HEADLESS;
  o.input_path = input.path.c_str();
  char err[256];
  ASSERT_EQ(plat_open(&o, err, sizeof err), 0) << err;
  plat_rect r = {100, 100, 200, 300};
  plat_window *win = plat_window_create(&r);
  plat_window_set_handler(win, record_kind, nullptr);
  plat_window_show(win);
  handed.clear();
  std::vector<uint32_t> kinds;
  while (plat_input_step(false)) {
    while (!plat.queue.empty()) {
      kinds.push_back(plat.queue.front().kind);
      plat.queue.pop_front();
    }
  }
  EXPECT_EQ(handed, (std::vector<uint32_t>{kPlatMouseDown, kPlatMouseDragged, kPlatMouseDragged,
                                           kPlatMouseDragged, kPlatMouseDragged, kPlatMouseUp}));
  EXPECT_EQ(kinds, (std::vector<uint32_t>{kPlatMouseMoved, kPlatMouseWheelMoved,
                                          kPlatKeyNamedKeyDown, kPlatWindowSave}));
  EXPECT_FALSE(plat_input_ended());  // key h and the pointer wait
  plat_event ev;
  ASSERT_EQ(plat_receive_next_event(&ev, 1000), 0);
  EXPECT_EQ(ev.kind, kPlatKeyRawKeyDown);
  EXPECT_EQ(ev.ch, 'h');
  ASSERT_EQ(plat_receive_next_event(&ev, 1000), 0);
  EXPECT_EQ(ev.kind, kPlatMouseMoved);
  plat_close();
}

}  // namespace
