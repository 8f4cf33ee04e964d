"""Legends, grid lines and lines across the frame, from Python against a
real pv5, headless: every label in a saved PDF, each legend sample in its
series' colour beside its label, "best" in the corner with the fewest data
points, grid lines and axhline/axvline following the limits without
widening automatic ones, and unknown legend places refused.

Window 1 is 1000 x 600 at (0, 0), so a picture pixel is a display pixel.
"""

import subprocess

import numpy as np
import pytest

from axes_window import H, W, mask_of, snapshot

RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 128, 0)


def three_series(ax):
    """A red curve, blue markers and a green fill, all in the lower right
    of limits 0..10, labelled."""
    ax.plot([6, 10], [1, 3], color="red", width=2, label="alpha curve")
    ax.scatter([7, 8, 9], [2, 2, 2], color="blue", label="beta dots")
    ax.fill([6, 9, 9], [0.5, 0.5, 1.5], color="green", label="gamma patch")


def test_every_label_in_a_saved_pdf(win, tmp_path):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    three_series(ax)
    ax.plot([0, 1], [9, 9], color="black")  # no label: not listed
    ax.legend("outside right")
    w.save(tmp_path / "legend.pdf")
    text = subprocess.run(
        ["pdftotext", str(tmp_path / "legend.pdf"), "-"], capture_output=True, text=True, check=True
    ).stdout
    for label in ("alpha curve", "beta dots", "gamma patch"):
        assert label in text, text


def test_each_sample_has_its_series_colour_beside_its_label(win):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    three_series(ax)
    ax.legend("upper left")
    img = snapshot(w, out)
    # The data lies right and low; in the upper left quarter only the
    # legend's samples have colour.
    q = img[: H // 2, : W // 2]
    rows = []
    for rgb in (RED, BLUE, GREEN):
        ys, xs = np.nonzero(mask_of(q, rgb, tol=40))
        assert len(xs), rgb
        rows.append(ys.mean())
        # The label's ink (dark) starts right of the sample on its row.
        band = q[int(ys.min()) : int(ys.max()) + 1, xs.max() + 1 :]
        dark = np.nonzero(np.all(band < 100, axis=2).any(axis=0))[0]
        assert len(dark) and dark.min() < 40, rgb
    assert rows[0] < rows[1] < rows[2], "samples in the series' order, top down"


@pytest.mark.parametrize("empty", ["upper left", "upper right", "lower left", "lower right"])
def test_best_takes_the_corner_with_the_fewest_points(win, empty):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    g = np.linspace(0.2, 2.8, 12)
    corners = {
        "upper left": (0, 7),
        "upper right": (7, 7),
        "lower left": (0, 0),
        "lower right": (7, 0),
    }
    for name, (x0, y0) in corners.items():
        if name == empty:
            continue
        xx, yy = np.meshgrid(x0 + g, y0 + g)
        ax.scatter(xx.ravel(), yy.ravel(), color="blue", size=4)
    # The labelled curve lies at the middle, away from every corner.
    ax.plot([4, 6], [5, 5], color="green", width=2, label="key")
    ax.legend("best")
    green = mask_of(snapshot(w, out), GREEN, tol=40)
    upper, left = empty.startswith("upper"), empty.endswith("left")
    part = green[: H // 2] if upper else green[H // 2 :]
    part = part[:, : W // 2] if left else part[:, W // 2 :]
    assert part.any(), "the legend's sample is not in the empty corner"


@pytest.mark.parametrize("fewest", ["upper left", "upper right", "lower left", "lower right"])
def test_best_takes_the_corner_over_the_fewest_points_when_none_is_empty(win, fewest):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    rng = np.random.default_rng(5)
    # Points just inside each corner, where its legend box would lie: 3 in
    # the corner named, more in each of the others.
    corners = ["upper left", "upper right", "lower left", "lower right"]
    corners.remove(fewest)
    counts = dict(zip([fewest] + corners, [3, 6, 9, 12]))
    for name, k in counts.items():
        dx, dy = rng.uniform(0.2, 0.5, k), rng.uniform(0.2, 0.35, k)
        px = dx if name.endswith("left") else 10 - dx
        py = 10 - dy if name.startswith("upper") else dy
        ax.scatter(px, py, color="blue", size=2)
    ax.plot([4, 6], [5, 5], color="green", width=2, label="key")
    ax.legend("best")
    green = mask_of(snapshot(w, out), GREEN, tol=40)
    green[H // 2 - 40 : H // 2 + 40, W // 2 - 120 : W // 2 + 120] = False  # the curve itself
    upper, left = fewest.startswith("upper"), fewest.endswith("left")
    part = green[: H // 2] if upper else green[H // 2 :]
    part = part[:, : W // 2] if left else part[:, W // 2 :]
    assert part.any(), "the legend's sample is not in the corner with the fewest points"


def test_unknown_loc_refused_naming_the_known_ones(win):
    w, out = win
    ax = w.axes()
    ax.plot([0, 1], [0, 1], label="a")
    with pytest.raises(ValueError) as e:
        ax.legend("top")
    for name in ("best", "upper left", "lower right", "outside right"):
        assert name in str(e.value)


def grey_columns(img, y):
    """Columns of row y with light grey ink, away from the frame's black."""
    row = img[y]
    neutral = (row.max(axis=1) - row.min(axis=1) <= 2) & (row[:, 0] >= 200) & (row[:, 0] <= 245)
    dark = row[:, 0] < 150
    near = np.convolve(dark, np.ones(7), mode="same") > 0
    return set(np.nonzero(neutral & ~near)[0])


def test_grid_lines_at_the_ticks_follow_the_limits(win):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    ax.plot([0, 10], [0, 0], color="red")
    assert not grey_columns(snapshot(w, out), H // 2)
    ax.grid(True)
    before = grey_columns(snapshot(w, out), H // 2)
    assert len(before) >= 3
    ax.set_limits(xlim=(0, 7))
    after = grey_columns(snapshot(w, out), H // 2)
    assert len(after) >= 3 and after != before
    ax.grid(False)
    assert not grey_columns(snapshot(w, out), H // 2)


def test_axhline_axvline_span_the_frame_and_leave_limits(win):
    w, out = win
    ax = w.axes()
    ax.plot([0, 1], [0, 1], color="blue")
    lim = ax.limits()
    ax.axhline(100, color="red")  # outside the data: limits stay, nothing drawn
    assert ax.limits() == lim
    assert not mask_of(snapshot(w, out), RED, tol=60).any()
    ax.set_limits(xlim=(0, 1), ylim=(0, 1))
    ax.axhline(0.5, color="red", width=3)
    ax.axvline(0.25, color="green", width=3)
    img = snapshot(w, out)
    ys, xs = np.nonzero(mask_of(img, RED, tol=40))
    vy, vx = np.nonzero(mask_of(img, GREEN, tol=40))
    assert np.ptp(ys) <= 4 and np.ptp(vx) <= 4, "one horizontal and one vertical line"
    # Across the whole frame: each spans the other's extent.
    assert xs.min() <= vx.min() and xs.max() > vx.max() + 100
    assert vy.min() <= ys.min() and vy.max() > ys.max() + 100
    # Halfway up the frame, a quarter across it.
    assert abs(ys.mean() - (vy.min() + vy.max()) / 2) <= 2
    assert abs(vx.mean() - (xs.min() + (xs.max() - xs.min()) / 4)) <= 2
    # Zoomed, the line moves with its value.
    ax.set_limits(ylim=(0, 2))
    ys2, _ = np.nonzero(mask_of(snapshot(w, out), RED, tol=40))
    assert ys2.mean() > ys.mean() + 50
