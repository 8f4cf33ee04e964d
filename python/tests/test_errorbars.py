"""Error bars drawn by the server, from Python against a real pv5, headless:
bar ends at y +/- err within a pixel in a saved PNG on linear and log axes
(a bar through 0 on a log axis runs to the frame), caps capsize points
across at the dpi whatever the zoom and the PNG's scale, the legend's
sample and label, live data, and bad input named with nothing drawn.

Window 1 is 1000 x 600 at (0, 0) and 96 dots per inch, so a point is 4/3
of a picture pixel.
"""

import math
import subprocess

import numpy as np
import pytest

from axes_window import H, W, mask_of, snapshot
from pngread import read_png

RED, BLUE = (255, 0, 0), (0, 0, 255)
PX = 96 / 72  # pixels a point


def frame_of(img):
    """The frame's pixel edges l, t, r, b (r, b one past the last), from
    the blue fill the tests lay over the whole of the limits."""
    ys, xs = np.nonzero(mask_of(img, BLUE, tol=2))
    assert len(xs)
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def saved(w, tmp_path, name="bars.png", scale=1):
    path = tmp_path / name
    w.save(path, scale=scale)
    return read_png(str(path)).astype(int)


def red_rows(img, col):
    """The rows of column col (and its neighbours) with the bars' red."""
    red = mask_of(img, RED, tol=60)[:, col - 1 : col + 2].any(axis=1)
    return np.nonzero(red)[0]


@pytest.mark.parametrize("log", [False, True])
def test_bar_ends_at_y_plus_minus_err_within_a_pixel(win, tmp_path, log):
    w, out = win
    ylim = (1, 1000) if log else (0, 10)
    ax = w.axes(xlim=(0, 4), ylim=ylim, ylog=log)
    ax.fill([0, 4, 4, 0], [ylim[0], ylim[0], ylim[1], ylim[1]], color="blue")
    x = np.array([1.0, 2.0, 3.0])
    if log:
        y, lo, hi = (
            np.array([10.0, 100.0, 30.0]),
            np.array([5.0, 50.0, 20.0]),
            np.array([90, 400, 3]),
        )
    else:
        y, lo, hi = np.array([5.0, 4.0, 6.0]), np.array([1.0, 2.0, 0.5]), np.array([2.0, 1.0, 3.0])
    ax.errorbar(x, y, yerr=(lo, hi), capsize=0, width=3, color="red")
    img = saved(w, tmp_path)
    l, t, r, b = frame_of(img)

    def row_of(v):
        if log:
            f = (math.log10(v) - math.log10(ylim[0])) / (math.log10(ylim[1]) - math.log10(ylim[0]))
        else:
            f = (v - ylim[0]) / (ylim[1] - ylim[0])
        return b - f * (b - t)

    for xi, yi, lo_i, hi_i in zip(x, y, lo, hi):
        col = int(round(l + xi / 4 * (r - l)))
        rows = red_rows(img, col)
        assert len(rows), xi
        # The ink's top edge at y + hi, its bottom edge at y - lo.
        assert abs(rows.min() - row_of(yi + hi_i)) <= 1, (xi, rows.min(), row_of(yi + hi_i))
        assert abs(rows.max() + 1 - row_of(yi - lo_i)) <= 1, (xi, rows.max(), row_of(yi - lo_i))


def test_bar_through_zero_on_a_log_axis_runs_to_the_frame(win, tmp_path):
    w, out = win
    ax = w.axes(xlim=(0, 4), ylim=(1, 1000), ylog=True)
    ax.fill([0, 4, 4, 0], [1, 1, 1000, 1000], color="blue")
    # 10 - 20 is below 0: no place on the axis, so the bar runs down to the
    # frame; its upper end stays at 10 + 90.
    ax.errorbar([2], [10], yerr=([20], [90]), capsize=12, width=3, color="red")
    img = saved(w, tmp_path)
    l, t, r, b = frame_of(img)
    col = int(round(l + 2 / 4 * (r - l)))
    rows = red_rows(img, col)
    assert abs(rows.max() + 1 - b) <= 1, (rows.max(), b)
    # The cap at the top end, across the bar: its rows' middle at 100.
    cap = red_rows(img, col + 5)
    assert len(cap) and abs((cap.min() + cap.max() + 1) / 2 - (b - 2 / 3 * (b - t))) <= 1
    assert cap.max() < rows.max() - 100, "capped at the top only"


def cap_width(img, row, col):
    """The red run across row row (and its neighbours) through column col."""
    red = mask_of(img, RED, tol=100)[row - 1 : row + 2].any(axis=0)
    left = right = col
    while red[left - 1]:
        left -= 1
    while red[right + 1]:
        right += 1
    return right - left + 1


