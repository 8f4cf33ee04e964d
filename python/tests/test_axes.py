"""Axes in data units from Python against a real pv5, headless: markers
where to_plot says, colours and styles by name, the cursor in data units,
bad arguments refused by name with nothing drawn, and the quick look.

The display is 1000 x 800 and window 1 is 1000 x 600 at (0, 0): plot
(x, y) is picture pixel (1000 x, 600 - 1000 y).
"""

import os
import signal

import numpy as np
import pytest

import pv5
from pv5 import colors
from pngread import read_png

W, H = 1000, 600


@pytest.fixture
def win(tmp_path):
    out = tmp_path / "out"
    with pv5.Server(headless=True, snapshot_dir=str(out), display_size=(W, 800)) as s:
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        w.erase()
        yield w, out


def snapshot(w, out):
    w.flush()
    return read_png(str(out / "window1.png")).astype(int)


def centre_of(img, rgb):
    """Mean pixel centre of the pixels of colour rgb (0..255), or None."""
    mask = np.all(np.abs(img - np.asarray(rgb)) <= 2, axis=2)
    ys, xs = np.nonzero(mask)
    if not len(xs):
        return None
    return xs.mean() + 0.5, ys.mean() + 0.5


@pytest.mark.parametrize(
    "kw, point",
    [
        (dict(xlim=(0, 10), ylim=(-1, 1)), (3.3, 0.25)),
        (dict(xlim=(1, 1e4), ylim=(1e-3, 1e3), xlog=True, ylog=True), (42.0, 0.07)),
        (dict(xlim=(10, -10), ylim=(5, 1)), (-2.5, 4.2)),
    ],
)
def test_marker_lands_where_to_plot_says(win, kw, point):
    w, out = win
    ax = w.axes(**kw)
    ax.scatter([point[0]], [point[1]], marker="s", size=14, color="red")
    px, py = ax.to_plot(*point)
    cx, cy = centre_of(snapshot(w, out), (255, 0, 0))
    assert cx == pytest.approx(px * W, abs=0.5)
    assert cy == pytest.approx(H - py * W, abs=0.5)
    assert ax.from_plot(px, py) == (pytest.approx(point[0]), pytest.approx(point[1]))


def test_colours_by_name_hex_triple_and_cycle(win):
    w, out = win
    ax = w.axes(xlim=(0, 5), ylim=(0, 1))
    cases = [
        ("red", (255, 0, 0)),
        ("#1f77b4", (0x1F, 0x77, 0xB4)),
        ((0.0, 0.5, 0.0), (0, 128, 0)),
        ("C1", (0xFF, 0x7F, 0x0E)),
        (None, (0x1F, 0x77, 0xB4)),
    ]  # None: the cycle starts at C0
    for i, (c, _) in enumerate(cases):
        ax.scatter([i + 0.5], [0.5], marker="s", size=30, color=c)
    img = snapshot(w, out)
    for i, (c, want) in enumerate(cases):
        px, py = ax.to_plot(i + 0.5, 0.5)
        assert tuple(img[int(H - py * W), int(px * W)]) == want, c


def test_curve_autoscales_and_stays_in_the_box(win):
    w, out = win
    ax = w.axes(xlabel="t", ylabel="v", title="t")
    t = np.linspace(0, 10, 2000)
    ax.plot(t, np.sin(t) * 1e6, color="red", width=1)
    lim = ax.limits()
    assert lim[0] <= 0 and lim[1] >= 10 and lim[1] - lim[0] < 12
    assert lim[2] <= -1e6 and lim[3] >= 1e6
    # A second curve far outside the limits inks nothing outside the box.
    ax.plot(t, np.cos(t) * 1e9, color="blue")
    img = snapshot(w, out)
    l, b, r, t_ = ax.box()
    blue = (img[:, :, 2] - img[:, :, 0] > 60) & (img[:, :, 1] < 200)
    ys, xs = np.nonzero(blue)
    assert len(xs) > 0
    assert xs.min() >= int(l * W) - 1 and xs.max() <= int(r * W) + 1
    assert ys.min() >= int(H - t_ * W) - 1 and ys.max() <= int(H - b * W) + 1


