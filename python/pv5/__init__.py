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

The package by job: errors (Pv5Error), server (Server: start, stop, the
one call into the library), window (Window: drawing in plot coordinates),
axes (Axes: data units), quick (plot and show), vocab (the names of
colours, styles and markers, read for all of them), colors (the palette
and the colour maps), _lib (the library, its one table of signatures) and
_arrays (arrays as the library takes them).
"""

from . import _lib
from . import colors as _colors
from .axes import Axes
from .errors import Pv5Error
from .quick import plot, show
from .server import Server
from .vocab import STYLES
from .window import Window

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

# Named colour maps: the client library's table (shared with pixmill).
COLORMAPS = _colors.MAPS


def colormap(name, n=64):
    """n colours of a named map as an (n, 3) array."""
    return _colors.cmap(name, n, "colormap")
