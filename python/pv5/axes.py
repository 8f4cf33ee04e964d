"""Plots in data units that pv5 keeps: axes with ticks, labels, log scales,
curves, markers, fills, images, contours and text, laid out by the server
every time it draws the window, so text keeps its size at any window size
and the user can zoom and pan (also after the script has ended).

    import numpy as np, pv5
    with pv5.Server(dpi=96) as s:
        w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
        ax = w.axes(xlabel="t (s)", ylabel="v", title="A decay")
        t = np.linspace(0, 10, 500)
        line = ax.plot(t, np.exp(-t / 3), color="C0")
        ax.scatter(t[::50], np.exp(-t[::50] / 3), marker="o", color="red")
        w.flush()
        for k in range(100):            # an animation: one record a frame
            line.set_data(t, np.exp(-t / 3) * np.cos(k / 10))
        print(ax.limits())              # where the user has zoomed to

    pv5.plot(np.sin(np.linspace(0, 20, 1000)))   # quick look
    pv5.show()

This module only encodes: the arrays go to the client library as they are
(float64, no copy when they already are), and the server computes limits,
ticks, layout and the mapping.  Arguments it can check itself (lengths,
names) raise ValueError before anything is sent; what the server refuses
raises Pv5Error in its words, and nothing of that call is drawn.
"""

import ctypes
import math
import numbers

import numpy as np

from . import _lib
from ._arrays import dptr as _dp
from ._arrays import fptr, nan_to_lowest, real
from .colors import cmap as _cmap
from .errors import Pv5Error
from .vocab import marker as _marker
from .vocab import style as _style

# Kinds of series (pv5axes.h PV5C_AX_*), and the label roles.
_CURVE, _MARKERS, _FILL = 0, 1, 2
# Legend places by name, as the "ag" record numbers them.
_LEGEND_LOCS = {
    "best": 0,
    "upper left": 1,
    "upper right": 2,
    "lower left": 3,
    "lower right": 4,
    "outside right": 5,
    "off": -1,
}
_XLABEL, _YLABEL, _TITLE, _BARLABEL = 0, 1, 2, 3
# pv5c_ax_contour's filled: bands, and a colour bar of them.
_BANDS, _BANDBAR = 1, 2
# Flags of a scatter's look (pv5axes.h PV5C_MK_*).
_MK_OPEN, _MK_EDGE, _MK_COLORBAR = 1, 2, 16
# Bits of the axes' kind beside the log bits 1 (x) and 2 (y): time axes and
# equal aspect (pv5axes.h PV5C_AX_XTIME, _YTIME, _EQUAL).
_XTIME, _YTIME, _EQUAL = 4, 8, 16
# The size of text at a data point when none is given, in points.
_TEXT_PT = 10.0


def _table(cmap):
    """A colour map as float32 (r, g, b) triples: a name of pv5.COLORMAPS
    (256 of its colours) or 2 to 256 triples of numbers 0..1."""
    if isinstance(cmap, str):
        table = _cmap(cmap, 256)
    else:
        table = np.asarray(cmap, dtype=np.float64)
        if table.ndim != 2 or table.shape[1] != 3 or not 2 <= len(table) <= 256:
            raise ValueError(
                "cmap: expected 2 to 256 (r, g, b) triples, got shape %s" % (table.shape,)
            )
        if not ((table >= 0) & (table <= 1)).all():
            raise ValueError("cmap: colours are (r, g, b) triples of numbers 0..1")
    return np.ascontiguousarray(table, dtype=np.float32)


def _xy(x, y, what="x, y"):
    if y is None:
        y = real(x, "y", dtype=np.float64)
        x = np.arange(len(y), dtype=np.float64)
    else:
        x, y = real(x, "x", dtype=np.float64), real(y, "y", dtype=np.float64)
    if len(x) != len(y):
        raise ValueError("%s: lengths differ (%d and %d)" % (what, len(x), len(y)))
    return np.ascontiguousarray(x), np.ascontiguousarray(y)


def _pair(lim, what):
    """(low, high) as two floats; None: automatic (NaN, NaN), as is a NaN
    or None of the pair on its own."""
    if lim is None:
        return float("nan"), float("nan")
    try:
        lo, hi = (float("nan") if v is None else float(v) for v in lim)
    except (TypeError, ValueError):
        raise ValueError("%s: expected (low, high), got %r" % (what, lim)) from None
    return lo, hi