def test_image_with_colour_bar(win):
    w, out = win
    ax = w.axes()
    z = np.outer(np.ones(20), np.linspace(0, 1, 30))
    ax.image(z, extent=(0, 3, 0, 2), cmap="grey", vmin=0, vmax=1)
    img = snapshot(w, out)
    l, b, r, t = ax.box()
    row = int(H - (b + t) / 2 * W)
    left, right = img[row, int(l * W) + 3], img[row, int(r * W) - 3]
    assert left[0] < 30 and right[0] > 225  # dark to light across
    # The bar, right of the box, runs from black at the bottom to white at the top.
    assert np.any(np.all(img[:, int(r * W) + 5 :] != 255, axis=2))


def test_a_colour_table_loaded_by_hand_leaves_names_meaning_their_colour(win):
    """After w.colors() loads a table by hand (index 1 green), "red" is
    still red through an Axes made before it, one made after it, and the
    Window itself: the server's one palette starts afresh and every caller
    asks it, so red is entered and sent again."""
    w, out = win
    before = w.axes(xlim=(0, 4), ylim=(0, 1))
    before.scatter([0.5], [0.5], marker="s", size=30, color="red")
    w.colors([(0, 0, 0), (0, 0.8, 0)])
    before.scatter([1.5], [0.5], marker="s", size=30, color="red")
    after = w.axes(xlim=(0, 4), ylim=(0, 1))  # the same frame: nothing differs in the layout
    after.scatter([2.5], [0.5], marker="s", size=30, color="red")
    px, py = before.to_plot(3.5, 0.5)
    w.fill(
        [px - 0.01, px + 0.01, px + 0.01, px - 0.01],
        [py - 0.01, py - 0.01, py + 0.01, py + 0.01],
        color="red",
    )
    img = snapshot(w, out)
    for x in (0.5, 1.5, 2.5, 3.5):
        px, py = before.to_plot(x, 0.5)
        assert tuple(img[int(H - py * W), int(px * W)]) == (255, 0, 0), x


@pytest.mark.parametrize(
    "call, names",
    [
        (lambda w, a: w.axes(xlim=(np.nan, 1)), "xlim"),
        (lambda w, a: w.axes(ylim=(2, 2)), "ylim"),
        (lambda w, a: w.axes(ylim=(0, 1), ylog=True), "ylim"),
        (lambda w, a: w.axes(box=(0.5, 0, 0.4, 1)), "box"),
        (lambda w, a: w.axes(ylog=True).plot([1, 2, 3], [-1, 0, -2]), "y"),
        (lambda w, a: a.plot([1, 2], [-1, 0]), "y"),
        (lambda w, a: a.scatter([-1, -2], [2, 3]), "x"),
        (lambda w, a: w.axes().plot([], []), "x, y"),
        (lambda w, a: w.axes().plot([1, 2, 3], [1, 2]), "x, y"),
        (lambda w, a: w.axes().plot([1, 2], [1, 2], color="reed"), "color"),
        (lambda w, a: w.axes().plot([1, 2], [1, 2], color="#12345"), "color"),
        (lambda w, a: w.axes().plot([1, 2], [1, 2], color=(2, 0, 0)), "color"),
        (lambda w, a: w.axes().plot([1, 2], [1, 2], style="wavy"), "style"),
        (lambda w, a: w.axes().scatter([1, 2], [1, 2], marker="star"), "marker"),
        (lambda w, a: w.axes().image(np.ones((4, 4)), cmap="jet"), "cmap"),
        (lambda w, a: w.axes().image(np.ones((1, 4))), "z"),
        (lambda w, a: w.axes().image(np.ones((4, 4)), vmin=2, vmax=1), "vmin, vmax"),
        (lambda w, a: w.axes().text(0, 0, "x", ha="middle"), "ha"),
        # The frame left no room for labels it was not given: refused, not drawn off the window.
        (lambda w, a: a.labels(xlabel="late"), "xlabel"),
        (lambda w, a: a.labels(ylabel="late"), "ylabel"),
        (lambda w, a: a.labels(title="late"), "title"),
    ],
)
def test_bad_input_named_and_nothing_drawn(win, call, names):
    w, out = win
    framed = w.axes(xlim=(1, 10), ylim=(1, 10), xlog=True, ylog=True)
    framed.frame()
    before = snapshot(w, out)
    with pytest.raises(ValueError) as e:
        call(w, framed)
    assert str(e.value).startswith(names + ":"), str(e.value)
    assert np.array_equal(snapshot(w, out), before)


