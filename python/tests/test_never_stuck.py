"""What a user is told and what cannot trap them: scripted answers that come
in file order, a reason in every error, Ctrl-C that interrupts, windows that
stay with persist=True, and a lost display.

Window 1 lies at left 0.05, top 0.05, right 0.55, bottom 0.42 of a
1280-pixel display: content (64, 64) to (704, 537), 640 x 473 pixels.
"""

import os
import signal
import subprocess
import sys
import textwrap
import time
import warnings
from pathlib import Path

import numpy as np
import pytest

import pv5
from conftest import wait_for
from pngread import read_png

EDGES = dict(left=0.05, top=0.05, right=0.55, bottom=0.42)
H = 473


def names_exist(name):
    n = name.lstrip("/")
    return Path("/dev/shm/sem." + n).exists() or Path("/dev/shm/" + n).exists()


# ------------------------------------------------------------ scripted input

SCRIPT = """pointer 256 192
key a
pointer 384 256
text hi
key return
click 128 320 right
"""


def test_regular_input_file_answers_three_cursors_in_order(tmp_path):
    """The same answers in 20 runs, with plots between the cursors: the
    pointer line after the first key waits with it."""
    script = tmp_path / "input.txt"
    script.write_text(SCRIPT)
    x = np.linspace(0, 1, 5000)
    want = [
        (pytest.approx(0.3), pytest.approx((H - 128) / 640), "a"),
        (pytest.approx(0.5), pytest.approx((H - 192) / 640), "hi"),
        (pytest.approx(0.1), pytest.approx((H - 256) / 640), "X"),
    ]
    for run in range(20):
        with pv5.Server(headless=True, input=str(script)) as s:
            w = s.window(1, **EDGES)
            w.plot(x, 0.3 + 0.1 * np.sin(9 * x))
            got = [w.cursor(timeout=30)]
            w.plot(x, 0.2 + 0.1 * np.cos(9 * x))
            got.append(w.text(timeout=30))
            w.plot(x, x * 0.5, style="dashed")
            got.append(w.cursor(timeout=30))
            assert got == want, run
            with pytest.raises(pv5.Pv5Error) as e:  # the file is used up
                w.cursor(timeout=30)
            assert e.value.reply == -1


# ------------------------------------------------------------ reasons

def test_every_mistake_says_why(tmp_path):
    """Each mistake, its exception and the exact reason it carries."""
    big = np.linspace(0.1, 0.2, 100_000)
    cases = [
        ("window in pixels", lambda s, w: s.window(2, 0, 0, 640, 480), pv5.Pv5Error,
         'Record "cr" for window 2 asks for 32767 x 32767 pixels: each side must be 1 to 16384'),
        ("empty window", lambda s, w: s.window(3, 0.1, 0.1, 0.1, 0.3), pv5.Pv5Error,
         'Record "cr" for window 3 asks for 0 x 256 pixels: each side must be 1 to 16384'),
        ("window number", lambda s, w: s.window(7, **EDGES), pv5.Pv5Error, "window 7 is outside 0..4"),
        ("huge polygon", lambda s, w: w.fill(big, big[::-1]), pv5.Pv5Error,
         "polygon 0 has 100000 vertices: a polygon has at most 32767"),
        ("style name", lambda s, w: w.plot([0, 1], [0, 1], style="dash"), ValueError,
         "style 'dash': use \"solid\", \"dashed\", \"dotted\", \"dashdot\" or a number 1 to 6"),
        ("style number", lambda s, w: w.plot([0, 1], [0, 1], style=7), ValueError,
         "style 7: use \"solid\", \"dashed\", \"dotted\", \"dashdot\" or a number 1 to 6"),
        ("fractional width", lambda s, w: w.plot([0, 1], [0, 1], width=2.5), ValueError,
         "width 2.5: line widths are whole user units (0 is the thinnest line)"),
        ("negative width", lambda s, w: w.colors([(0, 0, 0)], width=-1), ValueError,
         "width -1: line widths are 0 to 32767 user units"),
    ]
    with pv5.Server(headless=True) as s:
        w = s.window(1, **EDGES)
        for label, act, exc, reason in cases:
            with pytest.raises(exc) as e:
                act(s, w)
            got = e.value.reason if exc is pv5.Pv5Error else str(e.value)
            assert got == reason, label
        # Names and whole numbers of any kind are taken.
        for style in ("solid", "dashed", "dotted", "dashdot", 1, 6, np.int16(3)):
            w.plot([0.1, 0.9], [0.1, 0.2], style=style, width=2.0)
        assert pv5.STYLES == {"solid": 1, "dashed": 4, "dotted": 6, "dashdot": 3}


def test_a_closed_window_fails_the_same_in_every_order(tmp_path):
    """After the user closes window 2, drawing in it fails with "no window
    2" whether it was the current window or not, and it is not made again."""
    fifo = tmp_path / "input"
    os.mkfifo(fifo)
    out = tmp_path / "out"
    with pv5.Server(headless=True, input=str(fifo), snapshot_dir=str(out)) as s:
        fd = os.open(fifo, os.O_WRONLY)
        try:
            a = s.window(1, 0.05, 0.05, 0.3, 0.3)
            b = s.window(2, 0.4, 0.05, 0.65, 0.3)
            os.write(fd, b"close 2\n")
            wait_for(lambda: "dispose 2" in (out / "events.log").read_text(), "the close")
            # Window 2 was current when it closed, then window 1 is.
            for before in (None, a):
                if before:
                    before.plot([0, 1], [0, 1])
                with pytest.raises(pv5.Pv5Error) as e:
                    b.plot([0, 1], [0, 1])
                assert (e.value.reason, e.value.reply) == ("no window 2", -1)
            assert "bounds 2" not in (out / "events.log").read_text().split("dispose 2")[1]
        finally:
            os.close(fd)


def test_nan_samples_are_drawn_in_the_lowest_colour_with_a_warning(tmp_path):
    out = tmp_path / "out"
    z = np.ones((16, 16), dtype=np.float32)
    z[8:, :8] = np.nan  # the top-left quarter: row 0 is the bottom
    with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
        w = s.window(1, **EDGES)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            w.image(z, extent=(0.1, 0.1, 0.5, 0.5), levels=[0, 1], colors=[(1, 0, 0), (0, 0, 1)])
        assert [str(c.message) for c in caught] == ["image: 64 NaN samples drawn in the colour of the lowest level"]
        assert caught[0].category is RuntimeWarning
        w.flush()
    img = read_png(out / "window1.png")
    # Red as level 0 in the middle of the NaN quarter, blue elsewhere.
    assert tuple(img[int(H - 0.4 * 640), int(0.2 * 640)]) == (255, 0, 0)
    assert tuple(img[int(H - 0.2 * 640), int(0.4 * 640)]) == (0, 0, 255)


def test_drawn_windows_are_flushed_at_close_and_before_a_cursor(tmp_path):
    out = tmp_path / "out"
    script = tmp_path / "input.txt"
    script.write_text("key q\n")
    with pv5.Server(headless=True, snapshot_dir=str(out), input=str(script)) as s:
        a = s.window(1, 0.05, 0.05, 0.3, 0.3)
        b = s.window(2, 0.4, 0.05, 0.65, 0.3)
        a.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])
        assert not (out / "window1.png").exists()
        b.cursor(timeout=30)  # window 1 was shown before the cursor waited
        assert (read_png(out / "window1.png")[-10, 10] == 0).all()
        b.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])
    assert (read_png(out / "window2.png")[-10, 10] == 0).all()  # flushed at close
