"""The pv5 package against a real pv5: the README example headless and on
Xvfb, array conversions, long polylines, images, errors and the cursor.

Window 1 of the example lies at left 0.05, top 0.05, right 0.55, bottom 0.42
of a 1280-pixel display: 640 x 473 pixels, plot (x, y) at picture pixel
(640 x, 473 - 640 y).
"""

import re
import subprocess
from pathlib import Path

import numpy as np
import pytest

import pv5
from conftest import flushes, wait_for
from pngread import read_png

W, H = 640, 473


def at(img, x, y):
    """The pixel of plot point (x, y)."""
    return img[int(round(H - 640 * y)), int(round(640 * x))].astype(int)


def reddest_near(img, x, y, r=3):
    """The reddest pixel (red minus green) within r pixels of plot (x, y)."""
    py, px = int(round(H - 640 * y)), int(round(640 * x))
    block = img[py - r : py + r + 1, px - r : px + r + 1].astype(int)
    return int((block[:, :, 0] - block[:, :, 1]).max())


def example(s):
    """The README's example, up to the cursor."""
    x = np.linspace(0.05, 0.95, 2000)
    y = 0.35 + 0.2 * np.sin(12 * x)
    px, py = [0.1, 0.3, 0.2], [0.05, 0.05, 0.2]
    z = np.add.outer(np.linspace(0, 1, 50), np.linspace(0, 2, 80))  # 50 rows of 80
    w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
    w.erase()
    w.colors([(0, 0, 0), (0.85, 0.1, 0.1)])
    w.plot(x, y, color=1, width=2, style=1)
    w.fill(px, py, color=0)
    w.image(z, extent=(0.6, 0.45, 0.95, 0.7), colors="viridis")
    w.flush()
    return w


def check_example(img):
    assert img.shape == (H, W, 3)
    for x in (0.1, 0.3, 0.5):  # the red curve
        assert reddest_near(img, x, 0.35 + 0.2 * np.sin(12 * x)) > 100, x
    assert (at(img, 0.2, 0.1) < 40).all()  # inside the black triangle
    assert (at(img, 0.4, 0.1) == 255).all()  # beside it: white
    lo, hi = at(img, 0.61, 0.46), at(img, 0.94, 0.69)  # image corners: viridis ends
    assert lo[2] > lo[0] + 20 and lo[1] < 60, lo  # dark purple
    assert hi[0] > 180 and hi[1] > 180 and hi[2] < 90, hi  # yellow


def test_example_headless(user):
    out = user.out
    with pv5.Server(headless=True, snapshot_dir=str(out), input=user.path) as s:
        user.connect()
        w = example(s)
        check_example(read_png(out / "window1.png"))
        user.answer("click 256 192\n")  # content pixel (192, 128)
        x, y, key = w.cursor(timeout=30)
        assert (x, y, key) == (pytest.approx(0.3), pytest.approx((H - 128) / 640), "A")


def test_example_on_xvfb(tmp_path, on_x):
    out = tmp_path / "out"
    with pv5.Server(snapshot_dir=str(out)) as s:
        example(s)
        check_example(read_png(out / "window1.png"))


def test_click_on_xvfb(tmp_path, on_x):
    """A real left click during cursor() answers there, within a pixel."""
    out = tmp_path / "out"
    with pv5.Server(snapshot_dir=str(out)) as s:
        w = s.window(1, left=0.2, top=0.1, right=0.6, bottom=0.4)  # 512 x 384 at (256, 128)
        w.flush()
        before = flushes(out)
        clicked = []

        def click():
            wait_for(lambda: flushes(out) >= before + 2, "the cross hair")
            clicked.append(
                subprocess.run(
                    ["xdotool", "mousemove", "--sync", "400", "300", "click", "1"]
                ).returncode
            )

        import threading

        t = threading.Thread(target=click, daemon=True)
        t.start()
        x, y, key = w.cursor(band=True, anchor=(0.1, 0.1), timeout=30)
        t.join()
        assert clicked == [0]
        assert key == "A"
        assert x == pytest.approx((400 - 256) / 512, abs=1 / 512)
        assert y == pytest.approx((512 - 300) / 512, abs=1 / 512)


