"""Markers and scatter: every shape drawn where it should be (filled, and
open with a hollow centre), edge colours, per-point colours read back
against the colour map, per-point sizes, the colour bar, the legend's
sample, saved PDF and SVG read by poppler and librsvg, and bad input
refused with nothing drawn."""

import shutil
import subprocess

import numpy as np
import pytest
from axes_window import mask_of, snapshot
from pngread import read_png

import pv5
from pv5 import colors, vocab

RED, BLUE, WHITE = (255, 0, 0), (0, 0, 255), (255, 255, 255)
# 40 points at 96 dpi: the diameter in pixels.
SIZE_PT, SIZE_PX = 40, 40 * 96 / 72


def bbox(mask):
    ys, xs = np.nonzero(mask)
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def one_marker(w, out, **kw):
    """One red marker of SIZE_PT at the middle of fixed axes; its red ink
    (within a tolerance) and the picture."""
    w.erase()
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter([0.5], [0.5], size=SIZE_PT, color="red", **kw)
    img = snapshot(w, out)
    return mask_of(img, RED, tol=60), img


def rows_width(mask, frac):
    """The ink's width in the row at fraction frac of its height, top 0."""
    x0, y0, x1, y1 = bbox(mask)
    row = mask[y0 + int(frac * (y1 - y0 - 1))]
    return row.sum()


def cols_height(mask, frac):
    x0, y0, x1, y1 = bbox(mask)
    col = mask[:, x0 + int(frac * (x1 - x0 - 1))]
    return col.sum()


# Each shape by its letter: its ink's width and height in sizes (None: a
# line's few pixels; regular polygons and the star stand in a circle of the
# size, the cross's arms reach 0.71 of it), and where it is widest says
# which way it points.
SHAPES = [
    ("o", (1, 1), None),
    ("s", (1, 1), None),
    (".", (0.5, 0.5), None),
    ("^", (1, 1), lambda m: rows_width(m, 0.9) > 3 * rows_width(m, 0.1)),
    ("v", (1, 1), lambda m: rows_width(m, 0.1) > 3 * rows_width(m, 0.9)),
    ("<", (1, 1), lambda m: cols_height(m, 0.9) > 3 * cols_height(m, 0.1)),
    (">", (1, 1), lambda m: cols_height(m, 0.1) > 3 * cols_height(m, 0.9)),
    ("d", (1, 1), lambda m: not m[bbox(m)[1] + 2, bbox(m)[0] + 2]),
    ("p", (0.951, 0.905), lambda m: rows_width(m, 0.05) < rows_width(m, 0.6)),
    ("h", (0.866, 1), lambda m: rows_width(m, 0.05) < rows_width(m, 0.5)),
    ("*", (0.951, 0.905), lambda m: m.sum() < 0.5 * np.prod(np.subtract(bbox(m)[2:], bbox(m)[:2]))),
    ("+", (1, 1), lambda m: not m[bbox(m)[1] + 2, bbox(m)[0] + 2]),
    ("x", (0.707, 0.707), lambda m: m[bbox(m)[1] + 1, bbox(m)[0] + 1]),
    ("|", (None, 1), None),
    ("_", (1, None), None),
]


