"""The quick look: pv5.plot() opens a window with axes fitted to the data on
a server of its own (started on first use, with persist), and pv5.show()
leaves those windows to the user."""

import atexit
import os

from .axes import _xy
from .server import Server

# The quick look's server and the windows it opened on it; only this
# module reads or writes them.
_quick = {"server": None, "windows": []}


def _quick_server():
    s = _quick["server"]
    if s is None or s._h is None:
        s = Server(
            headless=not os.environ.get("DISPLAY"),
            snapshot_dir=os.environ.get("PV5_SNAPSHOT_DIR"),
            persist=True,
        )
        _quick["server"] = s
        _quick["windows"] = []
    return s


def plot(
    x,
    y=None,
    color=None,
    width=1.5,
    style="solid",
    xlabel="",
    ylabel="",
    title="",
    xlog=False,
    ylog=False,
    marker=None,
):
    """A quick look: a new window (up to four) with axes fitted to the data,
    the curve (or markers, with marker=) drawn and shown.  Answers the Axes
    for more.  pv5.show() (or the end of the script) leaves the windows up
    until they are closed.  The server is started on first use: on the X
    display of DISPLAY, or headless without one; PV5_SNAPSHOT_DIR names a
    folder for the windows' snapshots."""
    x, y = _xy(x, y)
    s = _quick_server()
    n = len(_quick["windows"])
    if n >= 4:
        raise ValueError("plot: four quick-look windows are open already")
    k = n + 1
    off = 0.04 * n
    w = s.window(k, left=0.05 + off, top=0.04 + off, right=0.55 + off, bottom=0.41 + off)
    _quick["windows"].append(w)
    w.erase()
    ax = w.axes(xlabel=xlabel, ylabel=ylabel, title=title, xlog=xlog, ylog=ylog)
    if marker is None:
        ax.plot(x, y, color=color, width=width, style=style)
    else:
        ax.scatter(x, y, marker=marker, color=color)
    w.flush()
    return ax


def show():
    """Shows the quick-look windows and leaves them to the user: the server
    (started with persist=True) goes on after this script ends, until its
    last window is closed; with no display it simply stops at the end."""
    s = _quick["server"]
    _quick["server"] = None
    if s is None or s._h is None:
        return
    for w in _quick["windows"]:
        w.flush()
    s.close()  # persist: lets go of the server rather than stopping it


atexit.register(show)
