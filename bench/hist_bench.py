#!/usr/bin/env python3
"""hist_bench.py [BUILD_DIR]: ax.hist of 10 million samples (counted by
numpy in the client, only the bars sent to a headless pv5, then a flush's
reply) against numpy's histogram of the same samples alone, the two in turn
round by round.  Prints each side's median seconds over 9 rounds and the
median of the paired ratios ax.hist / np.histogram, for 10 and 100 bins and
for 50 given edges; the goal is at most 1.2 in each case.

Run by hand (never by ctest): python3 bench/hist_bench.py build
"""

import os
import statistics
import sys
import time
from pathlib import Path

root = Path(__file__).resolve().parent.parent
build = Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
os.environ.setdefault("PV5_LIBRARY", str(build / "src" / "pv5client" / "libpv5client.so"))
os.environ.setdefault("PV5_SERVER", str(build / "src" / "pv5" / "pv5"))
sys.path.insert(0, str(root / "python"))

import numpy as np  # noqa: E402

import pv5  # noqa: E402

N, ROUNDS = 10_000_000, 9
data = np.random.default_rng(1).standard_normal(N)
CASES = [("10 bins", 10), ("100 bins", 100), ("50 edges", np.linspace(-4, 4, 51))]

with pv5.Server(headless=True, display_size=(1280, 1024)) as s:
    w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
    for name, bins in CASES:
        t_np, t_ax = [], []
        for _ in range(ROUNDS):
            # A fresh window and axes each round, outside the timing.
            w.erase()
            ax = w.axes()
            t0 = time.perf_counter()
            np.histogram(data, bins=bins)
            t_np.append(time.perf_counter() - t0)
            t0 = time.perf_counter()
            ax.hist(data, bins=bins)
            w.flush()
            t_ax.append(time.perf_counter() - t0)
        ratio = statistics.median(a / b for a, b in zip(t_ax, t_np))
        print(
            "%-8s ax.hist %.3f s, np.histogram %.3f s (medians); paired median %.3f (goal <= 1.2)"
            % (name, statistics.median(t_ax), statistics.median(t_np), ratio)
        )
