"""Axes that pv5 keeps, from Python against a real pv5, headless: limits
from every series (and fixed ones kept), set_data in place, colours by
name, subplots, the cursor and the view in data units after the user's
zoom, saves at a page size and at a dpi, bad arguments refused with
nothing drawn, the quick look, and a persistent server's window zoomed
and saved after the script has let go of it.

The display is 1000 x 800 and window 1 is 1000 x 600 at (0, 0), so a
picture pixel is a display pixel.
"""

import glob
import os
import re
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import pv5
from axes_window import H, W, mask_of, snapshot
from conftest import flushes, wait_for
from pngread import read_png
from pv5 import colors


def bbox(mask):
    ys, xs = np.nonzero(mask)
    assert len(xs), "colour not found"
    return xs.min(), ys.min(), xs.max(), ys.max()


def red_frame(w, out, ax):
    """The frame of axes with fixed limits in picture pixels (left, top,
    right, bottom), found by filling all of it red."""
    x0, x1, y0, y1 = ax.limits()
    s = ax.fill([x0, x1, x1, x0], [y0, y0, y1, y1], color="red")
    box = bbox(mask_of(snapshot(w, out), (255, 0, 0)))
    s.set_data([], [])
    return box


def test_limits_cover_every_series_and_fixed_ones_stay(win):
    w, out = win
    ax = w.axes(xlabel="t", ylabel="v", title="two curves")
    t = np.linspace(0, 2, 50)
    ax.plot(t, 0.95 * np.sin(t), color="red")
    first = ax.limits()
    ax.plot(t, 0.966 * np.ones_like(t) + 0.5, color="blue")  # reaches higher
    lim = ax.limits()
    assert lim[3] >= 1.466 > first[3]
    assert lim[0] <= 0 and lim[1] >= 2
    ax.set_limits(xlim=(0, 1), ylim=(2, -2))
    ax.plot([0, 50], [-90, 90], color="green")
    assert ax.limits() == (0, 1, 2, -2)
    # Automatic again: the limits follow the data set_data puts in.
    ax.set_limits()
    line = ax.plot([0, 1], [0, 1])
    line.set_data([0, 1000], [0, 1])
    assert ax.limits()[1] >= 1000


def test_set_data_replaces_in_place_and_flushes(win):
    w, out = win
    ax = w.axes(xlim=(0, 10), ylim=(0, 10))
    line = ax.plot([1, 9], [5, 5], color="red", width=3)
    first = mask_of(snapshot(w, out), (255, 0, 0))
    # Another window current: the flush that goes with the data is the
    # axes' window's, and the other stays current.
    w2 = w.server.window(2, left=0, top=0.65, right=0.2, bottom=0.8)
    frames = flushes(out)
    x = np.array([1.0, 9.0])
    x.flags.writeable = False  # read-only arrays go to the library as well
    line.set_data(x, [2, 2])  # one record, and a flush: the snapshot is new
    assert flushes(out) == frames + 1
    second = mask_of(read_png(str(out / "window1.png")).astype(int), (255, 0, 0))
    assert second.any() and not (first & second).any()
    assert bbox(second)[1] > bbox(first)[3]  # lower on the picture
    line.set_data([1, 9], [8, 8], flush=False)  # drawn, not shown yet
    assert flushes(out) == frames + 1
    w2.flush()
    assert flushes(out, 2) == 1 and flushes(out) == frames + 1


def test_colours_by_name_hex_triple_index_and_cycle(win):
    w, out = win
    ax = w.axes(xlim=(0, 6), ylim=(0, 1))
    w.colors([(0, 0, 0), (0.0, 0.8, 0.0)])  # index 1 green, loaded by hand
    cases = [
        ("red", (255, 0, 0)),
        ("#1f77b4", (0x1F, 0x77, 0xB4)),
        ((0.5, 0.0, 0.5), (128, 0, 128)),
        ("C1", (0xFF, 0x7F, 0x0E)),
        (1, (0, 204, 0)),
        (None, (0x1F, 0x77, 0xB4)),  # the cycle starts at C0
    ]
    for i, (c, _) in enumerate(cases):
        ax.scatter([i + 0.5], [0.5], marker="s", size=20, color=c)
    img = snapshot(w, out)
    for i, (c, want) in enumerate(cases):
        x0, _, x1, _ = bbox(mask_of(img, want))
        assert x1 - x0 >= 10, c
    # Window.plot by name after the table was loaded: red is still red.
    w.plot([0.1, 0.2], [0.05, 0.05], color="red", width=3)
    assert mask_of(snapshot(w, out), (255, 0, 0)).sum() > mask_of(img, (255, 0, 0)).sum()


