"""A plot window of a Server, in plot coordinates: the window's content
width is 1 on both axes, the origin its lower-left corner and y grows
upward (to height / width at the top edge, see Window.ratio).  Every
drawing call makes the window current first.  Axes in data units
(Window.axes, Window.subplots) are kept and laid out by the server.
"""

import ctypes
import os
import time

import numpy as np

from . import _lib
from ._arrays import fptr, nan_to_lowest, real
from ._lib import Line, Poly
from .axes import Axes
from .colors import cmap as _cmap
from .errors import Pv5Error
from .vocab import style as _style
from .vocab import i16
from .vocab import width as _width

# A wait for the server lasts at most this long before Python looks at its
# signals again: Ctrl-C is seen within it.
_SLICE_MS = 100
# Points a plot hands the library a call, about: Ctrl-C is seen between calls.
_PLOT_CHUNK = 1 << 20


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
        self.server._drew(self.k)

    def _color(self, color, what="color"):
        """The colour table index of a colour: an index as it is, anything
        else through the server's palette (pv5.vocab says what it may be)."""
        return self.server._palette.index(color, what)

    @property
    def _lib(self):
        return self.server._lib

    def erase(self):
        """Erases the window to white."""
        self.server._made_current(self.k)  # "er" makes it current whatever its reply
        self.server._call("er", self._lib.pv5c_er, self.k)
        self._drew()

    def flush(self):
        """Shows what was drawn (headless: writes the snapshot)."""
        self._call("fl", self._lib.pv5c_fl)
        self.server._flushed(self.k)

    def axes(
        self,
        xlim=None,
        ylim=None,
        xlabel="",
        ylabel="",
        title="",
        xlog=False,
        ylog=False,
        box=None,
        xtime=False,
        ytime=False,
        aspect="auto",
    ):
        """Axes in this window, kept by the server (see pv5.axes.Axes): in
        box = (left, bottom, right, top), fractions of the window's content
        (None: all of it), with room for the labels taken inside it.
        xlim, ylim: (low, high), or None for limits from all the data;
        xlog, ylog: logarithmic axes; xtime, ytime: time axes (seconds since
        1970 UTC, ticks at calendar steps; plotting datetime64 sets them);
        aspect "equal": one data unit as long on x as on y."""
        return Axes(
            self,
            xlim,
            ylim,
            xlabel,
            ylabel,
            title,
            xlog,
            ylog,
            box=box,
            xtime=xtime,
            ytime=ytime,
            aspect=aspect,
        )

    def subplots(self, rows, cols, **kw):
        """A rows x cols grid of axes filling the window, as a list of rows
        (row 0 at the top), each a list of Axes; the server lays the cells
        out together, so no labels of neighbours overlap.  kw (xlim, ylim,
        xlabel, ylabel, title, xlog, ylog, xtime, ytime, aspect) is given to
        every one."""
        rows, cols = int(rows), int(cols)
        for n, what in ((rows, "rows"), (cols, "cols")):
            if not 1 <= n <= 16:
                raise ValueError("%s: %d is not 1..16" % (what, n))
        return [
            [Axes(self, cell=(rows, cols, r, c), **kw) for c in range(cols)] for r in range(rows)
        ]

    def close(self):
        """Destroys the window."""
        self.server._flushed(self.k)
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
        table = real(rgb, "colors", ndim=2)
        if table.shape[1:] != (3,) or not 0 < len(table) <= 256:
            raise ValueError(
                "colors: expected 1 to 256 (r, g, b) triples, got shape %s" % (table.shape,)
            )
        # The server's table is this one now: the palette of named colours,
        # which every Window and Axes of the server asks, starts afresh.
        self.server._palette.reset(table)
        self._call(
            "st",
            self._lib.pv5c_st_rgb,
            _style(style),
            _width(width),
            i16(color, "color"),
            len(table),
            fptr(table),
        )

    def plot(self, x, y, color=0, width=1, style="solid"):
        """A polyline of any length (split into records, the pieces joined;
        a dash pattern restarts at each piece).  color: an index of the
        line colour table, or a colour by name, hex or (r, g, b) as
        pv5.vocab reads them (entered into the server's palette, as Axes
        colours are).  style: "solid", "dashed",
        "dotted", "dashdot" (STYLES), or the server's number 1 to 6.  width:
        a whole number of user units (0 the thinnest line); 2.5 is refused,
        not rounded."""
        x, y = real(x, "plot x"), real(y, "plot y")
        if len(x) != len(y):
            raise ValueError("plot: x has %d values, y %d" % (len(x), len(y)))
        if len(x) > 2**31 - 1:
            raise ValueError("plot: more than 2**31 - 1 points")
        width, style, color = _width(width), _style(style), self._color(color)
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
            line = Line(end - start, width, style, color, fptr(x[start:]), fptr(y[start:]))
            self._call("dr", self._lib.pv5c_dr, 1, ctypes.byref(line))
            if end >= n:
                return
            start = end - 1

    def fill(self, x, y, color=0):
        """A filled polygon (closed implicitly; non-zero winding)."""
        x, y = real(x, "fill x"), real(y, "fill y")
        if len(x) != len(y):
            raise ValueError("fill: x has %d values, y %d" % (len(x), len(y)))
        if len(x) > 2**31 - 1:
            raise ValueError("fill: more than 2**31 - 1 points")
        poly = Poly(self._color(color), len(x), fptr(x), fptr(y))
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
        z = real(z, "image", ndim=2)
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
            cmap = real(colors, "image colors", ndim=2)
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
            lv = real(levels, "image levels").astype(np.float64)
            if np.any(np.diff(lv) < 0):
                raise ValueError("image levels must be ascending")
        n = len(lv)
        if not 1 <= n <= 256:
            raise ValueError("image: %d colour levels, 1 to 256 allowed" % n)
        if cmap is None:
            cmap = _cmap(colors, n, "colormap")
        elif len(cmap) != n:
            raise ValueError("image: %d levels but %d colours" % (n, len(cmap)))
        z = nan_to_lowest(z, lv[0])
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
            fptr(rect),
            fptr(rect),
            n,
            fptr(ctab),
            fptr(z),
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
                self._color(color),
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

    def save(self, path, scale=1, size=None):
        """Saves the window to path as it is shown (zoomed axes zoomed):
        .png (scale 1 to 4 pixels a window pixel, the picture drawn anew at
        that size), .svg or .pdf (vectors, text as text, a page of the
        window's size in points at the server's dpi); written whole or not
        at all.  size=(width_in, height_in) asks for a page of that many
        inches instead (a PNG: inches x dpi x scale pixels), the axes laid
        out anew for it."""
        if size is None:
            self.server._call("sv", self._lib.pv5c_sv, self.k, int(scale), os.fsencode(path))
            return
        try:
            wi, hi = (float(v) for v in size)
        except (TypeError, ValueError):
            raise ValueError("size: expected (width_in, height_in), got %r" % (size,)) from None
        self.server._call(
            "sp", self._lib.pv5c_save_page, self.k, int(scale), wi, hi, os.fsencode(path)
        )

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