def test_cursor_keys_buttons_and_text(user):
    out = user.out
    with pv5.Server(
        headless=True, snapshot_dir=str(out), input=user.path, display_size=(1000, 800)
    ) as s:
        user.connect()
        w = s.window(1, left=0.2, top=0.1, right=0.6, bottom=0.4)  # 400 x 300 at (200, 100)
        for lines, want in [
            ("click 300 250 middle\n", (0.25, 0.375, "D")),
            ("click 500 300 right\n", (0.75, 0.25, "X")),
            ("pointer 400 200\nkey q\n", (0.5, 0.5, "q")),
        ]:
            user.answer(lines)
            x, y, key = w.cursor(timeout=30)
            assert (x, y, key) == (pytest.approx(want[0]), pytest.approx(want[1]), want[2])
        user.answer("click 300 250\ntext hi there\nkey return\n")
        x, y, text = w.text(band=True, anchor=(0.5, 0.5), timeout=30)
        assert (x, y, text) == (pytest.approx(0.25), pytest.approx(0.375), "hi there")


def test_any_real_dtype_and_byte_order_draws_the_same(tmp_path):
    x = np.linspace(0.05, 0.95, 300)
    y = 0.3 + 0.1 * np.cos(9 * x)
    pictures = []
    variants = [
        (x.astype(np.float32), y.astype(np.float32)),
        (x.astype(">f8"), y.astype(">f8")),
        (x.astype("<f8")[::-1][::-1], y.astype("<f8")),
        (x.astype(">f4"), y.astype(np.longdouble)),
        (np.asfortranarray(np.stack([x, x]))[0], list(y.astype(np.float32))),
    ]
    for i, (vx, vy) in enumerate(variants):
        out = tmp_path / str(i)
        with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
            w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
            w.plot(vx, vy, width=2)
            w.flush()
        pictures.append(read_png(out / "window1.png"))
    for i, p in enumerate(pictures[1:]):
        assert np.array_equal(p, pictures[0]), (
            i + 1,
            np.argwhere((p != pictures[0]).any(axis=2))[:5],
        )
    assert (pictures[0] < 128).any()
    with pv5.Server(headless=True) as s:
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        w.plot(x.astype(np.float16), y.astype(np.int64))  # half floats and integers: accepted
        with pytest.raises(TypeError):
            w.plot(x + 1j, y)
        with pytest.raises(ValueError):
            w.plot(x, y[:-1])
        with pytest.raises(ValueError):
            w.fill(np.ones((2, 2)), np.ones((2, 2)))


# The same mistake through a Window and through an Axes: each pair raises
# the same exception type, and nothing is drawn.
SAME_MISTAKES = [
    ("complex numbers", lambda o: o.plot([1j, 2], [0, 1]), TypeError),
    ("strings as data", lambda o: o.plot(["a", "b"], [0, 1]), TypeError),
    ("complex fill", lambda o: o.fill([0, 1, 1j], [0, 0, 1]), TypeError),
    ("lengths differ", lambda o: o.plot([0, 1, 2], [0, 1]), ValueError),
    ("2-D arrays", lambda o: o.fill(np.ones((2, 2)), np.ones((2, 2))), ValueError),
    ("unknown colour name", lambda o: o.plot([0, 1], [0, 1], color="nocolour"), ValueError),
    ("triple out of 0..1", lambda o: o.plot([0, 1], [0, 1], color=(2, 0, 0)), ValueError),
    ("unknown style", lambda o: o.plot([0, 1], [0, 1], style="wavy"), ValueError),
]