def test_labels_given_after_the_frame_draw_as_those_given_before(tmp_path):
    """Labels that read alike (x label and title both "v") given after the
    frame are each drawn once, where they go when given before it."""
    pictures = []
    for late in (False, True):
        out = tmp_path / ("late" if late else "early")
        with pv5.Server(headless=True, snapshot_dir=str(out), display_size=(W, 800)) as s:
            w = s.window(1, left=0, top=0, right=1, bottom=0.6)
            w.erase()
            names = dict(xlabel="v", title="v")
            ax = w.axes(
                xlim=(0, 1), ylim=(0, 1), box=(0.2, 0.2, 0.8, 0.8), **({} if late else names)
            )
            ax.frame()
            if late:
                ax.labels(**names)
            pictures.append(snapshot(w, out))
    assert (pictures[0] != 255).any()
    assert np.array_equal(pictures[0], pictures[1])


def test_style_and_colour_names_resolve():
    assert colors.style("dashed") == 4 and colors.style("solid") == 1 and colors.style(3) == 3
    assert colors.rgb("#f00") == (1.0, 0.0, 0.0)
    assert colors.rgb("C0") == colors.rgb("#1f77b4")
    with pytest.raises(ValueError):
        colors.rgb("C10")


def test_cursor_answers_in_data_units(user):
    with pv5.Server(
        headless=True, snapshot_dir=str(user.out), input=user.path, display_size=(W, 800)
    ) as s:
        user.connect()
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        for kw, point in [
            (dict(xlim=(0, 10), ylim=(0, 1)), (3.0, 0.5)),
            (dict(xlim=(1, 1e6), ylim=(1, 100), xlog=True, ylog=True), (300.0, 7.0)),
        ]:
            w.erase()
            ax = w.axes(**kw)
            px, py = ax.to_plot(*point)
            user.answer("click %d %d\n" % (round(px * W), round(H - py * W)))
            x, y, key = ax.cursor(timeout=30)
            assert key == "A"
            ex, ey = ax.from_plot(px + 1 / W, py + 1 / W)
            assert x == pytest.approx(point[0], abs=abs(ex - point[0]))
            assert y == pytest.approx(point[1], abs=abs(ey - point[1]))


def test_quick_look(tmp_path, monkeypatch):
    monkeypatch.delenv("DISPLAY", raising=False)
    monkeypatch.setenv("PV5_SNAPSHOT_DIR", str(tmp_path))
    ax = pv5.plot(np.cumsum(np.ones(100)), title="quick")
    lim = ax.limits()
    assert lim[0] <= 0 and lim[1] >= 99
    img = read_png(str(tmp_path / "window1.png"))
    assert np.any(img != 255)
    ax2 = pv5.plot([1, 2, 3], [3, 1, 2], marker="o")
    assert (tmp_path / "window2.png").exists()
    pid = ax2.server.pid
    pv5.show()  # let go of the server: headless, it would stop when this process ends
    os.kill(pid, signal.SIGTERM)


def test_quick_look_stays_up_after_the_script_on_x(on_x, tmp_path):
    """A script that ends without show(): its window stays on the display,
    and its server with it, until the user closes it (here: SIGTERM)."""
    import subprocess
    import sys
    import time

    code = (
        "import pv5; ax = pv5.plot([1, 4, 2, 3], title='stays'); print(ax.server.pid, flush=True)"
    )
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(pv5.__file__)))
    # Into files: the server inherits them and holds them open after the script.
    out, err = tmp_path / "out", tmp_path / "err"
    with open(out, "w") as o, open(err, "w") as e:
        r = subprocess.run([sys.executable, "-c", code], env=env, stdout=o, stderr=e, timeout=60)
    assert r.returncode == 0, err.read_text()
    pid = int(out.read_text().split()[0])
    time.sleep(0.5)
    try:
        os.kill(pid, 0)  # still there after its client ended
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
