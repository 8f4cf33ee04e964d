#!/usr/bin/env python3
"""scatter_bench.py [BUILD_DIR]: a 10,000-marker scatter (circles 6 points
across, random points) in axes that pv5 keeps, saved as PDF through pv5ctl
on a 6.4 x 4.8 inch page, against matplotlib's scatter of the same points
in a figure of the same size (its default marker, 6 points across) saved
as PDF, where python3-matplotlib is installed.  Prints each file's bytes
and the ratio pv5 / matplotlib (goal: at most 1.5), and the seconds of each
save (median of 3 rounds, the two sides in turn).

Then the speed of a 1,000,000-point scatter with a colour per point (values
through the viridis map, circles 6 points across) drawn headless to a
flushed window of 640 x 473 pixels through ax.scatter, against
matplotlib's Agg scatter of the same points and values (s=36, c=values)
drawn in a figure of that size at 100 dpi: the best of 3 rounds of each,
the two sides in turn, and the ratio of the bests (goal: at most 0.5).

Run by hand (never by ctest): python3 bench/scatter_bench.py build
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

root = Path(__file__).resolve().parent.parent
build = Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
pv5ctl = build / "src" / "pv5ctl" / "pv5ctl"
env = dict(os.environ, PV5_SERVER=str(build / "src" / "pv5" / "pv5"))

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    plt = None

N, ROUNDS, SIZE_PT = 10_000, 3, 6
rng = np.random.default_rng(1)
x, y = rng.random(N), rng.random(N)


def pv5_save(path):
    """The scatter through pv5ctl, headless; seconds of the whole script."""
    xy = " ".join(f"{v:.17g}" for v in np.concatenate([x, y]))
    script = (
        "cr 1 0 0 0.64 0.48\n"
        "subplot 1 1 1 0 0\n"
        f"series 1 0 markers 0 {SIZE_PT} 0.12 0.47 0.71 {xy}\n"
        f"savepage 1 {path} 6.4 4.8\n"
    )
    t0 = time.perf_counter()
    r = subprocess.run(
        [str(pv5ctl), "--headless", "-"], input=script, capture_output=True, text=True, env=env
    )
    t = time.perf_counter() - t0
    if r.returncode != 0 or "savepage 0" not in r.stdout:
        sys.exit(f"pv5ctl failed: {r.stdout[-400:]} {r.stderr[-400:]}")
    return t


def mpl_save(path):
    t0 = time.perf_counter()
    fig, ax = plt.subplots(figsize=(6.4, 4.8))
    ax.scatter(x, y, s=SIZE_PT**2)
    fig.savefig(path)
    plt.close(fig)
    return time.perf_counter() - t0


with tempfile.TemporaryDirectory() as d:
    mine, theirs = os.path.join(d, "pv5.pdf"), os.path.join(d, "mpl.pdf")
    t_pv5, t_mpl = [], []
    for _ in range(ROUNDS):
        t_pv5.append(pv5_save(mine))
        if plt is not None:
            t_mpl.append(mpl_save(theirs))
    size = os.path.getsize(mine)
    print(f"scatter of {N} markers, PDF on a 6.4 x 4.8 inch page")
    print(f"  pv5 (kept axes, pv5ctl)  {size:9d} bytes  {statistics.median(t_pv5):.3f} s")
    if plt is None:
        print("  matplotlib not installed: no ratio")
    else:
        ref = os.path.getsize(theirs)
        print(f"  matplotlib scatter       {ref:9d} bytes  {statistics.median(t_mpl):.3f} s")
        print(f"  size pv5 / matplotlib    {size / ref:9.2f}   (goal: at most 1.5)")


# ------------------------------------------------ 1,000,000 coloured markers

os.environ.setdefault("PV5_LIBRARY", str(build / "src" / "pv5client" / "libpv5client.so"))
os.environ.setdefault("PV5_SERVER", str(build / "src" / "pv5" / "pv5"))
sys.path.insert(0, str(root / "python"))
import pv5  # noqa: E402

BIG, BIG_ROUNDS = 1_000_000, 3
bx, by, bc = rng.random(BIG), rng.random(BIG), rng.random(BIG)


def pv5_big(w):
    w.erase()
    t0 = time.perf_counter()
    ax = w.axes()
    ax.scatter(bx, by, size=SIZE_PT, color=bc, cmap="viridis")
    w.flush()
    return time.perf_counter() - t0


def mpl_big():
    t0 = time.perf_counter()
    fig, ax = plt.subplots(figsize=(6.40, 4.73), dpi=100)
    ax.scatter(bx, by, s=SIZE_PT**2, c=bc, cmap="viridis")
    fig.canvas.draw()
    plt.close(fig)
    return time.perf_counter() - t0


with pv5.Server(headless=True, display_size=(1280, 1024), size=1 << 22, dpi=100) as s:
    w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.512)
    t_pv5, t_mpl = [], []
    for _ in range(BIG_ROUNDS):
        t_pv5.append(pv5_big(w))
        if plt is not None:
            t_mpl.append(mpl_big())
    print(f"scatter of {BIG} markers coloured through a map, drawn to a flushed window")
    print(f"  pv5 ax.scatter, headless   best {min(t_pv5):.3f} s  (rounds: {t_pv5})")
    if plt is None:
        print("  matplotlib not installed: no ratio")
    else:
        print(f"  matplotlib Agg scatter     best {min(t_mpl):.3f} s  (rounds: {t_mpl})")
        print(f"  pv5 / matplotlib (bests)   {min(t_pv5) / min(t_mpl):.3f}   (goal: at most 0.5)")
