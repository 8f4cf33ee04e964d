#!/usr/bin/env python3
"""Makes the pictures of docs/tutorial.md from the tutorial's own code: each
step below is the code the tutorial shows, run headless; its window's
snapshot is copied to docs/tutorial/<step>.png.  The zoom is the user's:
here the server's input script drags the box (drag_box, not shown in the
tutorial).

    /usr/bin/python3 docs/tutorial/make_pictures.py [BUILD_DIR]
"""

import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

here = Path(__file__).resolve().parent
root = here.parent.parent
build = Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
os.environ.setdefault("PV5_LIBRARY", str(build / "src" / "pv5client" / "libpv5client.so"))
os.environ.setdefault("PV5_SERVER", str(build / "src" / "pv5" / "pv5"))
sys.path.insert(0, str(root / "python"))
sys.path.insert(0, str(root / "python" / "tests"))  # its PNG reader

import numpy as np  # noqa: E402

import pv5  # noqa: E402
from pngread import read_png  # noqa: E402

OUT = tempfile.mkdtemp()
FIFO = os.path.join(OUT, "input")


def drag_box(w, ax, x0, x1, y0, y1):
    """Plays the user dragging a box from data (x0, y0) to (x1, y1): the
    frame is found by filling the view for a moment in a colour of its own
    (with the limits held, so the fill does not widen them)."""
    lim = ax.limits()
    ax.set_limits(lim[:2], lim[2:])
    mark = ax.fill(
        [lim[0], lim[1], lim[1], lim[0]], [lim[2], lim[2], lim[3], lim[3]], color="#fe01fd"
    )
    w.flush()
    img = read_png(os.path.join(OUT, "window1.png")).astype(int)
    ys, xs = np.nonzero(np.all(img == (0xFE, 0x01, 0xFD), axis=2))
    mark.set_data([], [])
    ax.set_limits()
    left, right, top, bottom = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1

    def px(x, y):
        fx, fy = (x - lim[0]) / (lim[1] - lim[0]), (y - lim[2]) / (lim[3] - lim[2])
        # Display pixels: the window's content starts at its edges (fractions
        # of the display's width).
        ox, oy = w.edges[0] * 1280, w.edges[1] * 1280
        return ox + left + fx * (right - left), oy + bottom - fy * (bottom - top)

    (a, b), (c, d) = px(x0, y0), px(x1, y1)
    with open(FIFO, "w") as f:
        f.write("drag %d %d %d %d\n" % (a, b, c, d))
    for _ in range(500):
        if ax.limits() != lim:
            return
        time.sleep(0.01)
    raise RuntimeError("the drag did not zoom")


def curves(w):
    # --- curves
    t = np.linspace(0, 10, 500)
    ax = w.axes(xlabel="time (s)", ylabel="amplitude", title="Two damped oscillations")
    ax.plot(t, np.exp(-t / 4) * np.cos(3 * t))  # C0
    ax.plot(t, np.exp(-t / 2) * np.sin(3 * t), style="dashed")  # C1
    ax.scatter(t[::25], np.exp(-t[::25] / 4) * np.cos(3 * t[::25]), marker="o", size=7, color="red")
    # ---


def logaxes(w):
    # --- log
    w.erase()  # a new picture in the same window
    f = np.logspace(0, 5, 300)
    gain = 1 / np.sqrt(1 + (f / 300) ** 4)
    ax = w.axes(
        xlog=True, ylog=True, xlabel="frequency (Hz)", ylabel="gain", title="A low-pass filter"
    )
    ax.plot(f, gain, color="#1f77b4", width=2)
    ax.scatter([300], [2**-0.5], marker="x", size=14, color="black")
    ax.text(400, 0.8, "corner")
    # ---


def panels(w):
    # --- panels
    w.erase()
    t = np.linspace(0, 10, 500)
    grid = w.subplots(2, 2)  # a list of rows, each a list of Axes
    for i, ax in enumerate(a for row in grid for a in row):
        ax.plot(t, np.cos((i + 1) * t), color="C%d" % i)
        ax.labels(xlabel="time (s)", title="mode %d" % (i + 1))
    # ---


def zoom(w):
    w.erase()
    t = np.linspace(0, 10, 500)
    ax = w.axes(xlabel="time (s)", ylabel="amplitude", title="Two damped oscillations")
    ax.plot(t, np.exp(-t / 4) * np.cos(3 * t))
    ax.plot(t, np.exp(-t / 2) * np.sin(3 * t), style="dashed")
    drag_box(w, ax, 0, 2, -0.8, 1)
    print(ax.limits())


def image(w):
    # --- image
    w.erase()
    y, x = np.mgrid[-2:2:120j, -3:3:180j]
    z = np.exp(-(x**2 + y**2)) * np.cos(3 * x)
    ax = w.axes(xlabel="x (mm)", ylabel="y (mm)", title="A wave packet")
    ax.image(z, extent=(-3, 3, -2, 2), cmap="viridis")
    ax.plot([-3, 3], [0, 0], color="white", style="dotted")
    # ---


STEPS = [
    ("curves", curves),
    ("log", logaxes),
    ("panels", panels),
    ("zoom", zoom),
    ("image", image),
]

if __name__ == "__main__":
    os.mkfifo(FIFO)
    with pv5.Server(headless=True, snapshot_dir=OUT, input=FIFO, display_size=(1280, 1024)) as s:
        for name, step in STEPS:
            w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
            w.erase()
            step(w)
            w.flush()
            shutil.copyfile(Path(OUT) / "window1.png", here / (name + ".png"))
            with open(FIFO, "w") as f:  # the pointer leaves: no readout in the next picture
                f.write("pointer 0 0\n")
            print("docs/tutorial/%s.png" % name)
    shutil.rmtree(OUT)
