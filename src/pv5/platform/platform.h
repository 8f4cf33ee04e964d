// The platform layer under pv5: one event queue and poll() loop on the main
// thread, the message endpoint, the signal source, and windows with cairo
// backing stores, over one of two backends chosen at start-up (X11 or
// headless).  The server logic in src/pv5/ calls only what is declared here
// (and plain cairo on the contexts it is handed); nothing above this header
// ever sees Xlib.
//
// Coordinates: screen rectangles and mouse points are global pixels of the
// main display, origin top-left, y growing downward.  Drawing contexts are the
// opposite: origin at the content's lower-left corner, y up, one unit a pixel
// (the logic adds its own uniform scale).
#ifndef PV5_PLATFORM_H
#define PV5_PLATFORM_H

#include <cairo.h>
#include <stddef.h>
#include <stdint.h>

// ---------------------------------------------------------------- events

// Four-character codes of the event classes.
constexpr uint32_t plat_fourcc(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}
constexpr uint32_t kPlatClassWork = plat_fourcc('W', 'O', 'R', 'K');    // kind: message id
constexpr uint32_t kPlatClassSignal = plat_fourcc('S', 'G', 'N', 'L');  // kind: signal number
constexpr uint32_t kPlatClassWindow = plat_fourcc('w', 'i', 'n', 'd');
constexpr uint32_t kPlatClassKeyboard = plat_fourcc('k', 'e', 'y', 'b');
constexpr uint32_t kPlatClassMouse = plat_fourcc('m', 'o', 'u', 's');
constexpr uint32_t kPlatClassClient = plat_fourcc('C', 'L', 'N', 'T');  // the watched client

// Kinds of window, keyboard and mouse events.
constexpr uint32_t kPlatWindowBoundsChanged = 27;  // moved or resized by the user
constexpr uint32_t kPlatWindowClose = 72;          // the user asked to close it
constexpr uint32_t kPlatWindowSave = 1001;         // Ctrl+S in the window (X11)
constexpr uint32_t kPlatKeyRawKeyDown = 1;         // ch holds the character
// A key that gives no character (ch: one of kPlatKeyHome...).  Never a key
// down, so a cursor never takes it for an answer.
constexpr uint32_t kPlatKeyNamedKeyDown = 16;
constexpr uint32_t kPlatMouseDown = 1;
constexpr uint32_t kPlatMouseUp = 2;
constexpr uint32_t kPlatMouseMoved = 5;
constexpr uint32_t kPlatMouseDragged = 6;      // moved with a button held (ch: that button)
constexpr uint32_t kPlatMouseExited = 9;       // the pointer left the window
constexpr uint32_t kPlatMouseWheelMoved = 10;  // ch: clicks, > 0 up (away from the user)
constexpr uint32_t kPlatClientGone = 1;        // the watched client has ended

// Mouse buttons, in ch of a mouse down or up.
constexpr int kPlatButtonLeft = 1;
constexpr int kPlatButtonMiddle = 2;
constexpr int kPlatButtonRight = 3;

// Handler answers.
constexpr int32_t kPlatHandled = 0;
constexpr int32_t kPlatNotHandled = -9874;

struct plat_window;

struct plat_event {
  uint32_t cls;
  uint32_t kind;
  plat_window *win;  // the window concerned, or null (WORK, SGNL)
  int x, y;          // mouse point, global pixels (mouse events)
  int ch;            // character of a key down (the codes below for the named keys);
                     // button of a mouse down, up or drag (kPlatButton*, others above);
                     // wheel clicks
  int mods = 0;      // kPlatMod* bits held (mouse and key events)
};

