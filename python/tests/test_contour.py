"""Contour lines and filled bands that the server makes from a sample grid:
lines where they belong (measured in the snapshot's pixels), bands in the
map's colours, levels given or counted, and bad arguments named before
anything is drawn."""

import subprocess

import numpy as np
import pytest

from axes_window import mask_of, snapshot
from pngread import read_png
from pv5.colors import cmap


def frame_of(img):
    """The frame's edges (l, t, r, b) in pixel units, to a fraction of a
    pixel: the centres of its black lines, each the ink-weighted mean of
    the columns (rows) about the darkest one."""
    ink = 255 - img.max(axis=2)  # black only: white and pure colours are 0
    edges = []
    for profile in (ink.sum(axis=0), ink.sum(axis=1)):
        half = len(profile) // 2
        for k in (np.argmax(profile[:half]), half + np.argmax(profile[half:])):
            i = np.arange(k - 2, k + 3)
            edges.append(((i + 0.5) * profile[i]).sum() / profile[i].sum())
    return edges[0], edges[2], edges[1], edges[3]


def pixel_to_data(xs, ys, frame, lim):
    l, t, r, b = frame
    x = lim[0] + (xs + 0.5 - l) / (r - l) * (lim[1] - lim[0])
    y = lim[3] - (ys + 0.5 - t) / (b - t) * (lim[3] - lim[2])
    return x, y, (r - l) / (lim[1] - lim[0])


def bowl(n=81, half=2.0):
    v = np.linspace(-half, half, n)
    return v[None, :] ** 2 + v[:, None] ** 2, (-half, half, -half, half)


@pytest.mark.parametrize("lim", [(-2, 2), (-1.3, 1.1)])
def test_level_one_of_a_bowl_lies_on_the_unit_circle(win, lim):
    w, out = win
    ax = w.axes(xlim=lim, ylim=lim, aspect="equal")
    z, ext = bowl()
    ax.contour(z, levels=[1], extent=ext, colors="red")
    img = snapshot(w, out)
    frame = frame_of(img)
    # The line's core: pixels red through and through (the antialiased
    # edges blend into the white).
    red = (img[:, :, 0] > 200) & (img[:, :, 1] < 60) & (img[:, :, 2] < 60)
    ys, xs = np.nonzero(red)
    x, y, px = pixel_to_data(xs, ys, frame, lim + lim)
    off = np.abs(np.hypot(x, y) - 1) * px
    assert off.max() <= 1.0, off.max()
    # All the way round: every tenth of a turn has ink.
    turn = np.floor((np.arctan2(y, x) + np.pi) / (2 * np.pi) * 10).astype(int)
    assert set(turn) >= set(range(10)), sorted(set(turn))


def on_circle_px(img, lim):
    """How far (pixels) the red line's core lies from the unit circle at
    most, in a picture of axes with limits lim (x0, x1, y0, y1)."""
    ys, xs = np.nonzero((img[:, :, 0] > 200) & (img[:, :, 1] < 60) & (img[:, :, 2] < 60))
    assert len(xs) > 50
    x, y, px = pixel_to_data(xs, ys, frame_of(img), lim)
    return np.abs(np.hypot(x, y) - 1).max() * px


def test_lines_follow_a_zoom_and_a_page_of_another_size(win, tmp_path):
    w, out = win
    ax = w.axes(xlim=(-2, 2), ylim=(-2, 2), aspect="equal")
    z, ext = bowl()
    ax.contour(z, levels=[1], extent=ext, colors="red")
    ax.set_limits(xlim=(0, 1.5), ylim=(-0.5, 1.5))  # what a zoom box does
    assert on_circle_px(snapshot(w, out), (0, 1.5, -0.5, 1.5)) <= 1.0
    # Laid out anew for a page 4 x 3 inches (384 x 288 pixels).
    w.save(tmp_path / "page.png", size=(4, 3))
    img = read_png(str(tmp_path / "page.png"))[:, :, :3].astype(int)
    assert img.shape[:2] == (288, 384)
    assert on_circle_px(img, (0, 1.5, -0.5, 1.5)) <= 1.0


def band_colours(img):
    """The colour at the middle of each tenth of the bands' width, left to
    right: the bands are the only saturated colours (text and frame are
    black)."""
    ys, xs = np.nonzero(img.max(axis=2) - img.min(axis=2) > 40)
    l, t, r, b = xs.min(), ys.min(), xs.max() + 1, ys.max() + 1
    row = (t + b) // 2
    return [img[row, int(l + (k + 0.5) / 10 * (r - l))] for k in range(10)]


def band_sample_colours(w, out, **kw):
    """Bands of z = x over 0..10 drawn alone; the colour at the middle of
    each unit of x, left to right."""
    ax = w.axes(xlim=(0, 10), ylim=(0, 1))
    z = np.tile(np.linspace(0, 10, 101), (5, 1))
    ax.contourf(z, extent=(0, 10, 0, 1), **kw)
    return band_colours(snapshot(w, out))


