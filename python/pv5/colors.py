"""Colours as the server draws them: the line colour table the package
keeps for colours given by name, and the named colour maps of images.

The server has one line colour table, and so each Server has one Palette.
Colours given any other way than by index are entered into it: entry 0 is
black (frames and text), the others are added as new colours are used, up
to 256, and the table is sent again whenever it grows.  A Window.colors
call by hand loads a table of its own, so it starts the palette afresh;
every Window and Axes of the server asks this one palette, so a name
entered before that call is entered and sent again after it.

The names themselves (colours, styles, markers) are read in pv5.vocab;
rgb, style and marker are its resolvers, offered here too.
"""

import numpy as np

from . import _lib
from .vocab import CYCLE, MARKERS, NAMES, STYLES, marker, rgb, style  # noqa: F401
from .vocab import index as _index


class Palette:
    """The line colour table of one server as the package keeps it; send
    is the server's call that loads a table ((r, g, b) triples, n)."""

    def __init__(self, send):
        self._send_table = send
        self.reset()

    def reset(self, loaded=None):
        """Forgets the table: the server's now holds colours loaded by hand
        (loaded: those (r, g, b), so their indices still mean them here)."""
        if loaded is None:
            self.table, self.sent = [(0.0, 0.0, 0.0)], 0
        else:
            self.table = [tuple(round(float(v), 6) for v in c) for c in loaded]
            self.sent = len(self.table)

    def rgb(self, color, what="color"):
        """The (r, g, b) of a colour, 0..1: an index is the colour this
        table holds there (so a number means the same to axes, which take
        r, g, b, as to Window.plot); anything else as pv5.vocab reads it."""
        i = _index(color)
        if i is None:
            return rgb(color, what)
        if not 0 <= i < len(self.table):
            raise ValueError(
                "%s: index %d is not in the colour table (%d colours)" % (what, i, len(self.table))
            )
        return self.table[i]

    def index(self, color, what="color"):
        """The table index of a colour, entering it (and sending the table)
        when it is new.  A number is an index as it is."""
        i = _index(color)
        if i is not None:
            return i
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
            self._send_table(np.asarray(self.table, dtype=np.float32), len(self.table))
            self.sent = len(self.table)
        return i


def cmap_names():
    """The names of the colour maps, from the client library's table (the
    one pixmill colours by)."""
    lib, names, k = _lib.load(), [], 0
    while True:
        n = lib.pv5c_cmap_name(k)
        if n is None:
            return names
        names.append(n.decode())
        k += 1


def cmap(name, n, what="cmap"):
    """n colours (n from 1 to 256) of the named map as an (n, 3) array;
    a name with "_r" after it is that map reversed."""
    names = cmap_names()
    if not isinstance(name, str) or name[: -2 if name.endswith("_r") else None] not in names:
        raise ValueError(
            "%s: unknown colour map %r (known: %s)" % (what, name, ", ".join(sorted(names)))
        )
    if not 1 <= n <= 256:
        raise ValueError("%s: %d colours, 1 to 256 allowed" % (what, n))
    out = np.empty((n, 3), dtype=np.float32)
    _lib.load().pv5c_cmap(name.encode(), n, out.ctypes.data_as(_lib.c_float_p))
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