def test_subplots_are_numbered_cells_that_never_overlap(win):
    w, out = win
    grid = w.subplots(2, 3, title="panel", xlabel="x")
    assert [[a.number for a in row] for row in grid] == [[0, 1, 2], [3, 4, 5]]
    colours = ["red", "blue", "green", "orange", "purple", "cyan"]
    rgbs = [tuple(round(v * 255) for v in colors.rgb(c)) for c in colours]
    for a, c in zip([a for row in grid for a in row], colours):
        a.fill([0, 1, 1, 0], [0, 0, 1, 1], color=c)
    img = snapshot(w, out)
    boxes = [bbox(mask_of(img, rgb)) for rgb in rgbs]
    for i, a in enumerate(boxes):
        assert 0 <= a[0] and a[2] < W and 0 <= a[1] and a[3] < H
        for b in boxes[:i]:
            assert a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1]
    assert boxes[1][0] > boxes[0][2] and boxes[3][1] > boxes[0][3]  # columns, then rows


def page_points(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True)
    m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info.stdout)
    return float(m.group(1)), float(m.group(2))


@pytest.mark.parametrize("dpi", [96, 144])
def test_saved_page_in_points_at_the_dpi_and_in_inches(tmp_path, dpi):
    with pv5.Server(headless=True, display_size=(W, 800), dpi=dpi) as s:
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        ax = w.axes(title="a page")
        ax.plot([0, 1], [0, 1])
        w.save(tmp_path / "win.pdf")
        w.save(tmp_path / "page.pdf", size=(4, 3))
        w.save(tmp_path / "page.png", size=(2, 1.5))
    assert page_points(tmp_path / "win.pdf") == pytest.approx((W * 72 / dpi, H * 72 / dpi), abs=1)
    assert page_points(tmp_path / "page.pdf") == pytest.approx((288, 216), abs=1)
    assert read_png(str(tmp_path / "page.png")).shape[:2] == (round(1.5 * dpi), 2 * dpi)


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda w, a: w.axes(xlim=(np.inf, 1)), "lim"),
        (lambda w, a: w.axes(ylim=(2, 2)), "lim"),
        (lambda w, a: w.axes(ylim=(0, 1), ylog=True), "lim"),
        (lambda w, a: w.axes(box=(0.5, 0, 0.4, 1)), "box"),
        (lambda w, a: a.set_limits(ylog=True), "log"),
        (lambda w, a: a.plot([1, 2], [1, 2], width=-1), "width"),
        (lambda w, a: a.plot([1, 2, 3], [1, 2]), "x, y"),
        (lambda w, a: a.plot([1, 2], [1, 2], color="reed"), "color"),
        (lambda w, a: a.plot([1, 2], [1, 2], color=(2, 0, 0)), "color"),
        (lambda w, a: a.plot([1, 2], [1, 2], color=7), "color"),
        (lambda w, a: a.plot([1, 2], [1, 2], style="wavy"), "style"),
        (lambda w, a: a.scatter([1, 2], [1, 2], marker="hexagram"), "marker"),
        (lambda w, a: a.text(0, 0, "x", ha="middle"), "ha"),
        (lambda w, a: a.text(0, 0, "x", size=0), "size"),
        (lambda w, a: w.subplots(0, 2), "rows"),
        (lambda w, a: w.subplots(17, 1), "rows"),
        (lambda w, a: w.save("/nonexistent/x.pdf", size=(0, 3)), "size"),
    ],
)
def test_bad_input_named_and_nothing_drawn(win, call, words):
    w, out = win
    ax = w.axes()
    ax.plot([1, 2, 3], [-1, 0, -4], color="red")
    before = snapshot(w, out)
    with pytest.raises((ValueError, pv5.Pv5Error)) as e:
        call(w, ax)
    assert words in str(e.value), str(e.value)
    assert np.array_equal(snapshot(w, out), before)


def test_style_and_colour_names_resolve():
    assert colors.style("dashed") == 4 and colors.style("solid") == 1 and colors.style(3) == 3
    assert colors.rgb("#f00") == (1.0, 0.0, 0.0)
    assert colors.rgb("C0") == colors.rgb("#1f77b4")
    with pytest.raises(ValueError):
        colors.rgb("C10")


def test_image_in_axes(win):
    w, out = win
    ax = w.axes()
    z = np.outer(np.ones(20), np.linspace(0, 1, 30))
    ax.image(z, extent=(0, 3, 0, 2), cmap="grey", vmin=0, vmax=1, colorbar=False)
    x0, x1, y0, y1 = ax.limits()  # the cells' edges, a margin, nice ends
    assert -0.5 < x0 <= -0.05 and 3.05 <= x1 < 3.5 and y0 <= -0.05 and y1 >= 2.05
    img = snapshot(w, out)
    dark, light = mask_of(img, (0, 0, 0), 20), mask_of(img, (255, 255, 255), 20)
    # Dark on the left of the image, light on its right.
    row = (bbox(~light)[1] + bbox(~light)[3]) // 2
    xs_dark = np.nonzero(dark[row])[0]
    assert len(xs_dark) and xs_dark.mean() < W / 2