// Characters of the named keys, as a key down carries them.
constexpr int kPlatKeyBackspace = 8;
constexpr int kPlatKeyTab = 9;
constexpr int kPlatKeyReturn = 13;
constexpr int kPlatKeyEscape = 27;
constexpr int kPlatKeySpace = 32;
// Keys without a character, in ch of a named key down.
constexpr int kPlatKeyHome = 1;
// Modifier bits.
constexpr int kPlatModShift = 1 << 9;
constexpr int kPlatModControl = 1 << 12;
// Mouse events name the window they happened in (headless: the topmost
// shown window containing the point), or null outside every window; while
// a button is held, the window it was pressed in (as an X server grabs the
// pointer for the press).  Key events name the window with the keyboard
// focus (X11: the one typed in; headless: the active window), or null.
// The wheel makes neither a press nor a release: one wheel event whose ch
// counts the clicks (X11: buttons 4 up and 5 down, one a click).  An
// exited event names the window the pointer left.

// An event handler answers kPlatHandled or kPlatNotHandled.  Window events
// go to the window's handler first; what it does not handle goes on to the
// application handler.  Events without a window go to the application handler.
typedef int32_t (*plat_handler)(const plat_event *ev, void *user);

// ---------------------------------------------------------------- start-up

enum plat_backend { PLAT_X11, PLAT_HEADLESS };

struct plat_options {
  plat_backend backend;
  int display_w, display_h;  // headless display size (0: 1280 x 1024)
  const char *snapshot_dir;  // headless or X11: write DIR/window<k>.png on flush; may be null
  const char *input_path;    // headless only: scripted user actions; may be null
  // Called once when the display connection is lost (the X server ended or
  // dropped us), with a one-line reason; it must not return, as nothing
  // can be shown any more.  Null: the reason goes to standard error and
  // the process exits with status 1.
  void (*display_lost)(const char *why);
};
// Snapshots: every plat_window_flush, plat_overlay_flush and plat_overlay_end
// of a tagged window writes DIR/window<k>.png (k the tag; a temporary file
// renamed into place), backing store with the overlay composited.  Idle
// presents write none, so what a client finds after a reply is settled.
// DIR/events.log (truncated by plat_open) gets one line per observable
// thing: "bounds <k> <top> <left> <bottom> <right>" when a window is tagged
// and on every bounds change, "title <k> <text>" when tagged and on every
// change, "flush <k>", "beep", "dispose <k>".
//
// Input script (headless): the language is described in docs/protocol.md
// (input.h parses it).  key and text lines make key downs (kPlatKey* for the
// named keys) with their modifiers; key home a named key down, key ctrl+s the
// save event X11 makes for Ctrl+S (in the active window); pointer a mouse
// moved event, click a mouse down and up of its button, drag a mouse down,
// four dragged events along the way and a mouse up at the end, scroll one
// wheel event (a regular file's drag goes to the window's handler at once, as
// one step, and only a moved event to its end is queued).  A line that takes
// the mouse out of a window first hands that window an exited event, at once
// rather than through the queue (the queue holds each line's own events only).
// close makes a close event, move and resize a bounds changed event after the
// change; unknown lines get a "pv5:" line on standard error and are skipped.
// A line's effect (mouse position, bounds) happens when the loop takes it,
// once the events before it are consumed.  The application loop reads a
// waiting message before waiting input, so a client that sends a command and
// then writes input has the command run first; input meant to act before a
// command must be seen to act (the events log) before sending.  The headless
// mouse starts off-screen at (-1, -1).

// Opens the display (or the headless stand-in).  Returns 0, or -1 with a
// one-line reason in err (no "pv5:" prefix).
int plat_open(const plat_options *opt, char *err, size_t errlen);
// Releases everything plat_open and the calls below acquired; a no-op when
// nothing was opened.
void plat_close();

// Main display size in pixels.
void plat_display_size(int *w, int *h);
// The display's dots per inch as its server tells them (X11: the Xft.dpi
// resource when set, else the screen's width in pixels over its width in
// millimetres); 0 when unknown, as headless.
double plat_display_dpi();
// The dots per inch of a screen from its resource string (null or without
// Xft.dpi: none) and its width in pixels and millimetres (mm 0: unknown);
// 0 when neither gives a value in 10..2400.
double plat_dpi_from(const char *resources, int px, int mm);

