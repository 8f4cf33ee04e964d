"""Colours and line styles by name, and the line colour table kept for them.

A colour is a name ("red", "steelblue"), a hex string ("#1f77b4", "#f00"),
an (r, g, b) triple of numbers 0..1, one of the default cycle "C0".."C9"
(the colours successive curves take when none is given), or an int, which
is taken as an index into the line colour table as it stands.

The server has one line colour table (Window.colors loads it by hand).
Colours given any other way than by index are entered into it by the
package: entry 0 is black (frames and text), the others are added as new
colours are used, up to 256, and the table is sent again whenever it grows.
A Window.colors call by hand starts the package's table afresh.
"""

import ctypes

import numpy as np

from . import _checks, _lib

# The default cycle: the colours of curves drawn without one.
CYCLE = [
    "#1f77b4",
    "#ff7f0e",
    "#2ca02c",
    "#d62728",
    "#9467bd",
    "#8c564b",
    "#e377c2",
    "#7f7f7f",
    "#bcbd22",
    "#17becf",
]

NAMES = {
    "black": "#000000",
    "white": "#ffffff",
    "red": "#ff0000",
    "green": "#008000",
    "lime": "#00ff00",
    "blue": "#0000ff",
    "cyan": "#00ffff",
    "magenta": "#ff00ff",
    "yellow": "#ffff00",
    "orange": "#ffa500",
    "purple": "#800080",
    "brown": "#a52a2a",
    "pink": "#ffc0cb",
    "grey": "#808080",
    "gray": "#808080",
    "lightgrey": "#d3d3d3",
    "lightgray": "#d3d3d3",
    "darkgrey": "#a9a9a9",
    "darkgray": "#a9a9a9",
    "olive": "#808000",
    "navy": "#000080",
    "teal": "#008080",
    "maroon": "#800000",
    "gold": "#ffd700",
    "steelblue": "#4682b4",
    "darkgreen": "#006400",
    "darkred": "#8b0000",
    "skyblue": "#87ceeb",
    "k": "#000000",
    "w": "#ffffff",
    "r": "#ff0000",
    "g": "#008000",
    "b": "#0000ff",
    "c": "#00bfbf",
    "m": "#bf00bf",
    "y": "#bfbf00",
}

# Line styles: the package's names (STYLES, as Window.plot takes them) and
# a few more; the numbers are the server's dash patterns (on, off, ... in
# user units).
STYLES = dict(_checks.STYLES)
STYLES.update(
    {
        "-": 1,
        "densely dashed": 2,  # 3, 1
        "-.": 3,  # 3, 4, 3, 1
        "--": 4,  # 4, 4
        "dashdotdot": 5,  # 3, 4, 3, 1, 3, 1
        ":": 6,  # 4, 7: the sparsest pattern the server has
        "loosely dashed": 6,
    }
)

# Markers of Axes.scatter: name -> (PV5C_MARK_* shape, filled by default).
MARKERS = {
    ".": 0,
    "dot": 0,
    "+": 1,
    "plus": 1,
    "x": 2,
    "cross": 2,
    "o": 3,
    "circle": 3,
    "s": 4,
    "square": 4,
}