def zoom_in(user, box, frac):
    """Drags the left button over the part frac = (x0, x1, y0, y1) of the
    frame box (left, top, right, bottom, pixels; y counted up the frame)."""
    l, t, r, b = box
    x0, x1 = l + frac[0] * (r - l), l + frac[1] * (r - l)
    y0, y1 = b - frac[2] * (b - t), b - frac[3] * (b - t)
    os.write(user.fd, ("drag %d %d %d %d\n" % (x0, y0, x1, y1)).encode())


def test_cursor_and_view_follow_the_users_zoom(user):
    with pv5.Server(
        headless=True, snapshot_dir=str(user.out), input=user.path, display_size=(W, 800)
    ) as s:
        user.connect()
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        ax = w.axes(xlim=(0, 100), ylim=(0, 100), title="zoom")
        box = red_frame(w, user.out, ax)
        ax.scatter([70], [30], marker="s", size=10, color="blue")
        zoom_in(user, box, (0.5, 1.0, 0.0, 0.5))
        wait_for(lambda: ax.limits()[0] > 40, "the zoom")
        # Two pixels' worth of data units each way, before the zoom.
        px, py = 200 / (box[2] - box[0]), 200 / (box[3] - box[1])
        lim = ax.limits()
        assert lim[:2] == pytest.approx((50, 100), abs=px)
        assert lim[2:] == pytest.approx((0, 50), abs=py)
        # The marker's pixel now, clicked: the cursor answers its data point.
        w.flush()
        mid = bbox(mask_of(read_png(str(user.out / "window1.png")).astype(int), (0, 0, 255)))
        cx, cy = (mid[0] + mid[2]) / 2, (mid[1] + mid[3]) / 2
        user.answer("click %d %d\n" % (round(cx), round(cy)))
        x, y, key = ax.cursor(timeout=30)
        assert key == "A"
        assert x == pytest.approx(70, abs=px) and y == pytest.approx(30, abs=py)
        os.write(user.fd, b"key home\n")
        wait_for(lambda: ax.limits() == (0, 100, 0, 100), "home")


PERSISTENT_CLIENT = """
import shutil, sys
import numpy as np, pv5
fifo, out, saves = sys.argv[1:4]
s = pv5.Server(headless=True, snapshot_dir=out, input=fifo, display_size=(1000, 800),
               persist=True, save_dir=saves)
w = s.window(1, left=0, top=0, right=1, bottom=0.6)
ax = w.axes(xlim=(0, 1000), ylim=(0, 1000))
frame = ax.fill([0, 1000, 1000, 0], [0, 0, 1000, 1000], color="red")
w.flush()
shutil.copyfile(out + "/window1.png", out + "/frame.png")
frame.set_data([], [])
ax.plot(np.linspace(0, 1000, 101), np.linspace(0, 1000, 101))
print(s.pid, flush=True)
"""


def test_zoom_after_the_client_has_ended(user, tmp_path):
    """A persistent server's window, zoomed by the user after its client
    (a script that let go of it and ended) and saved by Ctrl+S: the PDF's
    tick labels lie in the zoomed range; Home and another save show the
    client's range again; closing the window ends the server."""
    saves = tmp_path / "saves"
    saves.mkdir()
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(pv5.__file__)))
    # Into files: the server inherits them and holds them open after the script.
    out, err = tmp_path / "client.out", tmp_path / "client.err"
    with open(out, "w") as o, open(err, "w") as e:
        r = subprocess.run(
            [sys.executable, "-c", PERSISTENT_CLIENT, user.path, str(user.out), str(saves)],
            env=env,
            stdout=o,
            stderr=e,
            timeout=60,
        )
    assert r.returncode == 0, err.read_text()
    pid = int(out.read_text().split()[0])
    try:
        user.connect()
        assert os.kill(pid, 0) is None  # there after its client ended
        box = bbox(mask_of(read_png(str(user.out / "frame.png")).astype(int), (255, 0, 0)))

        def saved(n):
            wait_for(lambda: len(glob.glob(str(saves / "*.pdf"))) >= n, "the save")
            pdf = sorted(glob.glob(str(saves / "*.pdf")), key=os.path.getmtime)[-1]
            text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
            return [float(v.replace("\u2212", "-")) for v in text.split()]

        zoom_in(user, box, (0.25, 0.5, 0.25, 0.5))
        os.write(user.fd, b"key ctrl+s\n")
        ticks = saved(1)
        assert len(ticks) >= 4 and all(240 <= v <= 510 for v in ticks), ticks
        time.sleep(1.1)  # the next save's name has another second
        os.write(user.fd, b"key home\nkey ctrl+s\n")
        ticks = saved(2)
        assert min(ticks) <= 200 and max(ticks) >= 800, ticks
        os.write(user.fd, b"close 1\n")
        wait_for(lambda: _ended(pid), "the server's end")
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def _ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[1].split()[0] == "Z"
    except OSError:
        return True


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
