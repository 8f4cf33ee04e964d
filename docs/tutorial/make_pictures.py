#!/usr/bin/env python3
"""Makes the pictures of docs/tutorial.md from the tutorial's own code: each
step below is the code the tutorial shows, run headless; its window's
snapshot is copied to docs/tutorial/<step>.png.

    /usr/bin/python3 docs/tutorial/make_pictures.py [BUILD_DIR]
"""

import os
import shutil
import sys
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
root = here.parent.parent
build = Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
os.environ.setdefault("PV5_LIBRARY", str(build / "src" / "pv5client" / "libpv5client.so"))
os.environ.setdefault("PV5_SERVER", str(build / "src" / "pv5" / "pv5"))
sys.path.insert(0, str(root / "python"))

import numpy as np  # noqa: E402

import pv5  # noqa: E402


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


def image(w):
    # --- image
    w.erase()
    y, x = np.mgrid[-2:2:120j, -3:3:180j]
    z = np.exp(-(x**2 + y**2)) * np.cos(3 * x)
    ax = w.axes(xlabel="x (mm)", ylabel="y (mm)", title="A wave packet")
    ax.image(z, extent=(-3, 3, -2, 2), cmap="viridis")
    ax.plot([-3, 3], [0, 0], color="white", style="dotted")
    # ---


STEPS = [("curves", curves), ("log", logaxes), ("image", image)]

if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as out:
        with pv5.Server(headless=True, snapshot_dir=out) as s:
            for name, step in STEPS:
                w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
                w.erase()
                step(w)
                w.flush()
                shutil.copyfile(Path(out) / "window1.png", here / (name + ".png"))
                print("docs/tutorial/%s.png" % name)