@pytest.mark.parametrize("what,act,error", SAME_MISTAKES, ids=[m[0] for m in SAME_MISTAKES])
def test_a_mistake_raises_the_same_type_through_window_and_axes(tmp_path, what, act, error):
    with pv5.Server(headless=True, snapshot_dir=str(tmp_path)) as s:
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        ax = w.axes(xlim=(0, 1), ylim=(0, 1))
        w.flush()
        before = read_png(tmp_path / "window1.png")
        for target in (w, ax):
            with pytest.raises(error):
                act(target)
        w.flush()
        assert np.array_equal(read_png(tmp_path / "window1.png"), before)


def test_ten_million_points_unbroken(tmp_path):
    out = tmp_path / "out"
    n = 10_000_000
    t = np.linspace(0, 1, n)
    with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
        w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
        w.colors([(0, 0, 0), (0.85, 0.1, 0.1)])
        # Two device pixels wide: the stroker's line (see the C test).
        w.plot(0.05 + 0.9 * t, 0.35 + 0.25 * np.sin(2 * np.pi * 3 * t), color=1, width=4)
        w.flush()
    img = read_png(out / "window1.png")
    for px in range(33, 607):
        x = px / 640
        assert (
            reddest_near(img, x, 0.35 + 0.25 * np.sin(2 * np.pi * 3 * (x - 0.05) / 0.9), 2) > 100
        ), px


def test_pieces_of_a_split_line_meet(tmp_path):
    """A 56-byte buffer holds 5 points a record: every segment of a zigzag,
    those across the cuts included, is drawn."""
    out = tmp_path / "out"
    x = 0.05 + 0.04 * np.arange(23)
    y = np.where(np.arange(23) % 2, 0.3, 0.2)
    with pv5.Server(headless=True, snapshot_dir=str(out), size=56) as s:
        w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
        w.colors([(0, 0, 0), (0.85, 0.1, 0.1)])
        w.plot(x, y, color=1, width=3)
        w.flush()
    img = read_png(out / "window1.png")
    for i in range(22):
        assert reddest_near(img, (x[i] + x[i + 1]) / 2, 0.25, 2) > 100, i


def test_image_orientation_levels_and_colours(tmp_path):
    z = np.array([[0.0, 0.0], [1.0, 1.0]])  # row 0 low, row 1 high
    extent = (0.1, 0.1, 0.4, 0.4)
    cases = [
        (dict(), (0, 0, 0), (255, 255, 255)),  # grey over the data's range, row 0 at the bottom
        (dict(origin="upper"), (255, 255, 255), (0, 0, 0)),
        (dict(levels=[0, 1], colors=[(1, 0, 0), (0, 0, 1)]), (255, 0, 0), (0, 0, 255)),
        (dict(levels=[-1, 0, 2], colors="grey"), (128, 128, 128), (191, 191, 191)),
    ]
    for i, (kw, bottom, top) in enumerate(cases):
        out = tmp_path / str(i)
        with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
            w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
            w.image(z, extent=extent, **kw)
            w.flush()
        img = read_png(out / "window1.png")
        assert np.abs(at(img, 0.25, 0.1 + 1 / 640) - bottom).max() <= 1, (
            kw,
            at(img, 0.25, 0.1 + 1 / 640),
        )
        assert np.abs(at(img, 0.25, 0.4 - 1 / 640) - top).max() <= 2, (
            kw,
            at(img, 0.25, 0.4 - 1 / 640),
        )
    with pv5.Server(headless=True) as s:
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        for kw in [
            dict(levels=[0, 1], colors=[(0, 0, 0)]),
            dict(levels=[1, 0]),
            dict(colors="nosuch"),
            dict(origin="left"),
            dict(levels=300),
        ]:
            with pytest.raises(ValueError):
                w.image(z, extent=extent, **kw)