@pytest.mark.parametrize("saved", [None, "pdf", "svg"])
def test_bands_take_the_maps_colours(win, tmp_path, saved):
    w, out = win
    levels = [0, 2, 4, 6, 8, 10.5]
    got = band_sample_colours(w, out, levels=levels, cmap="plasma")
    if saved:
        # The same bands as poppler and librsvg draw the saved file.
        w.save(tmp_path / ("bands." + saved))
        png = tmp_path / "bands.png"
        if saved == "pdf":
            subprocess.run(
                [
                    "pdftoppm",
                    "-png",
                    "-r",
                    "96",
                    "-singlefile",
                    str(tmp_path / "bands.pdf"),
                    str(tmp_path / "bands"),
                ],
                check=True,
            )
        else:
            subprocess.run(
                ["rsvg-convert", "-o", str(png), str(tmp_path / "bands.svg")], check=True
            )
        got = band_colours(read_png(str(png))[:, :, :3].astype(int))
    table = np.round(cmap("plasma", 256) * 255)
    for k in range(10):
        band = k // 2
        want = table[int(round(band * 255 / 4))]
        assert np.abs(got[k] - want).max() <= 2, (k, got[k], want)


def test_levels_counted_draw_as_the_same_levels_listed(win):
    w, out = win
    # Samples 0..10 and a count of 5: round levels 2 apart, from 0 to the
    # first above 10.
    counted = band_sample_colours(w, out, levels=5)
    w.erase()
    listed = band_sample_colours(w, out, levels=[0, 2, 4, 6, 8, 10, 12])
    assert np.array_equal(np.asarray(counted), np.asarray(listed))
    assert len({tuple(c) for c in counted}) == 5  # the bands of 0..10 differ


def test_one_colour_for_every_line_and_a_label_in_the_legend(win):
    w, out = win
    ax = w.axes()
    z, ext = bowl(41)
    ax.contour(z, levels=4, extent=ext, colors=(0, 0.5, 0), label="bowl")
    ax.legend("upper right")
    img = snapshot(w, out)
    green = mask_of(img, (0, 128, 0))
    assert green.sum() > 200
    # No other colour than the green, black text and frame, white, and
    # their blends with each other.
    assert not np.any((img[:, :, 0] > img[:, :, 1] + 30) | (img[:, :, 2] > img[:, :, 1] + 30))


def test_a_log_axis_takes_a_grid_above_0(win):
    w, out = win
    ax = w.axes(xlog=True)
    z, _ = bowl(21, 1.0)
    ax.contour(z, levels=[0.5], extent=(0.1, 10, -1, 1), colors="red")
    assert mask_of(snapshot(w, out), (255, 0, 0)).sum() > 20
    with pytest.raises(ValueError) as e:
        ax.contour(z, levels=[0.5], extent=(0, 10, -1, 1))
    assert "extent" in str(e.value) and "logarithmic x" in str(e.value)


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda a: a.contour(np.ones((4, 4)), levels=[1, 0.5]), "levels"),
        (lambda a: a.contour(np.ones((4, 4)), levels=[1, np.nan]), "levels"),
        (lambda a: a.contour(np.ones((4, 4)), levels=0), "levels"),
        (lambda a: a.contour(np.ones((4, 4)), levels="ten"), "levels"),
        (lambda a: a.contour(np.ones((4, 4)), levels=2.5), "levels"),
        (lambda a: a.contourf(np.ones((4, 4)), levels=[1]), "levels"),
        (lambda a: a.contour(np.ones((1, 5))), "z"),
        (lambda a: a.contour(np.ones(5)), "z"),
        (lambda a: a.contour(np.ones((3, 3)), cmap="sunset"), "cmap"),
        (lambda a: a.contourf(np.ones((3, 3)), extent=(0, 0, 0, 1)), "extent"),
        (lambda a: a.contour(np.ones((3, 3)), extent=(0, 1, 0)), "extent"),
        (lambda a: a.contour(np.ones((3, 3)), extent=(0, 1, 0, np.inf)), "extent"),
        (lambda a: a.contour(np.ones((3, 3)), colors="nocolour"), "colors"),
        (lambda a: a.contour(np.ones((3, 3)), width=-1), "width"),
        (lambda a: a.contour(np.ones((3, 3)), style="wavy"), "style"),
        (lambda a: a.contourf(np.ones((3, 3)), colorbar="yes"), "colorbar"),
        (lambda a: a.contourf(np.ones((3, 3)), colorbar=True, colorbar_label=3), "colorbar_label"),
    ],
)
def test_bad_contours_named_and_nothing_drawn(win, call, name):
    w, out = win
    ax = w.axes()
    ax.plot([1, 2, 3], [-1, 0, -4], color="red")
    before = snapshot(w, out)
    with pytest.raises(ValueError) as e:
        call(ax)
    assert str(e.value).startswith(name), str(e.value)
    assert np.array_equal(snapshot(w, out), before)


