"""pv5 from Python: plot windows, curves, filled areas, false-colour images,
text and the graphic cursor, drawn by a pv5 display server; each window
redraws itself when resized and saves itself as PNG, SVG or PDF.

    import numpy as np, pv5
    with pv5.Server(headless=True, snapshot_dir="out") as s:
        w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
        w.erase()
        w.colors([(0, 0, 0), (0.85, 0.1, 0.1)])
        w.plot(x, y, color=1, width=2, style="solid")
        w.text(0.3, 0.62, "a label", height=0.04, align=0.5)
        w.flush()
        w.save("plot.pdf")
        x, y, key = w.cursor()

Positions are plot coordinates: the window's content width is 1 on both
axes, the origin is its lower-left corner and y grows upward (to
height / width at the top edge, see Window.ratio).  Window edges are
fractions of the display width.

Shown windows are flushed before a cursor waits and when the server is
closed, so a picture drawn without flush() is still seen (and written to
its snapshot).  Ctrl-C interrupts a cursor and a long plot within a tenth
of a second; an interrupted cursor closes the server (or, with persist,
leaves its windows to the user), since the server cannot take it back.
With Server(persist=True), or after detach(), the shown windows stay on the
display when the script ends, until the user closes them.

The work is done by the C client library libpv5client.so (through ctypes);
where it and the server are looked for is in _lib.library_candidates and
_lib.server_candidates: PV5_LIBRARY and PV5_SERVER, what was installed
with the package, the pv5 on PATH, the system's library paths, and last
the build of the checkout this package comes from.
"""

import atexit
import ctypes
import os
import time
import warnings
import weakref

import numpy as np

from . import _checks, _lib
from . import colors as _colors
from ._checks import STYLES
from ._lib import Line, Options, Poly, StopInfo

__version__ = _lib.package_version()

__all__ = [
    "Server",
    "Window",
    "Axes",
    "Pv5Error",
    "COLORMAPS",
    "STYLES",
    "colormap",
    "plot",
    "show",
]

# A wait for the server lasts at most this long before Python looks at its
# signals again: Ctrl-C is seen within it.
_SLICE_MS = 100
# Points a plot hands the library a call, about: Ctrl-C is seen between calls.
_PLOT_CHUNK = 1 << 20

# Servers still open at the interpreter's end are closed (or detached) then,
# so their windows are flushed and their names removed whatever the script
# did.
_open_servers = weakref.WeakSet()


@atexit.register
def _close_all():
    for s in list(_open_servers):
        try:
            s.close()
        except Exception:
            pass


class Pv5Error(Exception):
    """A command that failed: its name, the reason, and either the server's
    reply word (reply) or the client library's negative status (status)."""

    def __init__(self, command, reason, reply=None, status=None):
        super().__init__('"%s": %s' % (command, reason))
        self.command = command
        self.reason = reason
        self.reply = reply
        self.status = status


# Named colour maps: the client library's table (shared with pixmill).
COLORMAPS = _colors.MAPS


def colormap(name, n=64):
    """n colours of a named map as an (n, 3) array."""
    return _colors.cmap(name, n, "colormap")


def _floats(a, what, ndim=1):
    """a as a C-contiguous native float32 array: any real dtype, either byte
    order, converted in one step (no copy when it already is one)."""
    arr = np.asarray(a)
    if arr.dtype.kind not in "fiub":
        raise TypeError("%s: expected real numbers, got dtype %s" % (what, arr.dtype))
    if arr.ndim != ndim:
        raise ValueError("%s: expected a %d-D array, got shape %s" % (what, ndim, arr.shape))
    return np.ascontiguousarray(arr, dtype=np.float32)


def _fptr(arr):
    return arr.ctypes.data_as(_lib.c_float_p)


_i16 = _checks.i16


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
    windows stay until the user closes them (headless nobody can: the
    server stops).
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
    ):
        lib = _lib.load()
        self._lib = lib
        self._h = None
        self._cur = 0  # the server's current window, as our commands set it
        self._persist = bool(persist)
        self._ended = False  # a command has already said that the server ended
        self._windows = {}  # number -> the Window made last for it
        self._drawn = set()  # windows drawn into since their last flush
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
        k = _i16(k, "window number")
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