// Loads the application icon; answers 0 when found and usable, -1 otherwise.
// Icons larger than 128 pixels are scaled down (X11: _NET_WM_ICON).
int plat_set_icon(const char *png_path);

// ---------------------------------------------------------------- sources

// Binds the message endpoint for name N: an abstract AF_UNIX datagram socket
// "pv5." N with SO_PASSCRED.  Each datagram from our own uid whose first 4
// bytes are an int32 becomes a WORK event of that kind; others are dropped.
// Answers 0, or -1 (name in use or socket failure) with errno set; one
// endpoint per process (a second call answers -1, errno EALREADY).
int plat_msgport_open(const char *name);
// Self-pipe signal source: the handler writes the signal number to the pipe
// (and nothing else); the loop turns it into a SGNL event of that kind.
// Answers 0, or -1 with errno set.  plat_close restores the default action.
int plat_signal_install(int sig);

// Watches the client process pid: once it has ended, both loops take one
// CLNT event of kind kPlatClientGone (no window: the application handler).
// With use_pidfd (the default) a pidfd is polled where the kernel has one;
// otherwise, or without it, the loop checks the process every 250 ms while
// it waits.  A pid that is already gone is reported at once.  Answers 0, or
// -1 for a pid <= 0.  plat_close ends the watch.
int plat_watch_client(int32_t pid, bool use_pidfd = true);
// True while pid names a live process (a zombie has ended).
bool plat_process_alive(int32_t pid);

// ---------------------------------------------------------------- diagnostics