def test_unknown_cmap_lists_the_known_ones(win):
    w, _ = win
    with pytest.raises(ValueError) as e:
        w.axes().contourf(np.ones((3, 3)), cmap="sunset")
    assert "viridis" in str(e.value) and "plasma" in str(e.value)


def test_a_grid_past_the_buffer_draws_as_one_within_it(tmp_path):
    """The library sends a grid larger than the transmit buffer in pieces;
    the server draws it once whole, as the same grid sent in one record."""
    import pv5
    from axes_window import W

    z, ext = bowl(120)  # 57,600 bytes of samples
    pictures = []
    for size in (16384, 1 << 20):
        out = tmp_path / str(size)
        with pv5.Server(
            headless=True, snapshot_dir=str(out), display_size=(W, 800), dpi=96, size=size
        ) as s:
            w = s.window(1, left=0, top=0, right=1, bottom=0.6)
            w.erase()
            w.axes().contourf(z, levels=6, extent=ext, cmap="magma")
            pictures.append(snapshot(w, out))
    assert np.array_equal(pictures[0], pictures[1])
    assert len({tuple(c) for c in pictures[0].reshape(-1, 3)}) > 6


def test_missing_samples_leave_a_hole_in_the_bands(win):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    z = np.tile(np.linspace(0, 10, 11), (11, 1))
    z[4:7, 4:7] = np.nan  # the cells touching them: x and y 3..7
    ax.contourf(z, levels=5, extent=(0, 10, 0, 10))
    img = snapshot(w, out)
    coloured = img.max(axis=2) - img.min(axis=2) > 40
    ys, xs = np.nonzero(coloured)
    l, t, r, b = xs.min(), ys.min(), xs.max() + 1, ys.max() + 1

    def at(x, y):
        return coloured[int(b - (y / 10) * (b - t)), int(l + (x / 10) * (r - l))]

    assert not at(5, 5) and not at(3.5, 6.5)  # inside the hole
    assert at(2.5, 5) and at(7.5, 5) and at(5, 2.5) and at(5, 7.5)  # around it


def bar_of(img):
    """The colour bar's column of pixels, top to bottom: the coloured
    columns right of the widest gap between coloured columns (the bands
    lie left of it, the bar right), the middle one of them, cut to its
    coloured rows."""
    coloured = img.max(axis=2) - img.min(axis=2) > 40
    cols = np.nonzero(coloured.any(axis=0))[0]
    cut = np.argmax(np.diff(cols))
    bar = cols[cut + 1 :]
    x = (bar[0] + bar[-1]) // 2
    rows = np.nonzero(coloured[:, x])[0]
    return img[rows[0] : rows[-1] + 1, x]


def test_bands_colour_bar_shows_each_band_as_tall_as_its_share(win, tmp_path):
    w, out = win
    ax = w.axes()
    levels = [0, 1, 3, 4, 10]
    z = np.tile(np.linspace(0, 10, 101), (5, 1))
    ax.contourf(
        z,
        levels=levels,
        extent=(100, 200, 20, 30),
        cmap="viridis",
        colorbar=True,
        colorbar_label="depth",
    )
    column = bar_of(snapshot(w, out))
    # Bottom to top, band k in the map's entry round(k 255 / 3), filling
    # levels[k]..levels[k + 1] of the bar's height (3 pixels kept clear of
    # each edge for the rounding of the bar's place).
    table = np.round(cmap("viridis", 256) * 255)
    h = len(column)
    for k in range(4):
        want = table[int(round(k * 255 / 3))]
        lo, hi = (h - levels[k] / 10 * h, h - levels[k + 1] / 10 * h)
        rows = column[int(np.ceil(hi)) + 3 : int(lo) - 3]
        assert len(rows) > 5, (k, len(rows))
        assert np.abs(rows - want).max() <= 2, (k, rows[0], rows[-1], want)
    # Its ticks read over the levels' range, from a saved page: every number
    # on it in 0..10 is the bar's (x is labelled 100..200, y 20..30).
    w.save(tmp_path / "bar.pdf")
    text = subprocess.run(
        ["pdftotext", str(tmp_path / "bar.pdf"), "-"], check=True, capture_output=True, text=True
    ).stdout
    assert "depth" in text
    nums = []
    for word in text.replace("\u2212", "-").split():
        try:
            nums.append(float(word))
        except ValueError:
            pass
    bar = sorted(v for v in nums if 0 <= v <= 10)
    assert len(bar) >= 4 and bar[0] == 0 and bar[-1] == 10, nums
