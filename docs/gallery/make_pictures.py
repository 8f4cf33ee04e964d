#!/usr/bin/env python3
"""Makes the pictures of docs/gallery.md from the gallery's own code: each
figure below is the code the gallery shows, run headless; its window's
snapshot is copied to docs/gallery/<name>.png.

    /usr/bin/python3 docs/gallery/make_pictures.py [BUILD_DIR]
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

OUT = tempfile.mkdtemp()


def legend(w):
    # --- legend
    t = np.linspace(0, 4 * np.pi, 400)
    ax = w.axes(xlabel="phase (rad)", ylabel="signal", title="Two curves and a legend")
    ax.plot(t, np.sin(t), label="sin t")
    ax.plot(t, 0.5 * np.cos(t), style="dashed", label="½ cos t")
    ax.legend(loc="best")
    ax.grid(True)
    # ---


def errorbars(w):
    # --- errorbars
    rng = np.random.default_rng(1)
    x = np.logspace(0, 3, 12)
    y = 3 * x**-1.5 * np.exp(rng.normal(0, 0.15, x.size))
    ax = w.axes(xlog=True, ylog=True, xlabel="$k$ (m$^{-1}$)", ylabel="$E(k)$")
    ax.labels(title="A power law, $E \\propto k^{-3/2}$")
    ax.errorbar(x, y, yerr=0.3 * y, marker="o", label="measured")
    ax.plot(x, 3 * x**-1.5, style="dashed", color="black", label="$3 k^{-3/2}$")
    ax.legend(loc="upper right")
    # ---


def colorbar(w):
    # --- colorbar
    y, x = np.mgrid[-2:2:160j, -3:3:240j]
    z = np.exp(-(x**2 + y**2)) * np.cos(4 * x) * 40
    ax = w.axes(xlabel="x (mm)", ylabel="y (mm)", title="Field with a labelled colour bar")
    ax.image(z, extent=(-3, 3, -2, 2), cmap="RdBu_r", aspect="equal", colorbar_label="$B_z$ (μT)")
    # ---


def scatter(w):
    # --- scatter
    rng = np.random.default_rng(2)
    x, y = rng.normal(size=(2, 10_000))
    r = np.hypot(x, y)
    ax = w.axes(xlabel="x", ylabel="y", title="10,000 points, coloured by radius", aspect="equal")
    ax.scatter(x, y, size=3 + 2 * r, color=r, cmap="plasma", colorbar=True)
    # ---


def histogram(w):
    # --- histogram
    rng = np.random.default_rng(3)
    data = np.concatenate([rng.normal(-1, 0.5, 20_000), rng.normal(1.5, 0.8, 30_000)])
    ax = w.axes(xlabel="value", ylabel="density", title="A histogram of 50,000 samples")
    counts, edges = ax.hist(data, bins=60, density=True)
    ax.hist(data, bins=60, density=True, histtype="step", color="black")
    ax.axvline(data.mean(), style="dashed", color="red")
    # ---


def contours(w):
    # --- contours
    y, x = np.mgrid[-2:2:200j, -2:2:200j]
    z = (1 - x / 2 + x**5 + y**3) * np.exp(-(x**2) - y**2)
    ax = w.axes(xlabel="x", ylabel="y", title="Filled bands and contour lines", aspect="equal")
    ax.contourf(z, levels=12, extent=(-2, 2, -2, 2), cmap="viridis", colorbar=True)
    ax.contour(z, levels=12, extent=(-2, 2, -2, 2), colors="black", width=0.5)
    # ---


def markers(w):
    # --- markers
    ax = w.axes(title="Markers, filled and open", xlim=(-0.7, 14.7), ylim=(-0.7, 1.7))
    for i, m in enumerate(". o s ^ v < > d p h * + x | _".split()):
        ax.scatter([i], [1], marker=m, size=12, color="C0")
        ax.scatter([i], [0], marker=m, size=12, color="C1", filled=False)
        ax.text(i - 0.15, 0.45, m)
    # ---


def styles(w):
    # --- styles
    ax = w.axes(title="Line styles at the default width", xlim=(0, 1), ylim=(-0.5, 4.5))
    for i, st in enumerate(["solid", "dashed", "dotted", "dashdot", "dashdotdot"]):
        ax.plot([0.05, 0.75], [4 - i, 4 - i], style=st, color="C%d" % i)
        ax.text(0.78, 3.9 - i, st)
    # ---


FIGURES = [
    ("legend", legend),
    ("errorbars", errorbars),
    ("colorbar", colorbar),
    ("scatter", scatter),
    ("histogram", histogram),
    ("contours", contours),
    ("markers", markers),
    ("styles", styles),
]

if __name__ == "__main__":
    only = set(sys.argv[2:])
    with pv5.Server(headless=True, snapshot_dir=OUT, display_size=(1280, 1024)) as s:
        for name, figure in FIGURES:
            if only and name not in only:
                continue
            w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
            w.erase()
            figure(w)
            w.flush()
            shutil.copyfile(Path(OUT) / "window1.png", here / (name + ".png"))
            print("docs/gallery/%s.png" % name)
    shutil.rmtree(OUT)
