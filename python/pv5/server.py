"""A pv5 server started and stopped from Python: its options, its lifetime,
the one call that runs a library function and turns a refusal into
Pv5Error, and what the server's state is as the package's commands have
set it (the current window, the windows drawn since their flush, the line
colour table of named colours).  Only this module writes that state;
windows and axes tell it what they did through its methods.

Servers still open at the interpreter's end are closed (or detached) then,
so their windows are flushed and their names removed whatever the script
did.
"""

import atexit
import ctypes
import os
import weakref

from . import _lib
from ._arrays import fptr
from ._lib import Options, StopInfo
from .colors import Palette
from .errors import Pv5Error
from .vocab import i16
from .window import Window

_open_servers = weakref.WeakSet()


@atexit.register
def _close_all():
    for s in list(_open_servers):
        try:
            s.close()
        except Exception:
            pass


class Server:
    """One pv5 server, started on creation and stopped by close() or at the
    end of a with block.

    headless: draw in memory only (with snapshot_dir for PNG snapshots);
    otherwise on the X display of DISPLAY.  snapshot_dir: write
    window<k>.png there on every flush (made if missing).  server: pv5 to
    run (default: found as the module says).  size: transmit buffer bytes.
    display_size: (width, height) of the headless display.  input: headless
    scripted user actions (a file or FIFO).  timeout: seconds to wait for a
    reply (cursors wait for the user without limit).  persist: close() and
    the script's end detach instead of stopping the server, so the shown
    windows stay until the user closes them (headless only an input FIFO
    can: without one the server stops).  dpi: the screen's resolution
    that sizes of axes (points) are drawn at (pv5 --dpi; None: the X
    server's, 96 headless).  save_dir: where Ctrl+S in a window saves it
    (pv5 --save-dir).
    """

    def __init__(
        self,
        headless=False,
        snapshot_dir=None,
        server=None,
        size=None,
        display_size=None,
        input=None,
        name=None,
        timeout=None,
        persist=False,
        dpi=None,
        save_dir=None,
    ):
        lib = _lib.load()
        self._lib = lib
        self._h = None
        self._cur = 0  # the server's current window, as our commands set it
        self._persist = bool(persist)
        self._ended = False  # a command has already said that the server ended
        self._windows = {}  # number -> the Window made last for it
        self._drawn = set()  # windows drawn into since their last flush
        # The line colour table of named colours: one per server, as the
        # server has one table; Window.colors starts it afresh.
        self._palette = Palette(self._load_table)
        o = Options()
        lib.pv5c_options_init(ctypes.byref(o))
        self._keep = []  # the bytes the options point to

        def text(v):
            b = os.fsencode(v)
            self._keep.append(b)
            return b

        o.server = text(server if server is not None else _lib.find_server(_lib.library_path()))
        o.headless = 1 if headless else 0
        if snapshot_dir is not None:
            os.makedirs(snapshot_dir, exist_ok=True)
            o.snapshot_dir = text(snapshot_dir)
        if input is not None:
            o.input = text(input)
        if name is not None:
            o.name = text(name)
        if size is not None:
            o.size = int(size)
        if display_size is not None:
            o.display_w, o.display_h = (int(v) for v in display_size)
        extra = []
        if dpi is not None:
            extra += [b"--dpi", str(int(dpi)).encode()]
        if save_dir is not None:
            extra += [b"--save-dir", text(save_dir)]
        if extra:
            self._argv = (ctypes.c_char_p * (len(extra) + 1))(*extra, None)
            o.extra_args = self._argv
        if timeout is not None:
            o.reply_timeout_ms = max(1, int(timeout * 1000))
        # Ctrl-C in the terminal then reaches the script only: its windows
        # stay, as persist promises.
        o.own_process_group = 1 if persist else 0
        h = lib.pv5c_open()
        if not h:
            raise MemoryError("pv5c_open")
        rc = lib.pv5c_start(h, ctypes.byref(o))
        if rc != _lib.OK:
            msg = lib.pv5c_error(h).decode(errors="replace")
            lib.pv5c_close(h)
            raise Pv5Error("start", msg, status=rc)
        self._h = h
        _open_servers.add(self)

    # ---------------------------------------------------------- lifetime

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def close(self):
        """Flushes the windows drawn since their last flush, then stops the
        server (SIGTERM) and releases everything; with persist, detach()
        instead.  Again: no-op."""
        if self._h is None:
            return
        if self._persist:
            self.detach()
            return
        self._flush_drawn(quiet=True)
        h, self._h = self._h, None
        info = StopInfo()
        rc = self._lib.pv5c_stop(h, ctypes.byref(info))
        msg = self._lib.pv5c_error(h).decode(errors="replace")
        self._lib.pv5c_close(h)
        # A server whose end a command has already reported is not reported
        # again (a lost display would otherwise raise twice in a with block).
        if rc not in (_lib.OK, _lib.ESTATE) and not (rc == _lib.EDIED and self._ended):
            raise Pv5Error("stop", msg, status=rc)

    def detach(self):
        """Flushes the windows drawn since their last flush and leaves the
        server to the user: its shown windows stay until the user closes
        the last one, then it ends and removes its names.  This object
        cannot draw any more.  Again: no-op."""
        if self._h is None:
            return
        self._flush_drawn(quiet=True)
        h, self._h = self._h, None
        rc = self._lib.pv5c_detach(h)
        if rc != _lib.OK:
            raise Pv5Error(
                "detach", self._lib.pv5c_strerror(rc).decode(errors="replace"), status=rc
            )

    def _abandon(self):
        """A command that cannot be taken back was interrupted: the server
        is closed (or detached, with persist) at once."""
        try:
            self.close()
        except Pv5Error:
            pass

    def _flush_drawn(self, quiet=False):
        """Flushes every window drawn into since its last flush.  A window
        the user has closed is skipped; quiet: nothing is raised at all."""
        for k in sorted(self._drawn):
            win = self._windows.get(k)
            try:
                if win is not None:
                    win.flush()
            except Pv5Error as e:
                if not quiet and e.status is not None:
                    raise
            self._drawn.discard(k)

    @property
    def pid(self):
        return self._lib.pv5c_pid(self._handle())

    @property
    def name(self):
        """The name of the server's semaphore and shared memory ("/pv5-...")."""
        return self._lib.pv5c_name(self._handle()).decode()

    @property
    def size(self):
        """The transmit buffer's size in bytes."""
        return self._lib.pv5c_size(self._handle())

    def _handle(self):
        if self._h is None:
            raise Pv5Error("use", "the server has been closed")
        return self._h

    # ---------------------------------------------------------- commands

    def _failed(self, command, rc):
        """The error of a library call that answered rc."""
        if rc == _lib.EDIED:
            self._ended = True
        return Pv5Error(command, self._lib.pv5c_error(self._h).decode(errors="replace"), status=rc)

    def _call(self, command, fn, *args):
        """Runs one library call whose last argument is the reply word."""
        reply = ctypes.c_int32(0)
        h = self._handle()
        rc = fn(h, *args, ctypes.byref(reply))
        if rc != _lib.OK:
            raise self._failed(command, rc)
        if reply.value != 0:
            raise Pv5Error(
                command, self._lib.pv5c_reason(h).decode(errors="replace"), reply=reply.value
            )

    def window(self, k, left, top, right, bottom):
        """Creates (or shows again) window k, 0..4, with its content at the
        given edges, fractions of the display width; it becomes current."""
        k = i16(k, "window number")
        self._cur = k  # "cr" makes k current whatever its reply
        self._call("cr", self._lib.pv5c_cr, k, float(top), float(left), float(right), float(bottom))
        win = Window(self, k, (left, top, right, bottom))
        self._windows[k] = win
        return win

    def display_size(self):
        """(width in pixels, height / width) of the display."""
        w, r = ctypes.c_float(), ctypes.c_float()
        self._call("gd", self._lib.pv5c_gd, ctypes.byref(w), ctypes.byref(r))
        return int(round(w.value)), r.value

    def times(self):
        """Processor seconds of the server: (all so far, executing commands,
        between commands)."""
        t, dt, dts = ctypes.c_float(), ctypes.c_float(), ctypes.c_float()
        self._call("ru", self._lib.pv5c_ru, ctypes.byref(t), ctypes.byref(dt), ctypes.byref(dts))
        return t.value, dt.value, dts.value

    def _select(self, win, command):
        """Makes win the current window without erasing it: "cr" of a shown
        window only makes it current.  A window that is gone (the user
        closed it) is not made again: command fails with "window k was closed", as
        it does when that window was current already."""
        if self._cur != win.k:
            self._call(command, self._lib.pv5c_gr, win.k, ctypes.byref(ctypes.c_float()))
            left, top, right, bottom = win.edges
            self._cur = win.k
            self._call(
                "cr", self._lib.pv5c_cr, win.k, float(top), float(left), float(right), float(bottom)
            )

    # ------------------------------------------------ what windows report

    def _made_current(self, k):
        """A command that makes window k current whatever its reply went out."""
        self._cur = k

    def _drew(self, k):
        """Window k was drawn into: flushed before a cursor waits and at close."""
        self._drawn.add(k)

    def _flushed(self, k):
        """Window k was flushed, or closed: nothing of it is waiting."""
        self._drawn.discard(k)

    def _load_table(self, rgb, n):
        """Loads the palette's colour table (n (r, g, b) triples)."""
        self._call("st", self._lib.pv5c_st_rgb, 1, 1, 0, n, fptr(rgb))
