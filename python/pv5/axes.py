"""Plots in data coordinates: axes with ticks, labels, log scales, colour
bars and markers, and a one-call quick look.

    import numpy as np, pv5
    with pv5.Server() as s:
        w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
        ax = w.axes(xlabel="t (s)", ylabel="v", title="A decay")
        t = np.linspace(0, 10, 500)
        ax.plot(t, np.exp(-t / 3), color="C0")
        ax.scatter(t[::50], np.exp(-t[::50] / 3), marker="o", color="red")
        w.flush()

    pv5.plot(np.sin(np.linspace(0, 20, 1000)))   # quick look
    pv5.show()

The axes live in the C client library (pv5axes.h); this module passes the
numpy arrays to it as they are (float64, no copy when they already are), so
mapping and clipping a curve of millions of points costs one pass in C.
Errors are ValueError naming the argument, raised before anything is drawn.
"""

import ctypes

import numpy as np

from . import _lib
from ._arrays import dptr as _dp
from ._arrays import fptr, nan_to_lowest, real
from .colors import cmap as _cmap
from .errors import Pv5Error
from .vocab import marker as _marker
from .vocab import style as _style
from .vocab import width as _width


def _xy(x, y, what="x, y"):
    if y is None:
        y = real(x, "y", dtype=np.float64)
        x = np.arange(len(y), dtype=np.float64)
    else:
        x, y = real(x, "x", dtype=np.float64), real(y, "y", dtype=np.float64)
    if len(x) != len(y):
        raise ValueError("%s: lengths differ (%d and %d)" % (what, len(x), len(y)))
    if len(x) == 0:  # before autoscaling, whose words would name only x
        raise ValueError("%s: empty arrays" % what)
    return x, y


def _limits(lim, what):
    if lim is None:
        return None
    try:
        lo, hi = (float(v) for v in lim)
    except (TypeError, ValueError):
        raise ValueError("%s: expected (low, high), got %r" % (what, lim)) from None
    return lo, hi