def test_errors_name_the_command_and_the_reason(tmp_path):
    with pv5.Server(headless=True, size=4096) as s:
        with pytest.raises(pv5.Pv5Error) as e:
            s.window(7, 0, 0, 0.5, 0.4)
        assert (e.value.command, e.value.reason, e.value.reply) == (
            "cr",
            "window 7 is outside 0..4",
            -1,
        )
        assert str(e.value) == '"cr": window 7 is outside 0..4'
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        big = np.linspace(0, 1, 1000)
        with pytest.raises(pv5.Pv5Error) as e:
            w.fill(big, big)
        assert e.value.command == "fi" and e.value.status == -4
        assert "record too large: use a larger --size or split it" in e.value.reason
        w.plot(big, big)  # lines are split instead
        w.close()
        with pytest.raises(pv5.Pv5Error) as e:
            w.close()
        assert (e.value.command, e.value.reason) == ("de", "no window 1")
        width, ratio = s.display_size()
        assert (width, ratio) == (1280, pytest.approx(0.8))
        total, dt, dtsys = s.times()
        assert total >= dt >= 0 and dtsys >= 0
    with pytest.raises(pv5.Pv5Error) as e:
        s.display_size()
    assert "closed" in e.value.reason


def test_drawing_goes_to_its_own_window(tmp_path):
    """Each Window draws into itself, whichever window was used last."""
    out = tmp_path / "out"
    with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
        a = s.window(1, 0.05, 0.05, 0.3, 0.3)
        b = s.window(2, 0.4, 0.05, 0.65, 0.3)
        a.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])
        assert a.ratio() == pytest.approx(1.0)
        b.flush()
        a.flush()
    pa, pb = read_png(out / "window1.png"), read_png(out / "window2.png")
    assert (pa[-10, 10] == 0).all()
    assert (pb == 255).all()


def test_lookup_order(tmp_path, monkeypatch):
    from pv5 import _lib

    monkeypatch.setenv("PV5_SERVER", "/nonexistent/pv5")
    assert _lib.server_candidates() == [Path("/nonexistent/pv5")]
    with pytest.raises(FileNotFoundError, match="PV5_SERVER"):
        _lib.find_server()
    monkeypatch.delenv("PV5_SERVER")
    monkeypatch.delenv("PV5_LIBRARY", raising=False)
    libs = _lib.library_candidates()
    servers = _lib.server_candidates()
    # Installed ones come before the checkout's build, which comes last.
    assert libs[-1].parts[-4:] == ("build", "src", "pv5client", "libpv5client.so")
    assert servers[-1].parts[-4:] == ("build", "src", "pv5", "pv5")
    assert any(str(p).startswith("/usr/local/") for p in libs[:-1])
    # The library of the pv5 on PATH comes before the system's folders.
    prefix = tmp_path / "prefix"
    (prefix / "bin").mkdir(parents=True)
    (prefix / "bin" / "pv5").write_text("#!/bin/sh\n")
    (prefix / "bin" / "pv5").chmod(0o755)
    monkeypatch.setenv("PATH", str(prefix / "bin"))
    libs = _lib.library_candidates()
    ours = libs.index(prefix / "lib" / "libpv5client.so")
    assert ours < libs.index(Path("/usr/local/lib/libpv5client.so")) < len(libs) - 1
    # As the C library looks: beside the library, then its prefix's bin.
    assert _lib.server_candidates(prefix / "lib" / "libpv5client.so")[:2] == [
        prefix / "lib" / "pv5",
        prefix / "bin" / "pv5",
    ]


def test_structures_mirror_the_header():
    """The ctypes structures list the C structures' fields in their order."""
    header = Path(__file__).resolve().parents[2] / "src" / "pv5client" / "pv5client.h"
    if not header.is_file():
        pytest.skip("not in a checkout")
    text = header.read_text()
    from pv5 import _lib

    for cname, cls in [
        ("pv5c_options", _lib.Options),
        ("pv5c_stopinfo", _lib.StopInfo),
        ("pv5c_line", _lib.Line),
        ("pv5c_poly", _lib.Poly),
    ]:
        body = re.search(r"typedef struct %s \{(.*?)\} %s;" % (cname, cname), text, re.S).group(1)
        body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
        names = []
        for decl in body.split(";"):
            decl = decl.strip()
            if decl:
                for part in decl.split(","):
                    names.append(re.findall(r"\w+", part)[-1])
        ours = [f[0] for f in cls._fields_ if not f[0].startswith("_")]
        assert ours == names, cname
