#!/usr/bin/env python3
"""scatter_bench.py [BUILD_DIR]: a 10,000-marker scatter (circles 6 points
across, random points) in axes that pv5 keeps, saved as PDF through pv5ctl
on a 6.4 x 4.8 inch page, against matplotlib's scatter of the same points
in a figure of the same size (its default marker, 6 points across) saved
as PDF, where python3-matplotlib is installed.  Prints each file's bytes
and the ratio pv5 / matplotlib (goal: at most 1.5), and the seconds of each
save (median of 3 rounds, the two sides in turn).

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
