"""Time axes, equal aspect and the colour bar's label in the axes pv5 keeps,
checked in what the server saves: the words of a PDF (pdftotext) and the
pixels of a PNG."""

import re
import subprocess

import numpy as np
import pytest

import pv5
from pngread import read_png

W = 1000


@pytest.fixture
def win(tmp_path):
    out = tmp_path / "out"
    with pv5.Server(headless=True, snapshot_dir=str(out), display_size=(W, 800), dpi=96) as s:
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        w.erase()
        yield w, out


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