// Prints "pv5:" and the formatted text as one line on standard error.  The
// same line coming more than 3 times in a second is folded: the rest are
// counted and said as "pv5: last message repeated N times" when another
// line comes, the same one comes a second later, or plat_diag_end is
// called (when pv5 ends).
void plat_diag(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void plat_diag_end();
// The text of the last line given to plat_diag since plat_diag_reason_clear
// (without "pv5:", whether printed or folded), or "": the dispatcher clears
// it before each command and hands it to the client with a refusal.
void plat_diag_reason_clear();
const char *plat_diag_reason();

// ---------------------------------------------------------------- files

// Writes a file whole or not at all (snapshot.cc): write puts the content
// onto fd, a temporary file tmp beside path opened here, and answers 0, or
// -1 with why filled; the temporary is then renamed to path.  Answers 0, or
// -1 with the reason in why (write's, or the system's for the step that
// failed), the temporary removed.  A snapshot and a saved window go through
// it alike.
typedef int (*plat_file_writer)(int fd, void *arg, char *why, size_t whylen);
int plat_write_whole(const char *path, const char *tmp, plat_file_writer write, void *arg,
                     char *why, size_t whylen);
// A writer of cairo's stream kind onto a descriptor: cairo hands it the
// bytes, the first failure's errno stays in err.
struct plat_fd_sink {
  int fd;
  int err;
};
cairo_status_t plat_fd_sink_write(void *sink, const unsigned char *data, unsigned int len);

// ---------------------------------------------------------------- loop

void plat_set_app_handler(plat_handler fn, void *user);

// Runs the application loop until plat_quit_app_loop().  While a handler
// runs (a command executes), no further message is taken from the endpoint.
// Windows marked by plat_window_synchronize are presented when the loop is
// idle.
void plat_run_app_loop();
void plat_quit_app_loop();
bool plat_quit_requested();

// Nested loop support (the graphic cursor): waits for the next event of any
// kind from the display, the signal source, the client watch or the headless
// input, and removes it from the queue.  The message endpoint is not read.
// timeout_ms < 0 waits forever, except headless once no user event can come
// any more (plat_user_input_ended): then it answers 1 at once.  Answers 0
// with *ev filled, 1 on timeout, -1 when the application loop has been told
// to quit (so a nested loop can end).  Only here do a regular input file's
// answer lines (key, text, click) reach the queue: they wait for a cursor.
int plat_receive_next_event(plat_event *ev, int timeout_ms);
// Hands an event to a window's handler, then (if not handled) to the
// application handler.  Answers the last handler's status.
int32_t plat_send_event_to_window(plat_window *win, const plat_event *ev);

// ---------------------------------------------------------------- windows

struct plat_rect {
  int top, left, bottom, right;  // global pixels, y down
};

// A new top-level plot window, hidden, white, with the given content
// rectangle.  Null on failure.
plat_window *plat_window_create(const plat_rect *content);
// Destroys the window on screen at once and drops its queued events; the
// object itself is freed after the event being dispatched (if any) is done,
// so a handler further up the chain may still compare the pointer.  Exactly
// once per window; a second call is ignored, and a disposed window's handler
// is never called again (events sent to it go to the application handler).
void plat_window_dispose(plat_window *win);
void plat_window_show(plat_window *win);
void plat_window_set_title(plat_window *win, const char *title);
const char *plat_window_title(const plat_window *win);
void plat_window_content_bounds(const plat_window *win, plat_rect *r);
void plat_window_set_content_bounds(plat_window *win, const plat_rect *r);
// The tag holding the window's slot number; answers false when untagged.
void plat_window_set_tag(plat_window *win, int32_t tag);
bool plat_window_tag(const plat_window *win, int32_t *tag);
void plat_window_set_handler(plat_window *win, plat_handler fn, void *user);
// Active: has the input focus (headless: the last shown or selected).
// Collapsed: iconified (headless: never).  Selecting raises the window and
// gives it the focus.
bool plat_window_is_active(const plat_window *win);
bool plat_window_is_collapsed(const plat_window *win);
void plat_window_select(plat_window *win);

// A cairo context on the window's backing store: origin at the content's
// lower-left corner, y up, one unit a pixel.  Release with cairo_destroy.
// After a resize, a new context must be made: the backing store was replaced
// (white, with what of the old picture fits kept at the top-left).
cairo_t *plat_context_create(plat_window *win);
// Presents the backing store (and the overlay, when there is one) now.
void plat_window_flush(plat_window *win);
// Marks the window for presenting when the loop is next idle.
void plat_window_synchronize(plat_window *win);

// The cursor's overlay: a transparent ARGB layer over the window's content,
// composited above the backing store when presenting; the plot itself is
// never touched.  Its context has the same orientation as a window context
// (lower-left origin, y up, unit a pixel) and is owned by the window: valid
// until plat_overlay_end, or until a disposed window is freed after the
// dispatch.  At most one per window: a second begin answers the same
// context.  A resize of the window also fits the overlay (cleared).  The
// overlay covers at least the display size or the content size at begin,
// whichever is larger; beyond that a later, larger content shows it only in
// part.
cairo_t *plat_overlay_begin(plat_window *win);
// Resizes the overlay to the window's current content size (after a bounds
// change); the overlay context stays valid and is cleared.
void plat_overlay_update_bounds(plat_window *win);
// Presents the window with its overlay now.
void plat_overlay_flush(plat_window *win);
// Drops the overlay and presents the window without it at once.
void plat_overlay_end(plat_window *win);

// ---------------------------------------------------------------- user

// The mouse position in global pixels.
void plat_global_mouse(int *x, int *y);
// The alert sound.
void plat_beep();

// True on a real display (X11): windows there can be seen and used by a
// person.  Headless windows cannot.
bool plat_has_display();
// Headless only: true when no user event can come any more: nothing queued,
// and no input script, or a regular file read to its end.  Always false on
// X11 (a person may act at any time).
bool plat_user_input_ended();
// True when an input script was given (headless --input).
bool plat_input_given();
// True when the input script is a FIFO: someone who watches writes it as
// things happen, and it never ends (pv5 holds a writer).
bool plat_input_live();

// ---------------------------------------------------------------- headless record
// What the headless backend remembers, for tests (all zero on X11).
struct plat_record {
  int presents;  // frames presented, all windows
  int beeps;
};
const plat_record *plat_headless_record();

#endif  // PV5_PLATFORM_H