def _nan_to_lowest(z, low):
    """z (float32) with its NaN samples set to low, so that they are drawn
    in the colour of the lowest level, never in whatever colour the server
    would make of a NaN; a RuntimeWarning says how many.  Window.image and
    Axes.image both come here, so they draw and warn alike.  low may be
    -inf: below every level, it is clamped to the lowest."""
    nan = np.isnan(z)
    if not nan.any():
        return z
    warnings.warn(
        "image: %d NaN samples drawn in the colour of the lowest level" % int(nan.sum()),
        RuntimeWarning,
        stacklevel=3,
    )
    return np.ascontiguousarray(np.where(nan, np.float32(low), z), dtype=np.float32)


class Window:
    """A plot window of a Server; every drawing call makes it current first."""

    def __init__(self, server, k, edges):
        self.server = server
        self.k = k
        self.edges = edges

    def _call(self, command, fn, *args):
        self.server._select(self, command)
        self.server._call(command, fn, *args)

    def _drew(self):
        self.server._drawn.add(self.k)

    @property
    def _lib(self):
        return self.server._lib

    def erase(self):
        """Erases the window to white."""
        self.server._cur = self.k  # "er" makes it current whatever its reply
        self.server._call("er", self._lib.pv5c_er, self.k)
        self._drew()

    def flush(self):
        """Shows what was drawn (headless: writes the snapshot); axes whose
        frame is still to come draw it first."""
        for ax in self.__dict__.get("_axes", ()):
            ax._frame_if_ready()
        self._call("fl", self._lib.pv5c_fl)
        self.server._drawn.discard(self.k)

    def axes(
        self, xlim=None, ylim=None, xlabel="", ylabel="", title="", xlog=False, ylog=False, box=None
    ):
        """Axes in this window for drawing in data units: see pv5.axes.Axes."""
        from .axes import Axes

        return Axes(self, xlim, ylim, xlabel, ylabel, title, xlog, ylog, box)

    def close(self):
        """Destroys the window."""
        self.server._drawn.discard(self.k)
        self.server._call("de", self._lib.pv5c_de, self.k)

    def ratio(self):
        """Content height / content width: the plot's top edge."""
        r = ctypes.c_float()
        self.server._call("gr", self._lib.pv5c_gr, self.k, ctypes.byref(r))
        return r.value

    def colors(self, rgb, style=1, width=1, color=0):
        """Loads the line colour table: (red, green, blue) triples, 0..1, at
        most 256; lines and fills name their colour by its index here.
        style and width as in plot()."""
        table = _floats(rgb, "colors", ndim=2)
        if table.shape[1:] != (3,) or not 0 < len(table) <= 256:
            raise ValueError(
                "colors: expected 1 to 256 (r, g, b) triples, got shape %s" % (table.shape,)
            )
        planar = np.ascontiguousarray(table.T)
        self.server._palette = None  # the named colours start their table afresh
        self._call(
            "st",
            self._lib.pv5c_st,
            _checks.style(style),
            _checks.width(width),
            _i16(color, "color"),
            len(table),
            _fptr(planar),
        )

    def plot(self, x, y, color=0, width=1, style="solid"):
        """A polyline of any length (split into records, the pieces joined;
        a dash pattern restarts at each piece).  style: "solid", "dashed",
        "dotted", "dashdot" (STYLES), or the server's number 1 to 6.  width:
        a whole number of user units (0 the thinnest line); 2.5 is refused,
        not rounded."""
        x, y = _floats(x, "plot x"), _floats(y, "plot y")
        if len(x) != len(y):
            raise ValueError("plot: x has %d values, y %d" % (len(x), len(y)))
        if len(x) > 2**31 - 1:
            raise ValueError("plot: more than 2**31 - 1 points")
        width, style, color = _checks.width(width), _checks.style(style), _i16(color, "color")
        self._drew()
        # Handed over in pieces of whole records (the library cuts a line
        # into records of `per` points that share their ends), so the
        # records are the ones one call would send, and Ctrl-C is seen
        # between pieces.
        n = len(x)
        per = min((self.server.size - 16) // 8, 32767)
        step = max(1, _PLOT_CHUNK // (per - 1)) * (per - 1) if per > 1 else n
        start = 0
        while True:
            end = min(n, start + step + 1)
            line = Line(end - start, width, style, color, _fptr(x[start:]), _fptr(y[start:]))
            self._call("dr", self._lib.pv5c_dr, 1, ctypes.byref(line))
            if end >= n:
                return
            start = end - 1

    def fill(self, x, y, color=0):
        """A filled polygon (closed implicitly; non-zero winding)."""
        x, y = _floats(x, "fill x"), _floats(y, "fill y")
        if len(x) != len(y):
            raise ValueError("fill: x has %d values, y %d" % (len(x), len(y)))
        if len(x) > 2**31 - 1:
            raise ValueError("fill: more than 2**31 - 1 points")
        poly = Poly(_i16(color, "color"), len(x), _fptr(x), _fptr(y))
        self._drew()
        self._call("fi", self._lib.pv5c_fi, 1, ctypes.byref(poly))

    def image(self, z, extent, levels=None, colors="grey", origin="lower"):
        """A false-colour image of the 2-D array z over extent = (x0, y0, x1,
        y1) in plot coordinates, resampled bilinearly.

        Row 0 of z is the bottom row (origin="lower"); origin="upper" takes
        arrays stored top row first.  levels: ascending data levels of the
        colour table, or their number, or None (64 or as many as colors,
        spread over the data's range).  colors: a named map (COLORMAPS), or
        (r, g, b) triples, one per level.  NaN samples are drawn in the
        colour of the lowest level, with a RuntimeWarning saying how many."""
        z = _floats(z, "image", ndim=2)
        if origin not in ("lower", "upper"):
            raise ValueError('image: origin must be "lower" or "upper", not %r' % (origin,))
        if origin == "upper":
            z = np.ascontiguousarray(z[::-1])
        ih, iw = z.shape
        if iw < 1 or ih < 1:
            raise ValueError("image: empty array of shape %s" % (z.shape,))
        if len(extent) != 4:
            raise ValueError("image: extent is (x0, y0, x1, y1)")
        n = None
        if isinstance(colors, str):
            cmap = None
        else:
            cmap = _floats(colors, "image colors", ndim=2)
            if cmap.shape[1:] != (3,):
                raise ValueError(
                    "image colors: expected (r, g, b) triples, got shape %s" % (cmap.shape,)
                )
            n = len(cmap)
        if levels is None or np.isscalar(levels):
            n = int(levels) if levels is not None else (n or 64)
            finite = z[np.isfinite(z)]
            lo, hi = (float(finite.min()), float(finite.max())) if finite.size else (0.0, 1.0)
            lv = np.linspace(lo, hi, n) if n > 1 else np.array([lo])
        else:
            lv = _floats(levels, "image levels").astype(np.float64)
            if np.any(np.diff(lv) < 0):
                raise ValueError("image levels must be ascending")
        n = len(lv)
        if not 1 <= n <= 256:
            raise ValueError("image: %d colour levels, 1 to 256 allowed" % n)
        if cmap is None:
            cmap = colormap(colors, n)
        elif len(cmap) != n:
            raise ValueError("image: %d levels but %d colours" % (n, len(cmap)))
        z = _nan_to_lowest(z, lv[0])
        ctab = np.ascontiguousarray(np.column_stack([lv, cmap]), dtype=np.float32)
        rect = np.asarray([float(v) for v in extent], dtype=np.float32)
        self.server._select(self, "rh/rd")
        self._drew()
        self.server._call(
            "rh/rd",
            self._lib.pv5c_grid,
            self.k,
            0,
            iw,
            ih,
            _fptr(rect),
            _fptr(rect),
            n,
            _fptr(ctab),
            _fptr(z),
        )

    def cursor(self, band=False, anchor=(0.0, 0.0), beep=False, timeout=None):
        """The cross-hair cursor: waits for a key or a mouse click in the
        window and answers (x, y, key) in plot coordinates; a click answers
        "A" (left button), "D" (middle) or "X" (right).  band draws a rubber
        band from anchor to the cross hair; beep sounds the alert.  timeout:
        seconds to wait for the user (None: no limit); after a timeout the
        server still waits, so only close() is left.  The windows drawn
        since their last flush are flushed first."""
        x, y, ch = ctypes.c_float(), ctypes.c_float(), ctypes.c_int32()
        self._cursor(
            "cc",
            self._lib.pv5c_cc_send,
            self._lib.pv5c_cc_wait,
            band,
            anchor,
            beep,
            timeout,
            ctypes.byref(x),
            ctypes.byref(y),
            ctypes.byref(ch),
        )
        return x.value, y.value, chr(ch.value & 0xFF)

    def text(
        self,
        x=None,
        y=None,
        s=None,
        height=0.03,
        angle=0.0,
        align=0.0,
        color=0,
        *,
        band=False,
        anchor=(0.0, 0.0),
        beep=False,
        timeout=None
    ):
        """Two uses.  text(x, y, s, height=0.03, angle=0, align=0.0, color=0)
        draws the string s with its baseline through (x, y) in plot
        coordinates, at the fraction align of its width (0 left, 0.5 centre,
        1 right), turned angle degrees counter-clockwise; height is the font
        size in plot units, so the text scales with the window.

        text() without x, y and s is the cross-hair cursor answered by a
        line of text (return or escape ends it; band, anchor, beep and
        timeout as for cursor()); clicks only move the cross hair.  Answers
        (x, y, text)."""
        if x is not None or y is not None or s is not None:
            if x is None or y is None or s is None:
                raise TypeError("text: drawing takes x, y and s")
            self._drew()
            self._call(
                "tx",
                self._lib.pv5c_tx,
                float(x),
                float(y),
                float(angle),
                float(height),
                float(align),
                _i16(color, "color"),
                str(s).encode(),
            )
            return None
        x, y = ctypes.c_float(), ctypes.c_float()
        buf = ctypes.create_string_buffer(max(16, self.server.size))
        self._cursor(
            "ct",
            self._lib.pv5c_ct_send,
            self._lib.pv5c_ct_wait,
            band,
            anchor,
            beep,
            timeout,
            ctypes.byref(x),
            ctypes.byref(y),
            buf,
            len(buf),
        )
        return x.value, y.value, buf.value.decode("latin-1")

    def text_size(self, s, height=0.03):
        """(width, height) of s drawn by text() at this height, in plot units."""
        w, h, d = ctypes.c_float(), ctypes.c_float(), ctypes.c_float()
        self.server._call(
            "tm",
            self._lib.pv5c_tm,
            float(height),
            str(s).encode(),
            ctypes.byref(w),
            ctypes.byref(h),
            ctypes.byref(d),
        )
        return w.value, h.value

    def save(self, path, scale=1):
        """Saves the window to path: .png (scale 1 to 4 pixels a window
        pixel, the picture drawn anew at that size), .svg or .pdf (vectors,
        text as text); written whole or not at all."""
        self.server._call("sv", self._lib.pv5c_sv, self.k, int(scale), os.fsencode(path))

    def _cursor(self, command, send, wait, band, anchor, beep, timeout, *results):
        """Sends a cursor command and waits for the user in short slices, so
        that Python sees Ctrl-C meanwhile (KeyboardInterrupt, and the server
        is closed: the command cannot be taken back)."""
        server = self.server
        server._flush_drawn()
        server._select(self, command)
        h = server._handle()
        opts = (2 if band else 0) | (1 if beep else 0)
        rc = send(h, opts, float(anchor[0]), float(anchor[1]))
        if rc != _lib.OK:
            raise self.server._failed(command, rc)
        end = None if timeout is None else time.monotonic() + max(0.001, timeout)
        reply = ctypes.c_int32(0)
        try:
            while True:
                ms = _SLICE_MS
                if end is not None:
                    ms = max(1, min(ms, int((end - time.monotonic()) * 1000)))
                rc = wait(h, ms, *results, ctypes.byref(reply))
                if rc != _lib.ETIMEOUT or (end is not None and time.monotonic() >= end):
                    break
        except BaseException:
            server._abandon()
            raise
        if rc != _lib.OK:
            raise self.server._failed(command, rc)
        if reply.value != 0:
            raise Pv5Error(
                command, self._lib.pv5c_reason(h).decode(errors="replace"), reply=reply.value
            )


from .axes import Axes, plot, show  # noqa: E402  (axes.py uses the names above)