@pytest.mark.parametrize("marker, extent, check", SHAPES)
def test_each_shape_inks_its_place_filled_and_open(win, marker, extent, check):
    w, out = win
    ink, img = one_marker(w, out, marker=marker)
    x0, y0, x1, y1 = bbox(ink)
    for got, want in ((x1 - x0, extent[0]), (y1 - y0, extent[1])):
        if want is None:
            assert got <= 4, (marker, got)
        else:
            # Within 8%: a star's sharp tips fade into the antialiasing.
            assert abs(got - want * SIZE_PX) <= 0.08 * SIZE_PX, (marker, got, want * SIZE_PX)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    if check:
        assert check(ink), marker
    assert ink[cy, cx] or marker in "<>^v"  # filled, or a stroke through the middle
    if vocab.MARKERS[marker] in vocab.STROKED:
        return
    # Open: the same outline, its middle white.
    hollow, img = one_marker(w, out, marker=marker, filled=False)
    hx0, hy0, hx1, hy1 = bbox(hollow)
    assert abs(hx0 - x0) <= 2 and abs(hy1 - y1) <= 2
    assert tuple(img[(hy0 + hy1) // 2, (hx0 + hx1) // 2]) == WHITE
    assert hollow.sum() < 0.6 * ink.sum()


def test_edge_colour_rings_the_face_or_the_hollow(win):
    w, out = win
    _, img = one_marker(w, out, marker="s", edgecolor="blue")
    red, blue = mask_of(img, RED), mask_of(img, BLUE, tol=60)
    x0, y0, x1, y1 = bbox(blue)
    row = (y0 + y1) // 2
    assert red[row, (x0 + x1) // 2]  # the face inside, the edge on both sides of it
    reds, blues = np.nonzero(red[row])[0], np.nonzero(blue[row])[0]
    assert blues.min() < reds.min() and blues.max() > reds.max()
    _, img = one_marker(w, out, marker="o", filled=False, edgecolor="blue")
    assert not mask_of(img, RED, tol=60).any()
    x0, y0, x1, y1 = bbox(mask_of(img, BLUE, tol=60))
    assert tuple(img[(y0 + y1) // 2, (x0 + x1) // 2]) == WHITE


def blob_x(img, rgb, tol=1):
    """The left edge of the pixels of colour rgb, when there are enough of
    them to be a marker's face, else None."""
    m = mask_of(img, rgb, tol)
    return bbox(m)[0] if m.sum() > 100 else None


def test_per_point_colours_are_the_maps(win):
    w, out = win
    bands = [0, 40, 128, 200, 255]
    values = np.array([(k + 0.5) / 256 for k in bands])
    xs = np.linspace(0.1, 0.9, len(bands))
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter(xs, np.full(len(xs), 0.5), size=20, marker="s", color=values, vmin=0, vmax=1)
    img = snapshot(w, out)
    table = np.round(colors.cmap("viridis", 256) * 255)
    # Each band's colour, exactly, from left to right.
    lefts = [blob_x(img, table[k]) for k in bands]
    assert None not in lefts, lefts
    assert lefts == sorted(lefts)
    # Another map reversed, the range from the values, a NaN not drawn.
    w.erase()
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    vals = np.array([1, np.nan, 3])
    ax.scatter([0.2, 0.5, 0.8], [0.5] * 3, size=20, marker="s", color=vals, cmap="plasma_r")
    img = snapshot(w, out)
    plasma = np.round(colors.cmap("plasma", 256) * 255)
    first, last = blob_x(img, plasma[255]), blob_x(img, plasma[0])
    assert first is not None and last is not None and first < last
    coloured = (img.max(axis=2) - img.min(axis=2)) > 40
    third = img.shape[1] // 3
    assert not coloured[:, third : 2 * third].any()


def test_per_point_sizes_change_the_ink(win):
    w, out = win
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter([0.2, 0.5, 0.8], [0.5] * 3, size=[10, 20, 0], marker="s", color="red")
    ink = mask_of(snapshot(w, out), RED, tol=60)
    half = ink.shape[1] // 2
    small = ink[:, : int(0.35 * ink.shape[1])].sum()
    big = ink[:, int(0.35 * ink.shape[1]) : int(0.65 * ink.shape[1])].sum()
    assert 3 < big / small < 5  # twice the side, four times the ink
    assert not ink[:, int(0.65 * ink.shape[1]) :].any()  # size 0 draws nothing
    assert half  # the window is wide


def test_colour_bar_shows_the_values_map(win):
    w, out = win
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter(
        [0.5], [0.5], size=10, color=np.array([0.5]), cmap="viridis", vmin=0, vmax=1, colorbar=True
    )
    ax.colorbar_label("speed")
    img = snapshot(w, out)
    table = np.round(colors.cmap("viridis", 256) * 255)
    x0 = bbox(mask_of(img, table[128], tol=1))[0]  # the marker, the leftmost of its colour
    # The bar's top colour: a strip 10 points wide far right of the marker.
    bx0, by0, bx1, by1 = bbox(mask_of(img, table[255], tol=1))
    assert bx0 > x0 + 100 and abs((bx1 - bx0) - 10 * 96 / 72) <= 3  # inside its frame


def test_legend_sample_is_the_series_marker(win):
    w, out = win
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter([0.9], [0.1], size=12, marker="^", color="red", label="peaks")
    ax.legend("upper left")
    ink = mask_of(snapshot(w, out), RED, tol=60)
    sample = ink[: ink.shape[0] // 2, : ink.shape[1] // 2]
    assert sample.any()
    assert rows_width(sample, 0.9) > 2 * rows_width(sample, 0.1)  # a triangle pointing up


def render(path, kind, tmp_path):
    png = tmp_path / "render"
    if kind == "pdf":
        subprocess.run(["pdftoppm", "-png", "-r", "96", "-singlefile", path, str(png)], check=True)
        return read_png(str(png) + ".png").astype(int)
    subprocess.run(["rsvg-convert", "-o", str(png) + ".png", path], check=True)
    img = read_png(str(png) + ".png").astype(int)
    return img[..., :3]


@pytest.mark.parametrize("kind, tool", [("pdf", "pdftoppm"), ("svg", "rsvg-convert")])
def test_saved_files_read_back(win, tmp_path, kind, tool):
    if not shutil.which(tool):
        pytest.skip(tool + " is not installed")
    w, out = win
    ax = w.axes(xlim=(0, 1), ylim=(0, 1))
    ax.scatter([0.25], [0.5], size=30, marker="v", color="red")
    ax.scatter(
        [0.5, 0.75],
        [0.5] * 2,
        size=[20, 30],
        marker="s",
        color=np.array([0.0, 1.0]),
        cmap="viridis",
        vmin=0,
        vmax=1,
    )
    path = str(tmp_path / ("scatter." + kind))
    w.save(path)
    img = render(path, kind, tmp_path)
    red = mask_of(img, RED, tol=40)
    assert red.any()
    assert rows_width(red, 0.1) > 3 * rows_width(red, 0.9)  # pointing down
    table = np.round(colors.cmap("viridis", 256) * 255)
    lo, hi = mask_of(img, table[0], tol=4), mask_of(img, table[255], tol=4)
    assert lo.any() and hi.any()
    # The larger square is the yellow one, right of the dark one.
    assert hi.sum() > 1.5 * lo.sum() and bbox(hi)[0] > bbox(lo)[2]


@pytest.mark.parametrize(
    "kwargs, words",
    [
        (dict(marker="hexagram"), "triangle_up"),  # the known ones listed
        (dict(size=[1, 2]), "size"),
        (dict(size=-1), "size"),
        (dict(size=[4, -1, 4]), "size"),
        (dict(size=[4, np.nan, 4]), "size"),
        (dict(color=np.array([1.0, 2.0])), "color"),
        (dict(color=np.array([1.0, 2.0, 3.0]), cmap="viridiss"), "cmap"),
        (dict(color=np.array([1.0, 2.0, 3.0]), vmin=2, vmax=1), "vmin"),
        (dict(colorbar=True), "colorbar"),
        (dict(edgecolor="reddish"), "edgecolor"),
        (dict(color="reddish"), "color"),
        (dict(label=3), "label"),
    ],
)
def test_bad_input_is_named_and_nothing_drawn(win, kwargs, words):
    w, out = win
    ax = w.axes(xlim=(0, 4), ylim=(0, 4))
    ax.plot([1, 2, 3], [1, 2, 1], color="red")
    before = snapshot(w, out)
    with pytest.raises(ValueError) as e:
        ax.scatter([1, 2, 3], [1, 2, 3], **kwargs)
    assert words in str(e.value), str(e.value)
    assert np.array_equal(snapshot(w, out), before)


def test_the_library_and_the_package_name_markers_alike(win):
    lib = pv5._lib.load()
    for name, shape in vocab.MARKERS.items():
        if name != "dot":  # an older word of the package's for the circle
            assert lib.pv5c_marker(name.encode()) == shape, name
    assert lib.pv5c_marker(b"hexagram") == -1
    assert len(set(vocab.MARKERS.values())) == 15