def _check_limits(lim, log):
    for i, what in ((0, "xlim"), (2, "ylim")):
        lo, hi = lim[i], lim[i + 1]
        if np.isinf(lo) or np.isinf(hi):
            raise ValueError(
                "%s: limits must be finite, or NaN for automatic (%r, %r)" % (what, lo, hi)
            )
        if lo == hi:
            raise ValueError("%s: limits are equal (%r and %r)" % (what, lo, hi))
        if log & (1 << (i // 2)) and (lo <= 0 or hi <= 0):
            raise ValueError(
                "%s: limits of a logarithmic axis must be above 0 (%r, %r)" % (what, lo, hi)
            )


def _seconds(v):
    """v as float seconds since 1970-01-01 00:00 UTC when it holds numpy
    datetime64 values (NaT: NaN), else None."""
    a = np.asarray(v)
    if a.dtype.kind != "M":
        return None
    sec = a.astype("datetime64[us]").astype(np.int64) / 1e6
    return np.where(np.isnat(a), np.nan, sec)


def _points(v, what):
    v = float(v)
    if not np.isfinite(v) or v < 0:
        raise ValueError("%s: %r is not a size in points" % (what, v))
    return v


def _errors(e, n, what):
    """Errors e for n points as (lower, upper) float64 arrays, or None: a
    scalar, an array of n, or a tuple (lower, upper) of those (a 2 x n
    array too); each 0 or more, NaN for none."""
    if e is None:
        return None
    if isinstance(e, tuple):
        if len(e) != 2:
            raise ValueError("%s: a tuple is (lower, upper), got %d items" % (what, len(e)))
        parts = list(e)
    else:
        a = np.asarray(e)
        if a.ndim == 2:
            if a.shape[0] != 2:
                raise ValueError(
                    "%s: expected (lower, upper) of %d each, got shape %s" % (what, n, a.shape)
                )
            parts = [a[0], a[1]]
        else:
            parts = [a, a]
    out = []
    for v in parts:
        a = np.asarray(v)
        if a.dtype.kind not in "fiub":
            raise TypeError("%s: expected real numbers, got dtype %s" % (what, a.dtype))
        if a.ndim == 0:
            a = np.full(n, float(a))
        elif a.ndim != 1 or len(a) != n:
            raise ValueError("%s: lengths differ from x (%s and %d)" % (what, a.shape, n))
        a = np.ascontiguousarray(a, dtype=np.float64)
        bad = ~np.isnan(a) & ~((a >= 0) & np.isfinite(a))
        if bad.any():
            raise ValueError(
                "%s: errors are finite and 0 or more (NaN: none), got %r at %d"
                % (what, float(a[bad][0]), int(np.nonzero(bad)[0][0]))
            )
        out.append(a)
    return tuple(out)


def _err_pointers(errs):
    """ylo, yhi, xlo, xhi as the library takes them (null: none)."""
    ptrs = []
    for e in errs:
        ptrs += [None, None] if e is None else [_dp(e[0]), _dp(e[1])]
    return ptrs


class Series:
    """One series of an Axes (a curve, markers or a fill) as pv5 keeps it:
    set_data replaces its points, its style kept."""

    def __init__(self, axes, number):
        self.axes = axes
        self.number = number

    def set_data(self, x, y=None, flush=True):
        """Replaces the series' data in place (set_data(y): x is 0, 1, 2...)
        and, with flush, shows it: an animation's frame, one record that
        also flushes the axes' window (one round trip when the points fit
        the buffer).  The server lays the axes out again only when automatic
        limits change."""
        x, y = _xy(x, y)
        ax = self.axes
        # With flush, the data and the flush of the axes' window go in one
        # record: one round trip a frame rather than two.
        fn = ax._lib.pv5c_ax_set_data_fl if flush else ax._lib.pv5c_ax_set_data
        ax._record("set_data", fn, ax.number, self.number, len(x), _dp(x), _dp(y))
        if flush:
            ax.server._flushed(ax.window.k)


class ErrorbarSeries(Series):
    """Error bars of an Axes as pv5 keeps them: set_data replaces their
    points and errors, their look kept."""

    def set_data(self, x, y, yerr=None, xerr=None, flush=True):
        """Replaces the points and their errors (as Axes.errorbar takes
        them) in place and, with flush, shows them: live data, one record
        and a flush."""
        x, y = _xy(x, y)
        errs = _errors(yerr, len(x), "yerr"), _errors(xerr, len(x), "xerr")
        if errs == (None, None):
            raise ValueError("yerr, xerr: no errors given")
        ax = self.axes
        ax._record(
            "set_data",
            ax._lib.pv5c_ax_errorbar_data,
            ax.number,
            self.number,
            len(x),
            _dp(x),
            _dp(y),
            *_err_pointers(errs),
        )
        if flush:
            ax.window.flush()


class Axes:
    """Axes that pv5 keeps in a window's picture, numbered from 0 in the
    window.  Made by Window.axes() (a box, or the whole window) or
    Window.subplots() (a grid).  Everything given to it is in data units;
    limits left None come from all its data; text sizes and line widths
    are points."""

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
        cell=None,
        xtime=False,
        ytime=False,
        aspect="auto",
    ):
        self.window = window
        self.server = window.server
        self._lib = self.server._lib
        self._ncurves = 0  # series given no colour: the next of the cycle
        if aspect not in ("auto", "equal"):
            raise ValueError('aspect: "auto" or "equal", not %r' % (aspect,))
        lim = _pair(xlim, "xlim") + _pair(ylim, "ylim")
        # Checked before the axes is made, so refused limits leave no empty
        # axes behind in the window (the server checks them again).
        _check_limits(lim, (1 if xlog else 0) | (2 if ylog else 0))
        num = ctypes.c_int32(-1)
        if cell is not None:
            rows, cols, row, col = (int(v) for v in cell)
            self._record("axes", self._lib.pv5c_ax_grid, rows, cols, row, col, ctypes.byref(num))
        else:
            if box is None:
                box = (0.0, 0.0, 1.0, 1.0)
            try:
                b = tuple(float(v) for v in box)
            except (TypeError, ValueError):
                raise ValueError(
                    "box: expected (left, bottom, right, top), got %r" % (box,)
                ) from None
            if len(b) != 4:
                raise ValueError("box: expected (left, bottom, right, top), got %r" % (box,))
            self._record("axes", self._lib.pv5c_ax_box, *b, ctypes.byref(num))
        self.number = num.value
        self._log = (1 if xlog else 0) | (2 if ylog else 0)
        self._log |= (_XTIME if xtime else 0) | (_YTIME if ytime else 0)
        self._log |= _EQUAL if aspect == "equal" else 0
        self._lim = lim
        if self._log or not np.isnan(lim).all():
            self._send_limits()
        self.labels(xlabel or None, ylabel or None, title or None)

    # ---------------------------------------------------------------- plumbing

    def _record(self, command, fn, *args):
        """One call of pv5c_ax_*: its window and axes first, the reply checked."""
        h = self.server._handle()
        self.window._drew()
        reply = ctypes.c_int32(0)
        rc = fn(h, self.window.k, *args, ctypes.byref(reply))
        if rc == _lib.EARG:
            raise ValueError(self._lib.pv5c_error(h).decode(errors="replace"))
        if rc != _lib.OK:
            raise self.server._failed(command, rc)
        if reply.value != 0:
            raise Pv5Error(
                command, self._lib.pv5c_reason(h).decode(errors="replace"), reply=reply.value
            )

    def _rgb(self, color, what="color"):
        if color is None:
            color = "C%d" % (self._ncurves % 10)
            self._ncurves += 1
        # The server's palette reads the names (and indices of a table it
        # loaded), so a colour means the same here as in Window.plot.
        return (ctypes.c_float * 3)(*self.server._palette.rgb(color, what))

    def _send_limits(self):
        lim = (ctypes.c_double * 4)(*self._lim)
        self._record("limits", self._lib.pv5c_ax_limits, self.number, self._log, lim)

    def _series(self, command, kind, style, width, color, x, y, label=None):
        if label is not None and not isinstance(label, str):
            raise ValueError("label: %r is not a string" % (label,))
        num = ctypes.c_int32(-1)
        self._record(
            command,
            self._lib.pv5c_ax_series,
            self.number,
            kind,
            style,
            float(width),
            self._rgb(color),
            len(x),
            _dp(x),
            _dp(y),
            ctypes.byref(num),
        )
        if label:
            self._record(
                command, self._lib.pv5c_ax_series_label, self.number, num.value, label.encode()
            )
        return Series(self, num.value)

    # ---------------------------------------------------------------- the axes

    def set_limits(self, xlim=None, ylim=None, xlog=None, ylog=None, aspect=None):
        """Fixes the limits of an axis ((low, high); low > high turns it; a
        None or NaN of the pair automatic), or makes them automatic again
        with None; xlog, ylog: True or False
        to change the scale, None to keep it; aspect "equal" (one data unit
        as long on x as on y, the frame shrunk to fit) or "auto", None to
        keep it.  Limits of a time axis are seconds since 1970 UTC or
        datetime64.  Takes the user's view back to these limits."""
        if aspect not in (None, "auto", "equal"):
            raise ValueError('aspect: "auto" or "equal", not %r' % (aspect,))
        lim = _pair(_seconds(xlim) if _seconds(xlim) is not None else xlim, "xlim")
        lim += _pair(_seconds(ylim) if _seconds(ylim) is not None else ylim, "ylim")
        log = self._log
        if aspect is not None:
            log = (log & ~_EQUAL) | (_EQUAL if aspect == "equal" else 0)
        if xlog is not None:
            log = (log & ~1) | (1 if xlog else 0)
        if ylog is not None:
            log = (log & ~2) | (2 if ylog else 0)
        old = self._lim, self._log
        self._lim, self._log = lim, log
        try:
            self._send_limits()
        except Exception:
            self._lim, self._log = old
            raise

    def limits(self):
        """The limits shown now, (x0, x1, y0, y1), as the server answers
        them: after the user's zoom or pan the zoomed ones, else the given
        ones with the automatic ones filled in."""
        lim = (ctypes.c_double * 4)()
        self._record("limits", self._lib.pv5c_ax_view, self.number, lim)
        return tuple(lim)

    def labels(self, xlabel=None, ylabel=None, title=None):
        """Sets the axis labels and the title (None leaves one as it is, ""
        removes it); the server makes room for them."""
        for role, text in ((_XLABEL, xlabel), (_YLABEL, ylabel), (_TITLE, title)):
            if text is not None:
                self._record(
                    "labels", self._lib.pv5c_ax_label, self.number, role, str(text).encode()
                )

    # ---------------------------------------------------------------- series

    def _times(self, x, y):
        """x and y with datetime64 values as seconds since 1970 UTC; an axis
        given them becomes a time axis (dated ticks) if it is not one yet."""
        bits = 0
        sx = _seconds(x)
        if sx is not None:
            x, bits = sx, bits | _XTIME
        sy = None if y is None else _seconds(y)
        if sy is not None:
            y, bits = sy, bits | _YTIME
        if bits & ~self._log:
            old = self._log
            self._log = (self._log | bits) & ~((bits >> 2) & 3)  # not log as well
            try:
                self._send_limits()
            except Exception:
                self._log = old
                raise
        return x, y

    def plot(self, x, y=None, color=None, width=1.5, style="solid", label=None):
        """A curve through the points (x, y) in data units; plot(y) takes x
        as 0, 1, 2...  NaN and infinite points break it; on a logarithmic
        axis values at or below 0 are left out.  color: see pv5.colors
        (None: the next of "C0".."C9"); width in points (0 the thinnest
        line); style: "solid", "dashed", "dotted", "dashdot", ... or a style
        number 1 to 6; label: its name in the legend.  x (or y) given as
        numpy datetime64 makes that axis a time axis (ticks at round calendar
        steps, labelled as dates and times, UTC).  Answers the Series
        (Series.set_data replaces it)."""
        x, y = _xy(*self._times(x, y))
        st = _style(style, "style")
        return self._series("plot", _CURVE, st - 1, _points(width, "width"), color, x, y, label)

    def fill(self, x, y, color=None, label=None):
        """A filled polygon through the points (closed; clipped to the
        frame); label: its name in the legend.  datetime64 values make a
        time axis, as in plot.  Answers the Series."""
        x, y = _xy(*self._times(x, y))
        return self._series("fill", _FILL, 0, 0, color, x, y, label)

    # ---------------------------------------------------------------- scatter

    def scatter(
        self,
        x,
        y,
        size=8,
        color=None,
        cmap="viridis",
        vmin=None,
        vmax=None,
        marker="o",
        filled=True,
        edgecolor=None,
        label=None,
        colorbar=False,
    ):
        """A marker at each point.  marker: ". o s ^ v < > d p h * + x | _"
        (point, circle, square, triangles up, down, left, right, diamond,
        pentagon, hexagon, star, plus, cross, vertical and horizontal line)
        or those words.  size: the diameter in points, one for all or one
        per point (0 draws nothing).  color: one colour for all (None: the
        next of the cycle), or one value per point (a numpy array, or a
        list as long as x unless x has 3 points) coloured through cmap (a
        name of pv5.COLORMAPS or (r, g, b) triples) from vmin to vmax
        (None: the values'); a NaN value's marker is not drawn.
        filled=False draws the edges only; edgecolor edges the markers in
        that colour (None: the face colour).  colorbar: a bar of the
        values' colours beside the frame.  label: its name in the legend
        (whose sample is one marker of this look).  datetime64 values make
        a time axis, as in plot.  Bad arguments raise ValueError naming
        them, and nothing is drawn.  Answers the Series."""
        x, y = _xy(*self._times(x, y))
        n = len(x)
        shape = _marker(marker)
        sizes = None
        if np.ndim(size) == 0:
            size = _points(size, "size")
            if size == 0:
                raise ValueError("size: 0 is not a marker size")
        else:
            sizes = real(size, "size", dtype=np.float32)
            if len(sizes) != n:
                raise ValueError("size: %d sizes for %d points" % (len(sizes), n))
            if not np.isfinite(sizes).all() or (sizes < 0).any() or (sizes > 100).any():
                raise ValueError("size: each size is a number of points from 0 to 100")
            size = float(sizes.max()) if n else 8.0
            size = size if size > 0 else 8.0
        values = None
        if not isinstance(color, (str, type(None))) and (
            isinstance(color, np.ndarray) or (np.ndim(color) == 1 and len(color) != 3)
        ):
            values = real(color, "color", dtype=np.float32)
            if len(values) != n:
                raise ValueError("color: %d values for %d points" % (len(values), n))
        lo = float("nan") if vmin is None else float(vmin)
        hi = float("nan") if vmax is None else float(vmax)
        for what, v in (("vmin", lo), ("vmax", hi)):
            if np.isinf(v):
                raise ValueError("%s: %r is not a finite number" % (what, v))
        if lo >= hi:
            raise ValueError("vmin, vmax: %r is not below %r" % (lo, hi))
        if colorbar and values is None:
            raise ValueError("colorbar: needs a value per point in color")
        table = None
        if values is not None:
            table = _table(cmap)
            # The legend's sample takes the middle of the map.
            color = tuple(float(v) for v in table[len(table) // 2])
        edge = None if edgecolor is None else self._rgb(edgecolor, "edgecolor")
        if label is not None and not isinstance(label, str):
            raise ValueError("label: %r is not a string" % (label,))
        if sizes is None and values is None and filled and edge is None:
            # The plain scatter: one record ("as") as ever.
            return self._series("scatter", _MARKERS, shape, size, color, x, y, label)
        flags = (0 if filled else _MK_OPEN) | (0 if edge is None else _MK_EDGE)
        flags |= _MK_COLORBAR if colorbar else 0
        num = ctypes.c_int32(-1)
        self._record(
            "scatter",
            self._lib.pv5c_ax_scatter,
            self.number,
            shape,
            float(size),
            self._rgb(color),
            n,
            _dp(x),
            _dp(y),
            flags,
            edge,
            None if sizes is None else fptr(sizes),
            None if values is None else fptr(values),
            0 if table is None else len(table),
            None if table is None else fptr(table),
            lo,
            hi,
            ctypes.byref(num),
        )
        if label:
            self._record(
                "scatter", self._lib.pv5c_ax_series_label, self.number, num.value, label.encode()
            )
        return Series(self, num.value)

    # ---------------------------------------------------------------- guides

    def legend(self, loc="best"):
        """Shows a framed legend of the labelled series (a sample of each
        one's line, marker or fill left of its label) at loc: "best" (the
        inside corner over the fewest data points), "upper left", "upper
        right", "lower left", "lower right" or "outside right" (beside the
        frame, which gives it room); None or "off" hides it."""
        if loc is None:
            loc = "off"
        if loc not in _LEGEND_LOCS:
            raise ValueError(
                "loc: %r is not one of %s" % (loc, ", ".join('"%s"' % k for k in _LEGEND_LOCS))
            )
        self._record("legend", self._lib.pv5c_ax_legend, self.number, _LEGEND_LOCS[loc])

    def grid(self, on=True):
        """Light grid lines at the major ticks, under the data (on), or
        none (off); they follow zooms and resizes."""
        self._record("grid", self._lib.pv5c_ax_gridlines, self.number, 1 if on else 0)

    def _rule(self, command, vertical, v, color, width, style):
        v = float(v)
        if not math.isfinite(v):
            raise ValueError("%s: %r is not a finite number" % ("x" if vertical else "y", v))
        st = _style(style, "style")
        if color is None:
            color = "black"
        self._record(
            command,
            self._lib.pv5c_ax_line,
            self.number,
            1 if vertical else 0,
            v,
            st - 1,
            float(_points(width, "width")),
            self._rgb(color),
        )

    def axhline(self, y, color=None, width=1, style="solid"):
        """A line across the whole frame at data value y, whatever the
        limits; it does not widen automatic limits.  color (black when
        None), width in points, style as plot's."""
        self._rule("axhline", False, y, color, width, style)

    def axvline(self, x, color=None, width=1, style="solid"):
        """A line down the whole frame at data value x; see axhline."""
        self._rule("axvline", True, x, color, width, style)

    def image(
        self,
        z,
        extent=None,
        cmap="viridis",
        vmin=None,
        vmax=None,
        colorbar=True,
        origin="lower",
        aspect=None,
        colorbar_label=None,
    ):
        """A false-colour image of the 2-D array z with the first sample at
        (x0, y0) and the last at (x1, y1), extent = (x0, x1, y0, y1) in data
        units (default: sample indices).  cmap: a name of pv5.COLORMAPS or
        (r, g, b) triples; vmin, vmax: the values of the ends of the map
        (None: the data's); colorbar: a bar with its own ticks beside the
        frame.  Row 0 is the bottom row (origin="upper": the top row).  NaN
        samples take the lowest colour.  aspect: "equal" for square data
        units (the frame shrinks to fit, centred), "auto" to fill the
        room, None to keep the axes' own.  colorbar_label: text drawn
        upright beside the colour bar.  Answers the Series."""
        zz = real(z, "z", ndim=2)
        if origin not in ("lower", "upper"):
            raise ValueError('origin: "lower" or "upper", not %r' % (origin,))
        if aspect not in (None, "auto", "equal"):
            raise ValueError('aspect: "auto" or "equal", not %r' % (aspect,))
        if origin == "upper":
            zz = zz[::-1]
        zz = np.ascontiguousarray(nan_to_lowest(np.ascontiguousarray(zz), -np.inf), np.float32)
        ih, iw = zz.shape
        if extent is None:
            extent = (0, iw - 1, 0, ih - 1)
        try:
            ext = np.asarray([float(v) for v in extent], dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError("extent: expected (x0, x1, y0, y1), got %r" % (extent,)) from None
        if len(ext) != 4:
            raise ValueError("extent: expected (x0, x1, y0, y1), got %r" % (extent,))
        rgb = _table(cmap)
        lo = float("nan") if vmin is None else float(vmin)
        hi = float("nan") if vmax is None else float(vmax)
        num = ctypes.c_int32(-1)
        self._record(
            "image",
            self._lib.pv5c_ax_image,
            self.number,
            iw,
            ih,
            fptr(zz),
            _dp(ext),
            len(rgb),
            fptr(rgb),
            lo,
            hi,
            int(bool(colorbar)),
            ctypes.byref(num),
        )
        if aspect is not None:
            log = (self._log & ~_EQUAL) | (_EQUAL if aspect == "equal" else 0)
            if log != self._log:
                self.set_limits(self._lim[:2], self._lim[2:], aspect=aspect)
        if colorbar_label is not None:
            self.colorbar_label(colorbar_label)
        return Series(self, num.value)

    def colorbar_label(self, text):
        """Sets the label drawn upright beside the colour bar ("" removes
        it); shown while a series of the axes has a colour bar."""
        self._record("labels", self._lib.pv5c_ax_label, self.number, _BARLABEL, str(text).encode())

    # ------------------------------------------ contours: lines and filled bands

    def contour(
        self,
        z,
        levels=10,
        extent=None,
        cmap="viridis",
        colors=None,
        width=1.5,
        style="solid",
        label=None,
    ):
        """Contour lines of the 2-D array z (row 0 at the bottom; NaN
        samples are missing, the lines stop at them), drawn by the server
        from the grid by marching squares.  levels: a count N (about N
        round levels chosen over the samples' range, those inside it drawn)
        or the levels themselves, increasing.  extent (x0, x1, y0, y1)
        places the first sample at (x0, y0) and the last at (x1, y1), as
        for image (default: sample indices).  Each level's line takes its
        colour from the map cmap (a name of pv5.COLORMAPS), the lowest
        level the map's start and the highest its end; colors: one colour
        for every line, or a list of colours used as the map.  width in
        points, style as plot's; label: its name in the legend.  Answers
        the Series (a grid, not points: its set_data is refused)."""
        return self._contour("contour", 0, z, levels, extent, cmap, colors, width, style, label)

    def contourf(
        self,
        z,
        levels=10,
        extent=None,
        cmap="viridis",
        colors=None,
        label=None,
        colorbar=False,
        colorbar_label=None,
    ):
        """Filled bands between consecutive levels of the 2-D array z, each
        band levels[k] <= z < levels[k + 1] in one colour: as contour,
        the lowest band the map's start and the highest its end.  levels:
        a count N (round levels spanning all the samples) or 2 or more
        levels, increasing (samples outside them are left unfilled).
        colorbar: a bar beside the frame showing the bands' colours from
        the first level to the last, each band as tall as its share of that
        range; colorbar_label: text drawn upright beside it.  Answers the
        Series."""
        if not isinstance(colorbar, (bool, np.bool_)):
            raise ValueError("colorbar: True or False, not %r" % (colorbar,))
        if colorbar_label is not None and not isinstance(colorbar_label, str):
            raise ValueError("colorbar_label: %r is not a string" % (colorbar_label,))
        filled = _BANDS | (_BANDBAR if colorbar else 0)
        series = self._contour(
            "contourf", filled, z, levels, extent, cmap, colors, 0, "solid", label
        )
        if colorbar_label is not None:
            self.colorbar_label(colorbar_label)
        return series

    def _contour(self, command, filled, z, levels, extent, cmap, colors, width, style, label):
        if label is not None and not isinstance(label, str):
            raise ValueError("label: %r is not a string" % (label,))
        zz = real(z, "z", ndim=2)
        ih, iw = zz.shape
        if iw < 2 or ih < 2:
            raise ValueError(
                "z: a grid needs 2 samples or more each way, got shape %s" % (zz.shape,)
            )
        if extent is None:
            extent = (0, iw - 1, 0, ih - 1)
        try:
            ext = np.asarray([float(v) for v in extent], dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError("extent: expected (x0, x1, y0, y1), got %r" % (extent,)) from None
        if len(ext) != 4 or not np.all(np.isfinite(ext)):
            raise ValueError(
                "extent: expected 4 finite numbers (x0, x1, y0, y1), got %r" % (extent,)
            )
        if ext[0] == ext[1] or ext[2] == ext[3]:
            raise ValueError("extent: %r has no width or no height" % (extent,))
        for i, axis in ((0, "x"), (1, "y")):
            if self._log & (1 << i) and not (ext[2 * i] > 0 and ext[2 * i + 1] > 0):
                raise ValueError(
                    "extent: %r reaches to 0 or below on the logarithmic %s axis" % (extent, axis)
                )
        count, lv = 0, np.zeros(0, dtype=np.float64)
        if np.ndim(levels) == 0:
            try:
                n = int(levels) if float(levels) == int(levels) else 0
            except (TypeError, ValueError, OverflowError):
                n = 0
            if isinstance(levels, (bool, str)) or not 1 <= n <= 256:
                raise ValueError(
                    "levels: a count from 1 to 256 or a list of levels, not %r" % levels
                )
            count = n
        else:
            lv = np.ascontiguousarray(real(levels, "levels", dtype=np.float64))
            if not 1 <= len(lv) <= 256 or (filled and len(lv) < 2):
                raise ValueError(
                    "levels: %d of them; %s to 256 allowed" % (len(lv), "2" if filled else "1")
                )
            if not np.all(np.isfinite(lv)) or np.any(np.diff(lv) <= 0):
                raise ValueError("levels: %r must be finite and increasing" % (list(lv),))
        if colors is None:
            table = _table(cmap)
        elif isinstance(colors, (str, numbers.Real)) or (
            np.ndim(colors) == 1
            and len(colors) == 3
            and all(isinstance(v, numbers.Real) for v in colors)
        ):
            table = np.asarray([self.server._palette.rgb(colors, "colors")])
        else:
            table = np.asarray([self.server._palette.rgb(c, "colors") for c in colors])
            if not 1 <= len(table) <= 256:
                raise ValueError("colors: 1 to 256 colours, got %d" % len(table))
        rgb = np.ascontiguousarray(table, dtype=np.float32)
        st = _style(style, "style") - 1
        num = ctypes.c_int32(-1)
        zz = np.ascontiguousarray(zz, dtype=np.float32)
        self._record(
            command,
            self._lib.pv5c_ax_contour,
            self.number,
            iw,
            ih,
            fptr(zz),
            _dp(ext),
            int(filled),
            len(lv),
            _dp(lv),
            count,
            len(rgb),
            fptr(rgb),
            st,
            _points(width, "width"),
            ctypes.byref(num),
        )
        if label:
            self._record(
                command, self._lib.pv5c_ax_series_label, self.number, num.value, label.encode()
            )
        return Series(self, num.value)

    # ------------------------------------------ distributions: steps, bands, bars

    def step(self, x, y, where="pre", color=None, width=1.5, style="solid"):
        """A staircase through (x, y): where "pre" (y[i] from x[i-1] to
        x[i]), "post" (y[i] from x[i] to x[i+1]) or "mid" (the steps
        halfway between).  A curve; answers its Series."""
        x, y = _xy(*self._times(x, y))
        if where not in ("pre", "post", "mid"):
            raise ValueError('where: "pre", "post" or "mid", not %r' % (where,))
        if len(x) < 2:
            return self.plot(x, y, color=color, width=width, style=style)
        if where == "mid":
            m = (x[:-1] + x[1:]) / 2
            sx = np.concatenate(([x[0]], np.repeat(m, 2), [x[-1]]))
            sy = np.repeat(y, 2)
        else:
            sx, sy = np.empty(2 * len(x) - 1), np.empty(2 * len(x) - 1)
            sx[0::2], sy[0::2] = x, y
            sx[1::2] = x[1:] if where == "pre" else x[:-1]
            sy[1::2] = y[:-1] if where == "pre" else y[1:]
        return self.plot(sx, sy, color=color, width=width, style=style)

    def fill_between(self, x, y1, y2=0, color=None):
        """The band between the curves (x, y1) and (x, y2) filled (y1, y2
        arrays or scalars).  Answers the Series (a fill)."""
        x = real(x, "x", dtype=np.float64)
        ys = []
        for v, what in ((y1, "y1"), (y2, "y2")):
            a = real(np.atleast_1d(v), what, dtype=np.float64)
            if len(a) == 1:
                a = np.full(len(x), a[0])
            if len(a) != len(x):
                raise ValueError("%s: lengths differ from x (%d and %d)" % (what, len(a), len(x)))
            ys.append(a)
        return self.fill(np.concatenate((x, x[::-1])), np.concatenate((ys[0], ys[1][::-1])), color)

    def bar(self, x, height, width=0.8, bottom=0, color=None):
        """Bars centred at x of the given heights above bottom (each a
        scalar or an array as long as x), width in data units.  One fill
        (a bar a fill where the bottoms differ); answers the Series, or a
        list of them."""
        x = real(np.atleast_1d(x), "x", dtype=np.float64)
        cols = {}
        for v, what in ((height, "height"), (width, "width"), (bottom, "bottom")):
            a = real(np.atleast_1d(v), what, dtype=np.float64)
            if len(a) not in (1, len(x)):
                raise ValueError("%s: lengths differ from x (%d and %d)" % (what, len(a), len(x)))
            if not np.all(np.isfinite(a)):
                raise ValueError("%s: values must be finite" % what)
            cols[what] = np.broadcast_to(a, x.shape)
        if len(x) == 0:
            raise ValueError("x: no bars")
        if np.any(cols["width"] <= 0):
            raise ValueError("width: bars are wider than 0")
        left = x - cols["width"] / 2
        right = x + cols["width"] / 2
        b, top = cols["bottom"], cols["bottom"] + cols["height"]
        if np.all(b == b[0]):
            # One comb along the common bottom: up, across and down each bar.
            px = np.stack((left, left, right, right), axis=1).ravel()
            py = np.stack((b, top, top, b), axis=1).ravel()
            return self.fill(px, py, color)
        rgb = color if color is not None else "C%d" % (self._ncurves % 10)
        if color is None:
            self._ncurves += 1
        return [
            self.fill([lo, lo, hi, hi], [b0, t0, t0, b0], rgb)
            for lo, hi, b0, t0 in zip(left, right, b, top)
        ]

    def hist(
        self, data, bins=10, range=None, density=False, histtype="bar", color=None, label=None
    ):
        """A histogram of data (NaN left out): bins a count or the edges,
        range (low, high) or None for the data's; density: counts scaled
        so that the bars' area is 1.  histtype "bar" (filled bars) or
        "step" (their outline); label: its name in the legend.  Answers
        numpy's (counts, edges).  Only the bars go to the server: the data
        is counted here, in one call of numpy's histogram."""
        if histtype not in ("bar", "step"):
            raise ValueError('histtype: "bar" or "step", not %r' % (histtype,))
        if np.ndim(bins) == 0 and not isinstance(bins, str) and int(bins) < 1:
            raise ValueError("bins: %r is fewer than 1" % (bins,))
        d = np.asarray(data)
        if d.dtype.kind not in "fiub":
            raise TypeError("data: expected real numbers, got dtype %s" % d.dtype)
        # No pass over the data beyond numpy's own: float64 arrays go as
        # they are, and NaN are looked for only when numpy's range of the
        # data is not finite.
        d = np.asarray(d.ravel(), dtype=np.float64)
        if d.size == 0:
            raise ValueError("data: no values to count")
        try:
            counts, edges = np.histogram(d, bins=bins, range=range, density=density)
        except ValueError as e:
            nan = np.isnan(d)
            if range is not None or not nan.any():
                raise ValueError("bins or range: %s" % e) from None
            d = d[~nan]
            if d.size == 0:
                raise ValueError("data: no values to count") from None
            try:
                counts, edges = np.histogram(d, bins=bins, range=range, density=density)
            except ValueError as e2:
                raise ValueError("bins or range: %s" % e2) from None
        px = np.repeat(edges, 2)
        py = np.concatenate(([0.0], np.repeat(counts.astype(np.float64), 2), [0.0]))
        if histtype == "bar":
            self.fill(px, py, color, label=label)
        else:
            self.plot(px, py, color=color, label=label)
        return counts, edges

    # ------------------------------------------------------------ error bars

    def errorbar(
        self,
        x,
        y,
        yerr=None,
        xerr=None,
        capsize=3,
        color=None,
        width=1.5,
        style="solid",
        marker=None,
        size=6,
        label=None,
    ):
        """Error bars at the points (x, y), drawn by the server: yerr and
        xerr each None (no bars on that axis), a scalar (every point), an
        array as long as x, or a tuple (lower, upper) of those (or a 2 x n
        array); errors are 0 or more (NaN: no bar on that side).  capsize: the caps across the
        bars' ends, in points (0 none), so they keep their size at any zoom
        and in saved files; color, width (points) and style of the bars as
        plot's; marker: also a marker at each point, as scatter's (size
        points across), None for none; label: its name in the legend, whose
        sample is a bar with its caps.  The bars' ends move automatic
        limits; on a logarithmic axis a bar reaching to or below 0 runs to
        the frame.  Everything is checked before anything is sent: bad
        input is a ValueError naming the argument, and nothing is drawn.
        Answers the ErrorbarSeries of the bars."""
        x, y = _xy(*self._times(x, y))
        errs = _errors(yerr, len(x), "yerr"), _errors(xerr, len(x), "xerr")
        if errs == (None, None):
            raise ValueError("yerr, xerr: no errors given")
        capsize = _points(capsize, "capsize")
        width = _points(width, "width")
        st = _style(style, "style")
        if label is not None and not isinstance(label, str):
            raise ValueError("label: %r is not a string" % (label,))
        m = None
        if marker is not None:
            m = _marker(marker)
            size = _points(size, "size")
            if size == 0:
                raise ValueError("size: 0 is not a marker size")
        # The next colour of the cycle, taken once for the bars and their
        # markers; a bad colour is refused before anything is sent.
        rgb = self._rgb(color)
        if color is None:
            color = "C%d" % ((self._ncurves - 1) % 10)
        num = ctypes.c_int32(-1)
        self._record(
            "errorbar",
            self._lib.pv5c_ax_errorbar,
            self.number,
            len(x),
            _dp(x),
            _dp(y),
            *_err_pointers(errs),
            capsize,
            width,
            st - 1,
            rgb,
            ctypes.byref(num),
        )
        if label:
            self._record(
                "errorbar", self._lib.pv5c_ax_series_label, self.number, num.value, label.encode()
            )
        if m is not None:
            self._series("errorbar", _MARKERS, m, size, color, x, y)
        return ErrorbarSeries(self, num.value)

    def text(self, x, y, s, color="black", angle=0.0, size=None, ha="left"):
        """Text with its baseline at data point (x, y): ha "left", "center"
        or "right" of it; turned angle degrees counter-clockwise; size in
        points (None: 10).  Shown while (x, y) lies in the frame."""
        just = {"left": 0.0, "center": 0.5, "centre": 0.5, "right": 1.0}.get(ha)
        if just is None:
            raise ValueError('ha: "left", "center" or "right", not %r' % (ha,))
        self._record(
            "text",
            self._lib.pv5c_ax_text,
            self.number,
            float(x),
            float(y),
            _TEXT_PT if size is None else float(size),
            float(angle),
            just,
            self._rgb(color),
            str(s).encode(),
        )

    def cursor(self, timeout=None, beep=False):
        """The cross-hair cursor answered in this axes' data units, as pv5
        computes them (after the user's zoom too): (x, y, key), key "A",
        "D" or "X" for the left, middle or right button; x and y are NaN
        when the answer lies outside this axes' frame.  It waits as
        Window.cursor does: windows drawn since their flush are flushed
        first, timeout in seconds (None: no limit), Ctrl-C interrupts."""
        _, _, key = self.window.cursor(beep=beep, timeout=timeout)
        a = ctypes.c_int32(-1)
        x, y = ctypes.c_double(), ctypes.c_double()
        self._lib.pv5c_cc_where(
            self.server._handle(), ctypes.byref(a), ctypes.byref(x), ctypes.byref(y)
        )
        if a.value != self.number:
            return float("nan"), float("nan"), key
        return x.value, y.value, key