def test_caps_are_capsize_points_across_at_any_zoom_and_scale(win, tmp_path):
    w, out = win
    ax = w.axes(xlim=(0, 4), ylim=(0, 10))
    ax.fill([0, 4, 4, 0], [0, 0, 10, 10], color="blue")
    ax.errorbar([2], [5], yerr=2, capsize=12, width=2, color="red")

    def top_cap(img, scale=1):
        l, t, r, b = frame_of(img)
        col = int(round(l + 2 / 4 * (r - l)))
        rows = red_rows(img, col)
        return cap_width(img, rows.min() + scale // 2, col)

    want = 12 * PX  # 16 pixels at 96 dpi
    assert abs(top_cap(snapshot(w, out)) - want) <= 1.5
    # Zoomed in twice along x: the caps keep their length.
    ax.set_limits(xlim=(1, 3), ylim=(2.5, 7.5))
    assert abs(top_cap(snapshot(w, out)) - want) <= 1.5
    ax.set_limits(xlim=(0, 4), ylim=(0, 10))
    assert abs(top_cap(saved(w, tmp_path, "x2.png", scale=2), 2) - 2 * want) <= 3


def test_legend_sample_is_a_bar_with_caps_beside_its_label(win, tmp_path):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    ax.errorbar([7, 8, 9], [2, 3, 2], yerr=0.5, capsize=4, color="red", label="measured")
    ax.legend("upper left")
    img = snapshot(w, out)
    q = mask_of(img[: H // 2, : W // 2], RED, tol=60)
    ys, xs = np.nonzero(q)
    assert len(xs), "no sample in the legend"
    # Upright: taller than wide, its caps as wide as capsize.
    assert np.ptp(ys) > 6 and abs((np.ptp(xs) + 1) - 4 * PX) <= 2, (np.ptp(xs), np.ptp(ys))
    band = img[ys.min() : ys.max() + 1, xs.max() + 1 : W // 2]
    dark = np.nonzero(np.all(band < 100, axis=2).any(axis=0))[0]
    assert len(dark) and dark.min() < 40, "the label's ink beside the sample"
    w.save(tmp_path / "bars.pdf")
    text = subprocess.run(
        ["pdftotext", str(tmp_path / "bars.pdf"), "-"], capture_output=True, text=True, check=True
    ).stdout
    assert "measured" in text


def test_markers_and_live_data(win):
    w, out = win
    ax = w.axes(xlim=(0, 4))
    bars = ax.errorbar([1, 2, 3], [1, 2, 3], yerr=0.5, xerr=(0.1, 0.3), marker="o", color="red")
    lim = ax.limits()
    assert lim[2] <= 0.5 and lim[3] >= 3.5, lim
    before = snapshot(w, out)
    # A red disc at each point: wider than the bars there.
    assert mask_of(before, RED, tol=60).sum() > 0
    bars.set_data([1, 2, 3], [1, 2, 3], yerr=([0.5, 0.5, 0.5], [4, 4, 4]))
    lim = ax.limits()
    assert lim[3] >= 7, "the new bars' ends move the automatic limits"
    assert not np.array_equal(snapshot(w, out), before)


@pytest.mark.parametrize(
    "kw, name",
    [
        ({"yerr": -1}, "yerr"),
        ({"yerr": ([0.1, -0.2, 0.1], [1, 1, 1])}, "yerr"),
        ({"yerr": [0.1, 0.2]}, "yerr"),
        ({"xerr": np.ones((3, 3))}, "xerr"),
        ({"xerr": [0.1, np.inf, 0.1]}, "xerr"),
        ({"yerr": 0.1, "y": [1, 2]}, "x, y"),
        ({}, "yerr, xerr"),
        ({"yerr": 0.1, "capsize": -3}, "capsize"),
        ({"yerr": 0.1, "marker": "hexagram"}, "marker"),
        ({"yerr": 0.1, "color": "no such colour"}, "color"),
        ({"yerr": 0.1, "style": "wavy"}, "style"),
    ],
)
def test_bad_errorbar_input_named_and_nothing_drawn(win, kw, name):
    w, out = win
    ax = w.axes()
    ax.plot([1, 2, 3], [-1, 0, -4], color="blue")
    before = snapshot(w, out)
    args = {"x": [1, 2, 3], "y": [1, 2, 3]}
    args.update(kw)
    with pytest.raises(ValueError) as e:
        ax.errorbar(args.pop("x"), args.pop("y"), **args)
    assert name in str(e.value), str(e.value)
    assert np.array_equal(snapshot(w, out), before)
    # Nor did the colour cycle move on: the next series still takes C0.
    assert ax._ncurves == 0


def test_bars_longer_than_the_buffer_go_in_pieces_and_draw_as_one(tmp_path):
    """The client cuts long error bars into records that fit the buffer;
    the picture is the one a buffer holding them all draws, new and
    replaced (live) alike."""
    import pv5

    rng = np.random.default_rng(6)
    n = 700
    x = np.sort(rng.uniform(0, 10, n))
    y = np.sin(x) + rng.normal(0, 0.1, n)
    lo, hi, xe = rng.uniform(0, 0.3, n), rng.uniform(0, 0.5, n), rng.uniform(0, 0.05, n)
    pictures = []
    for size in (4096, 1 << 20):  # 4096 bytes: 84 points of both errors a record
        out = tmp_path / str(size)
        with pv5.Server(
            headless=True, snapshot_dir=str(out), display_size=(W, 800), dpi=96, size=size
        ) as s:
            w = s.window(1, left=0, top=0, right=1, bottom=0.6)
            w.erase()
            ax = w.axes()
            bars = ax.errorbar(x, y, yerr=(lo, hi), xerr=xe, color="red", capsize=2)
            first = snapshot(w, out)
            lim = ax.limits()
            bars.set_data(x, y + 1, yerr=hi)
            pictures.append((first, lim, snapshot(w, out), ax.limits()))
    small, big = pictures
    assert np.array_equal(small[0], big[0])
    assert small[1] == big[1]
    assert np.array_equal(small[2], big[2])
    assert small[3] == big[3] and big[3][3] > big[1][3]
