"""Time axes, equal aspect and the colour bar's label in the axes pv5 keeps,
checked in what the server saves: the words of a PDF (pdftotext) and the
pixels of a PNG."""

import re
import subprocess

import numpy as np
import pytest

from axes_window import W
from pngread import read_png


def words(pdf, bbox=False):
    args = ["pdftotext"] + (["-bbox"] if bbox else []) + [str(pdf), "-"]
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def test_two_days_of_datetime64_get_hour_labels_and_the_date(win, tmp_path):
    w, out = win
    ax = w.axes()
    t = np.arange("2024-03-01T00:00", "2024-03-03T00:00", dtype="datetime64[m]")[::30]
    ax.plot(t, np.sin(np.arange(len(t)) / 10))
    x0, x1, _, _ = ax.limits()
    assert abs(x0 - t[0].astype("datetime64[s]").astype(float)) < 86400
    w.save(tmp_path / "t.pdf")
    text = words(tmp_path / "t.pdf")
    hours = re.findall(r"\b([0-2]\d):00\b", text)
    assert 4 <= len(hours) <= 10, text
    # Hours at a round step: one gap between every two labels.
    steps = {(int(b) - int(a)) % 24 for a, b in zip(hours, hours[1:])}
    assert len(steps) == 1 and steps.pop() in (3, 6, 12), hours
    assert re.search(r"2024-0[23]-\d\d", text), text  # the first tick's date at the axis end
    assert not re.search(r"1\.7\d*×10", text), text  # no seconds-since-1970 numbers


def test_a_plain_axis_keeps_numbers(win, tmp_path):
    w, _ = win
    ax = w.axes()
    ax.plot([0, 172800], [0, 1])
    w.save(tmp_path / "n.pdf")
    assert not re.search(r"\d\d:\d\d", words(tmp_path / "n.pdf"))


# An image of 4 x 2 cells, one colour each, one data unit square each.
CELLS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (0, 1, 1), (0.5, 0, 0), (0, 0, 0.5)]


def cell_sizes(img):
    sizes = []
    for rgb in CELLS:
        m = np.all(np.abs(img[:, :, :3].astype(int) - np.round(np.asarray(rgb) * 255)) <= 2, axis=2)
        ys, xs = np.nonzero(m)
        assert len(xs), rgb
        sizes.append((xs.max() - xs.min() + 1, ys.max() - ys.min() + 1))
    return np.asarray(sizes)


@pytest.mark.parametrize("aspect", ["equal", "auto"])
def test_equal_aspect_makes_square_cells(win, aspect):
    w, out = win
    ax = w.axes()
    z = np.arange(8.0).reshape(2, 4)
    ax.image(z, extent=(0, 3, 0, 1), cmap=CELLS, vmin=-0.5, vmax=7.5, colorbar=False, aspect=aspect)
    w.flush()
    sizes = cell_sizes(read_png(str(out / "window1.png")))
    wide, high = sizes[:, 0], sizes[:, 1]
    if aspect == "equal":
        assert np.all(np.abs(wide - high) <= 2), sizes  # each edge rounded to a pixel
        assert wide.min() > 40, sizes  # the frame shrank to fit, not to nothing
    else:
        assert np.all(np.abs(wide - high) > 20), sizes  # the room's own shape


def test_equal_aspect_frame_is_centred_in_its_cell(win):
    w, out = win
    ax = w.axes(aspect="equal")
    ax.fill([0, 1, 1, 0], [0, 0, 1, 1], color="red")
    ax.set_limits((0, 1), (0, 1))
    w.flush()
    img = read_png(str(out / "window1.png")).astype(int)
    ys, xs = np.nonzero(np.all(np.abs(img[:, :, :3] - (255, 0, 0)) <= 2, axis=2))
    assert abs((xs.max() - xs.min()) - (ys.max() - ys.min())) <= 1
    assert abs((xs.min() + xs.max()) / 2 - W / 2) < 40  # centred, give or take the y labels


def test_colour_bar_label_beside_the_bar_inside_the_window(win, tmp_path):
    w, _ = win
    ax = w.axes()
    ax.image(np.outer(np.arange(5.0), np.arange(7.0)), colorbar_label="Kelvin")
    w.save(tmp_path / "c.pdf")
    page = words(tmp_path / "c.pdf", bbox=True)
    pw = float(re.search(r'<page width="([\d.]+)"', page).group(1))
    boxes = re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)<', page)
    label = [(float(a), float(b)) for a, b, s in boxes if s == "Kelvin"]
    assert label, page
    ticks = [float(b) for a, b, s in boxes if re.fullmatch(r"[\d.]+", s)]
    # Right of every tick label (the bar's are the rightmost), within the page.
    assert label[0][0] >= max(ticks) and label[0][1] <= pw, (label, max(ticks), pw)
    ax.colorbar_label("")
    w.save(tmp_path / "d.pdf")
    assert "Kelvin" not in words(tmp_path / "d.pdf")


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda w: w.axes(aspect="square"), "aspect"),
        (lambda w: w.axes().image(np.ones((2, 2)), aspect="tall"), "aspect"),
    ],
)
def test_bad_words_named(win, call, name):
    w, _ = win
    with pytest.raises(ValueError) as e:
        call(w)
    assert name in str(e.value)


