#!/usr/bin/env python3
"""axes_bench.py [BUILD_DIR]: a 10-million-point random walk drawn through
axes in data units (ax.plot: float64 data sent as they are, kept, mapped
and clipped by pv5) against the same curve already in plot coordinates
(w.plot: float32, straight to "dr"), headless, in one server, the two
interleaved round by round.  Prints the median seconds of 5 rounds and the
median of the paired ratios ax.plot / w.plot (round by round); the goal is
at most 1.2.  Where matplotlib is installed (python3-matplotlib), its Agg plot +
draw of the same walk in a figure of the window's size runs in each round
too, and the paired median of ax.plot / matplotlib is printed (goal: at
most 0.15).  Then the last picture saved as PNG and as PDF: seconds and bytes
(goals: PNG at most 0.5 s, PDF at most 1 s and 2 MB).  Last an animation
of a 1,000-point series through set_data (see the end of this file).

Run by hand (never by ctest): python3 bench/axes_bench.py build
"""

import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

root = Path(__file__).resolve().parent.parent
build = Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
os.environ.setdefault("PV5_LIBRARY", str(build / "src" / "pv5client" / "libpv5client.so"))
os.environ.setdefault("PV5_SERVER", str(build / "src" / "pv5" / "pv5"))
sys.path.insert(0, str(root / "python"))

import numpy as np  # noqa: E402

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    plt = None

import pv5  # noqa: E402

N, ROUNDS = 10_000_000, 5
rng = np.random.default_rng(1)
x = np.arange(N, dtype=np.float64)
y = np.cumsum(rng.standard_normal(N))

with pv5.Server(headless=True, display_size=(1280, 1024), size=1 << 20) as s:
    w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
    w.erase()
    # The same curve in plot coordinates, mapped once outside the timing,
    # over about the part of the window a frame takes.
    r = w.ratio()
    px, py = (0.1, 0.95), (0.1 * r, 0.9 * r)
    xp = (px[0] + (x - x[0]) * (px[1] - px[0]) / (x[-1] - x[0])).astype(np.float32)
    yp = (py[0] + (y - y.min()) * (py[1] - py[0]) / (y.max() - y.min())).astype(np.float32)
    t_ax, t_w, t_mpl = [], [], []
    # Each drawing on a fresh erase, so the window's remembered picture
    # stays within the server's budget.
    for _ in range(ROUNDS):
        w.erase()
        t0 = time.perf_counter()
        w.plot(xp, yp, color=0)
        w.flush()
        t_w.append(time.perf_counter() - t0)
        w.erase()
        t0 = time.perf_counter()
        ax = w.axes(xlim=(x[0], x[-1]), ylim=(y.min(), y.max()))
        ax.plot(x, y, color=0)
        w.flush()
        t_ax.append(time.perf_counter() - t0)
        if plt:
            fig = plt.figure(figsize=(6.40, 4.73), dpi=100)
            t0 = time.perf_counter()
            fig.add_subplot().plot(x, y)
            fig.canvas.draw()
            t_mpl.append(time.perf_counter() - t0)
            plt.close(fig)
    a, b = statistics.median(t_ax), statistics.median(t_w)
    r = statistics.median(p / q for p, q in zip(t_ax, t_w))
    print("ax.plot %.3f s  w.plot %.3f s  paired ratio %.2f (goal <= 1.2)" % (a, b, r))
    if plt:
        m = statistics.median(p / q for p, q in zip(t_ax, t_mpl))
        print(
            "matplotlib (Agg) plot + draw %.3f s  ax.plot / matplotlib paired %.3f (goal <= 0.15)"
            % (statistics.median(t_mpl), m)
        )
    with tempfile.TemporaryDirectory() as tmp:
        for ext in ("png", "pdf"):
            path = os.path.join(tmp, "walk." + ext)
            t0 = time.perf_counter()
            w.save(path)
            t = time.perf_counter() - t0
            print("save %s %.2f s, %.2f MB" % (ext.upper(), t, os.path.getsize(path) / 1e6))

# An animation of a 1,000-point series in axes: frames per second of
# line.set_data (one record and a flush a frame) against the loop that
# draws the whole figure again each frame (erase, new axes, plot, flush),
# rounds interleaved, paired median (goal: at least 5); and against
# matplotlib's set_ydata + draw (Agg) where it is installed (goal: at
# least 15).
FRAMES = 200
ta = np.linspace(0, 10, 1000)


def frames_per_s(step):
    t0 = time.perf_counter()
    for k in range(FRAMES):
        step(k)
    return FRAMES / (time.perf_counter() - t0)


with pv5.Server(headless=True, display_size=(1280, 1024)) as s:
    w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
    f_set, f_all, f_mpl = [], [], []
    for _ in range(ROUNDS):
        w.erase()
        ax = w.axes(xlim=(0, 10), ylim=(-1.1, 1.1))
        line = ax.plot(ta, np.sin(ta))
        w.flush()
        f_set.append(frames_per_s(lambda k: line.set_data(ta, np.sin(ta + k / 10))))

        def redraw(k):
            w.erase()
            w.axes(xlim=(0, 10), ylim=(-1.1, 1.1)).plot(ta, np.sin(ta + k / 10))
            w.flush()

        f_all.append(frames_per_s(redraw))
        if plt:
            fig = plt.figure(figsize=(6.40, 4.73), dpi=100)
            (mline,) = fig.add_subplot().plot(ta, np.sin(ta))
            fig.canvas.draw()

            def mpl(k):
                mline.set_ydata(np.sin(ta + k / 10))
                fig.canvas.draw()

            f_mpl.append(frames_per_s(mpl))
            plt.close(fig)
    r = statistics.median(a / b for a, b in zip(f_set, f_all))
    print(
        "animation: set_data %.0f frames/s  erase + axes + plot %.0f frames/s  paired ratio %.1f"
        " (goal >= 5)" % (statistics.median(f_set), statistics.median(f_all), r)
    )
    if plt:
        m = statistics.median(a / b for a, b in zip(f_set, f_mpl))
        print(
            "animation: matplotlib set_ydata + draw %.0f frames/s  set_data / matplotlib paired"
            " %.1f (goal >= 15)" % (statistics.median(f_mpl), m)
        )