def _hex(s):
    h = s[1:]
    if len(h) == 3:
        h = "".join(c * 2 for c in h)
    if len(h) != 6:
        raise ValueError
    return tuple(int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb(color, what="color"):
    """(r, g, b), each 0..1, of a colour given by name, hex string, "Cn" or
    triple; ValueError naming `what` otherwise."""
    if isinstance(color, str):
        s = color.strip().lower()
        if len(s) == 2 and s[0] == "c" and s[1].isdigit():
            return _hex(CYCLE[int(s[1])])
        if s in NAMES:
            return _hex(NAMES[s])
        if s.startswith("#"):
            try:
                return _hex(s)
            except ValueError:
                pass
        raise ValueError(
            '%s: unknown colour %r (a name such as "red", "#1f77b4", "C0"..'
            '"C9" or an (r, g, b) triple)' % (what, color)
        )
    try:
        t = tuple(float(v) for v in color)
    except TypeError:
        raise ValueError("%s: %r is not a colour" % (what, color)) from None
    if len(t) != 3 or not all(0.0 <= v <= 1.0 for v in t):
        raise ValueError("%s: %r is not an (r, g, b) triple of numbers 0..1" % (what, color))
    return t


def style(name, what="style"):
    """The server's style number for a style name (or a number as it is)."""
    if isinstance(name, (int, np.integer)):
        return int(name)
    key = str(name).strip().lower()
    if key not in STYLES:
        raise ValueError(
            "%s: unknown line style %r (known: %s)"
            % (what, name, ", ".join(sorted(k for k in STYLES if k.isalpha())))
        )
    return STYLES[key]


def marker(name, what="marker"):
    key = str(name).strip().lower()
    if key not in MARKERS:
        raise ValueError(
            "%s: unknown marker %r (known: %s)" % (what, name, ", ".join(sorted(MARKERS)))
        )
    return MARKERS[key]


class Palette:
    """The line colour table of one server as the package keeps it."""

    def __init__(self, server):
        self.server = server
        self.table = [(0.0, 0.0, 0.0)]
        self.sent = 0

    def index(self, color, what="color"):
        """The table index of a colour, entering it (and sending the table)
        when it is new.  An int is an index as it is."""
        if isinstance(color, (int, np.integer)) and not isinstance(color, bool):
            return int(color)
        c = rgb(color, what)
        key = tuple(round(v, 6) for v in c)
        for i, t in enumerate(self.table):
            if t == key:
                break
        else:
            if len(self.table) >= 256:
                raise ValueError("%s: the colour table is full (256 colours)" % what)
            self.table.append(key)
            i = len(self.table) - 1
        if len(self.table) > self.sent:
            self._send()
        return i

    def _send(self):
        planar = np.ascontiguousarray(np.asarray(self.table, dtype=np.float32).T)
        lib = self.server._lib
        self.server._call(
            "st",
            lib.pv5c_st,
            1,
            1,
            0,
            len(self.table),
            planar.ctypes.data_as(ctypes.POINTER(ctypes.c_float)),
        )
        self.sent = len(self.table)


def palette(server):
    """The server's palette, made on first use."""
    p = getattr(server, "_palette", None)
    if p is None:
        p = Palette(server)
        server._palette = p
    return p


def _maplib():
    lib = _lib.load()
    if not getattr(lib, "_pv5_cmap_declared", False):
        lib.pv5c_cmap.restype = ctypes.c_int
        lib.pv5c_cmap.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_float)]
        lib.pv5c_cmap_name.restype = ctypes.c_char_p
        lib.pv5c_cmap_name.argtypes = [ctypes.c_int]
        lib._pv5_cmap_declared = True
    return lib


def cmap_names():
    """The names of the colour maps, from the client library's table (the
    one pixmill colours by)."""
    lib, names, k = _maplib(), [], 0
    while True:
        n = lib.pv5c_cmap_name(k)
        if n is None:
            return names
        names.append(n.decode())
        k += 1


def cmap(name, n, what="cmap"):
    """n colours (n from 1 to 256) of the named map as an (n, 3) array."""
    names = cmap_names()
    if name not in names:
        raise ValueError(
            "%s: unknown colour map %r (known: %s)" % (what, name, ", ".join(sorted(names)))
        )
    if not 1 <= n <= 256:
        raise ValueError("%s: %d colours, 1 to 256 allowed" % (what, n))
    out = np.empty((n, 3), dtype=np.float32)
    _maplib().pv5c_cmap(name.encode(), n, out.ctypes.data_as(ctypes.POINTER(ctypes.c_float)))
    return out.astype(np.float64)


class _Maps:
    """The colour map names, read from the library when first asked."""

    def __contains__(self, name):
        return name in cmap_names()

    def __iter__(self):
        return iter(cmap_names())

    def __len__(self):
        return len(cmap_names())

    def __repr__(self):
        return "COLORMAPS(%s)" % ", ".join(cmap_names())


MAPS = _Maps()