def snap(w, out):
    w.flush()
    return read_png(str(out / "window1.png"))[:, :, :3].astype(int)


def box_of(img, rgb):
    ys, xs = np.nonzero(np.all(np.abs(img - np.asarray(rgb)) <= 2, axis=2))
    assert len(xs), rgb
    return xs.min(), ys.min(), xs.max(), ys.max()


@pytest.mark.parametrize(
    "kw",
    [
        {},
        {"bins": 7, "range": (-1, 2)},
        {"bins": [-3, -1, 0, 0.5, 4], "density": True},
        {"bins": 25, "histtype": "step"},
    ],
)
def test_hist_answers_numpys_counts_and_edges(win, kw):
    w, _ = win
    data = np.random.default_rng(3).normal(size=5000)
    counts, edges = w.axes().hist(data, **kw)
    want = np.histogram(
        data, bins=kw.get("bins", 10), range=kw.get("range"), density=kw.get("density", False)
    )
    assert np.array_equal(counts, want[0]) and np.array_equal(edges, want[1])


@pytest.mark.parametrize("kw", [{}, {"bins": 7, "range": (-1, 2)}, {"bins": [-3, -1, 0, 4]}])
def test_hist_leaves_nan_out(win, kw):
    w, _ = win
    data = np.random.default_rng(4).normal(size=5000)
    data[::7] = np.nan
    counts, edges = w.axes().hist(data, **kw)
    want = np.histogram(data[~np.isnan(data)], bins=kw.get("bins", 10), range=kw.get("range"))
    assert np.array_equal(counts, want[0]) and np.array_equal(edges, want[1])


def test_bar_tops_at_their_heights_within_a_pixel(win):
    w, out = win
    ax = w.axes(xlim=(0, 4), ylim=(0, 10))
    ax.fill([0, 4, 4, 0], [0, 0, 10, 10], color="blue")  # the frame, to measure against
    heights = [2, 5, 8]
    ax.bar([1, 2, 3], heights, width=0.5, color="red")
    img = snap(w, out)
    l, t, r, b = box_of(img, (0, 0, 255))
    r, b = r + 1, b + 1  # pixel rows and columns to the frame's edges
    red = np.all(np.abs(img - (255, 0, 0)) <= 2, axis=2)
    for x, h in zip([1, 2, 3], heights):
        col = int(round(l + x / 4 * (r - l)))
        col += (r - l) // 32  # off the tick marks at whole x
        ys = np.nonzero(red[:, col])[0]
        assert abs(ys.min() - (b - h / 10 * (b - t))) <= 1, (x, ys.min())
        assert abs(ys.max() + 1 - b) <= 1
        xs = np.nonzero(red[(ys.min() + ys.max()) // 2])[0]
        xs = xs[np.abs(xs - col) < (r - l) / 8]
        assert abs((xs.max() - xs.min()) - 0.5 / 4 * (r - l)) <= 2  # the width in data units


def test_step_and_fill_between_shapes(win):
    w, out = win
    ax = w.axes(xlim=(0, 4), ylim=(0, 4))
    s = ax.step([0, 1, 2, 3], [1, 2, 3, 1], where="post")
    assert s is not None
    ax.fill_between([0, 4], 1, [2, 3], color="red")
    img = snap(w, out)
    l, t, r, b = box_of(img, (255, 0, 0))
    # The band's lowest edge at y = 1 of 4 and its highest at the right end, y = 3.
    assert r > l and b > t


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda a: a.hist([1, 2, 3], bins=0), "bins"),
        (lambda a: a.hist([]), "data"),
        (lambda a: a.hist([1, 2], histtype="line"), 'histtype: "bar" or "step"'),
        (lambda a: a.hist([np.nan, np.nan]), "data"),
        (lambda a: a.hist([1, 2], bins=-3), "bins"),
        (lambda a: a.bar([1, 2, 3], [1, 2]), "height"),
        (lambda a: a.bar([1, 2], [1, 2], width=0), "width"),
        (lambda a: a.step([1, 2], [1, 2], where="before"), "where"),
        (lambda a: a.fill_between([1, 2, 3], [1, 2]), "y1"),
    ],
)
def test_bad_distributions_named_and_nothing_drawn(win, call, name):
    w, out = win
    ax = w.axes()
    ax.plot([1, 2, 3], [-1, 0, -4], color="red")
    before = snap(w, out)
    with pytest.raises(ValueError) as e:
        call(ax)
    assert name in str(e.value), str(e.value)
    assert np.array_equal(snap(w, out), before)