class Axes:
    """A rectangle of a window mapped to data limits, framed with ticks,
    numeric labels, axis labels and a title; everything drawn through it is
    given in data units and clipped to the rectangle.

    Made by Window.axes(xlim=None, ylim=None, xlabel="", ylabel="",
    title="", xlog=False, ylog=False, box=None).  A limit of None comes
    from the first thing drawn (its range with a little margin, out to nice
    ticks); the frame is drawn with the first drawing (or frame(), or
    flush()).  box: (left, bottom, right, top) of the frame as fractions of
    the window's width and height; None leaves room for the labels."""

    def __init__(
        self,
        window,
        xlim=None,
        ylim=None,
        xlabel="",
        ylabel="",
        title="",
        xlog=False,
        ylog=False,
        box=None,
        textheight=None,
    ):
        self.window = window
        self.server = window.server
        self._lib = self.server._lib
        self._ax = None
        # The library checks the limits, scales and box's range (its reason
        # is the ValueError); only what it cannot see is checked here.
        xlim, ylim = _limits(xlim, "xlim"), _limits(ylim, "ylim")
        if box is not None:
            try:
                box = tuple(float(v) for v in box)
            except (TypeError, ValueError):
                raise ValueError(
                    "box: expected (left, bottom, right, top), got %r" % (box,)
                ) from None
            if len(box) != 4 or not (box[0] < box[2] and box[1] < box[3]):
                raise ValueError(
                    "box: (left, bottom, right, top) must have left < right and bottom < top, "
                    "got %r" % (box,)
                )
        self._framed = False
        self._ncurves = 0
        p = ctypes.c_void_p()
        self.server._select(window, "axes")
        # Asked even when the window is current already: one the user has
        # closed raises Pv5Error in the server's words, as drawing would.
        self.server._call("axes", self._lib.pv5c_gr, window.k, ctypes.byref(ctypes.c_float()))
        self._check(
            "axes", self._lib.pv5c_axes_new(self.server._handle(), window.k, ctypes.byref(p))
        )
        self._ax = p
        self._check("axes", self._lib.pv5c_axes_log(p, int(bool(xlog)), int(bool(ylog))))
        if xlim is not None:
            self._check("axes", self._lib.pv5c_axes_xlim(p, *xlim))
        if ylim is not None:
            self._check("axes", self._lib.pv5c_axes_ylim(p, *ylim))
        if box is not None:
            self._check("axes", self._lib.pv5c_axes_viewport(p, *box))
        if textheight is not None:
            self._check("axes", self._lib.pv5c_axes_style(p, 0, float(textheight)))
        self._call(
            "axes", self._lib.pv5c_axes_labels, xlabel.encode(), ylabel.encode(), title.encode()
        )

    def __del__(self):
        try:
            if self._ax is not None:
                self._lib.pv5c_axes_free(self._ax)
                self._ax = None
        except Exception:
            pass

    # ---------------------------------------------------------------- plumbing

    def _check(self, command, rc):
        if rc == _lib.OK:
            return
        reason = self._lib.pv5c_error(self.server._handle()).decode(errors="replace")
        if rc == _lib.EARG:
            raise ValueError(reason)
        raise Pv5Error(command, reason, status=rc)

    def _call(self, command, fn, *args):
        """A drawing call: the window made current, the reply checked."""
        self.server._select(self.window, command)
        # Drawn through the axes is drawn into the window: flushed before a
        # cursor waits and at close like any other drawing.
        self.window._drew()
        reply = ctypes.c_int32(0)
        self._check(command, fn(self._ax, *args, ctypes.byref(reply)))
        if reply.value != 0:
            raise Pv5Error(
                command,
                self._lib.pv5c_reason(self.server._handle()).decode(errors="replace"),
                reply=reply.value,
            )

    def _color(self, color, what="color"):
        if color is None:
            color = "C%d" % (self._ncurves % 10)
            self._ncurves += 1
        # The server's palette, asked every time: a Window.colors call since
        # this axes was made has started it afresh.
        return self.server._palette.index(color, what)

    def _prepare(self, x, y):
        """Limits still unset from these data, then the frame."""
        lim = self.limits()
        if np.isnan(lim[0]) or np.isnan(lim[2]):
            self._check(
                "autoscale", self._lib.pv5c_axes_autoscale(self._ax, len(y), _dp(x), _dp(y))
            )
        self.frame()

    # ---------------------------------------------------------------- the frame

    def frame(self):
        """Draws the frame now (once); limits must be known by then."""
        if not self._framed:
            self._call("frame", self._lib.pv5c_axes_frame)
            self._framed = True

    def _frame_if_ready(self):
        if not self._framed and not np.isnan(self.limits()).any():
            self.frame()

    def limits(self):
        """(xlo, xhi, ylo, yhi); NaN where still unset."""
        lim = (ctypes.c_double * 4)()
        self._check("axes", self._lib.pv5c_axes_get(self._ax, lim, None))
        return tuple(lim)

    def box(self):
        """The frame's (left, bottom, right, top) in plot coordinates."""
        vp = (ctypes.c_double * 4)()
        self._check("axes", self._lib.pv5c_axes_get(self._ax, None, vp))
        return tuple(vp)

    def labels(self, xlabel=None, ylabel=None, title=None):
        """Sets (or, once the frame is up, draws) axis labels and title.
        Drawn after the frame, a label goes in the room the frame left:
        one that would fall off the window raises ValueError (give it to
        axes() or pv5.plot(), or a box that leaves room)."""
        enc = [None if t is None else t.encode() for t in (xlabel, ylabel, title)]
        self._call("labels", self._lib.pv5c_axes_labels, *enc)

    # ---------------------------------------------------------------- drawing

    def plot(self, x, y=None, color=None, width=1, style="solid"):
        """A curve through the points (x, y) in data units; plot(y) takes x
        as 0, 1, 2...  NaN and infinite points break it; on a logarithmic
        axis values at or below 0 are left out.  color: see pv5.colors
        (None: the next of "C0".."C9"); width in user units; style: "solid",
        "dashed", "dotted", "dashdot", "dashdotdot", "densely dashed" or a
        style number."""
        x, y = _xy(x, y)
        st = _style(style, "style")
        c = self._color(color)
        self._prepare(x, y)
        self._call("plot", self._lib.pv5c_axes_plot, len(x), _dp(x), _dp(y), _width(width), st, c)

    def scatter(self, x, y, marker="o", size=8, color=None, filled=True, width=1):
        """A marker at each point: "." dot, "+" plus, "x" cross, "o" circle,
        "s" square (or their names); size in user units across; circles and
        squares filled unless filled=False."""
        x, y = _xy(x, y)
        m = _marker(marker)
        if filled and m in (3, 4):
            m |= 16
        # The library checks the size too, but only once the frame (drawn
        # first, by _prepare) is out: a refused call must draw nothing.
        if not (np.isfinite(size) and size > 0):
            raise ValueError("size: %r is not a marker size" % (size,))
        c = self._color(color)
        self._prepare(x, y)
        self._call(
            "scatter",
            self._lib.pv5c_axes_marks,
            len(x),
            _dp(x),
            _dp(y),
            m,
            float(size),
            _width(width),
            c,
        )

    def fill(self, x, y, color=None):
        """A filled polygon through the points (closed; clipped to the box)."""
        x, y = _xy(x, y)
        c = self._color(color)
        self._prepare(x, y)
        self._call("fill", self._lib.pv5c_axes_fill, len(x), _dp(x), _dp(y), c)

    def image(
        self, z, extent=None, cmap="viridis", vmin=None, vmax=None, colorbar=True, origin="lower"
    ):
        """A false-colour image of the 2-D array z with the first sample at
        (x0, y0) and the last at (x1, y1), extent = (x0, x1, y0, y1) in data
        units (default: sample indices).  cmap: a name of pv5.COLORMAPS or
        (r, g, b) triples; vmin, vmax: the values of the ends of the map
        (None: the data's); colorbar: a bar with its own ticks right of the
        frame.  Row 0 is the bottom row (origin="upper": the top row).
        NaN samples are drawn in the colour of the lowest level (vmin), with
        a RuntimeWarning saying how many, as Window.image draws them."""
        zz = real(z, "z", ndim=2)
        if origin not in ("lower", "upper"):
            raise ValueError('origin: "lower" or "upper", not %r' % (origin,))
        if origin == "upper":
            zz = zz[::-1]
        # -inf: the library leaves it out of the automatic range and clamps
        # it to vmin, the lowest level.
        zz = nan_to_lowest(np.ascontiguousarray(zz), -np.inf)
        ih, iw = zz.shape
        # The grid, vmin and vmax and the extent are checked here although the
        # library checks them too: the limits taken from the extent and the
        # frame go out before the library sees the image, and a refused call
        # must draw nothing.
        if iw < 2 or ih < 2:
            raise ValueError("z: at least 2 x 2 samples needed, got shape %s" % (zz.shape,))
        if extent is None:
            extent = (0, iw - 1, 0, ih - 1)
        try:
            ext = np.asarray([float(v) for v in extent], dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError("extent: expected (x0, x1, y0, y1), got %r" % (extent,)) from None
        if len(ext) != 4:
            raise ValueError("extent: expected (x0, x1, y0, y1), got %r" % (extent,))
        if isinstance(cmap, str):
            table = _cmap(cmap, 256)
        else:
            table = np.asarray(cmap, dtype=np.float64)
            if table.ndim != 2 or table.shape[1] != 3 or not 2 <= len(table) <= 256:
                raise ValueError(
                    "cmap: expected 2 to 256 (r, g, b) triples, got shape %s" % (table.shape,)
                )
        rgb = np.ascontiguousarray(table, dtype=np.float32)
        lo = float("nan") if vmin is None else float(vmin)
        hi = float("nan") if vmax is None else float(vmax)
        for v, what in ((vmin, "vmin"), (vmax, "vmax")):
            if v is not None and not np.isfinite(float(v)):
                raise ValueError("%s: not finite (%r)" % (what, v))
        if vmin is not None and vmax is not None and not lo < hi:
            raise ValueError("vmin, vmax: %r is not below %r" % (vmin, vmax))
        if not np.all(np.isfinite(ext)) or ext[0] == ext[1] or ext[2] == ext[3]:
            raise ValueError("extent: finite, with width and height, expected: %r" % (tuple(ext),))
        if not self._framed:
            if colorbar:
                self._check("image", self._lib.pv5c_axes_colorbar_room(self._ax, 1))
            lim = self.limits()
            if np.isnan(lim[0]) or np.isnan(lim[2]):
                xs = np.ascontiguousarray(ext[:2])
                ys = np.ascontiguousarray(ext[2:])
                # The image's own edges are the limits, without margin.
                if np.isnan(lim[0]):
                    self._check("image", self._lib.pv5c_axes_xlim(self._ax, min(xs), max(xs)))
                if np.isnan(lim[2]):
                    self._check("image", self._lib.pv5c_axes_ylim(self._ax, min(ys), max(ys)))
        self.frame()
        self._call(
            "image",
            self._lib.pv5c_axes_image,
            iw,
            ih,
            fptr(zz),
            _dp(ext),
            len(rgb),
            fptr(rgb),
            lo,
            hi,
            int(bool(colorbar)),
        )

    def text(self, x, y, s, color="black", angle=0.0, size=None, ha="left"):
        """Text with its baseline at data point (x, y): ha "left", "center"
        or "right" of it; turned angle degrees counter-clockwise; size: the
        text's height in plot units (None: the labels' height)."""
        just = {"left": 0.0, "center": 0.5, "centre": 0.5, "right": 1.0}.get(ha)
        if just is None:
            raise ValueError('ha: "left", "center" or "right", not %r' % (ha,))
        c = self._color(color)
        self.frame()
        self._call(
            "text",
            self._lib.pv5c_axes_text,
            float(x),
            float(y),
            float(angle),
            0.0 if size is None else float(size),
            just,
            c,
            str(s).encode(),
        )

    def cursor(self, timeout=None, band=False, anchor=(0.0, 0.0), beep=False):
        """The cross-hair cursor answered in data units: (x, y, key), key
        "A", "D" or "X" for the left, middle or right button; band draws a
        rubber band from anchor, a data point; beep sounds the alert.  It waits as Window.cursor
        does (which it is, mapped to data units afterwards): the windows
        drawn since their last flush are flushed first, timeout in seconds
        (None: no limit), and Ctrl-C interrupts the wait."""
        self.frame()
        pa = (0.0, 0.0)
        if band:
            ax, ay = (float(v) for v in anchor)
            pa = self.to_plot(ax, ay)
            if not np.isfinite(pa).all():
                raise ValueError("anchor: (%g, %g) cannot be placed on these axes" % (ax, ay))
        px, py, key = self.window.cursor(band=band, anchor=pa, beep=beep, timeout=timeout)
        x, y = self.from_plot(px, py)
        return x, y, key

    def to_plot(self, x, y):
        """Plot coordinates of data point (x, y) (arrays too)."""
        self.frame()
        xs, ys = np.broadcast_arrays(
            np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64)
        )
        px, py = np.empty(xs.shape), np.empty(xs.shape)
        a, b = ctypes.c_double(), ctypes.c_double()
        for i in np.ndindex(xs.shape):
            if (
                self._lib.pv5c_axes_to_plot(
                    self._ax, xs[i], ys[i], ctypes.byref(a), ctypes.byref(b)
                )
                != _lib.OK
            ):
                a.value = b.value = float("nan")
            px[i], py[i] = a.value, b.value
        if px.ndim == 0:
            return float(px), float(py)
        return px, py

    def from_plot(self, px, py):
        """Data units of plot point (px, py): the inverse of to_plot."""
        self.frame()
        a, b = ctypes.c_double(), ctypes.c_double()
        self._check(
            "from_plot",
            self._lib.pv5c_axes_from_plot(
                self._ax, float(px), float(py), ctypes.byref(a), ctypes.byref(b)
            ),
        )
        return a.value, b.value
