"""Windows as figures from Python: text drawn and measured, the window saved
as PNG, SVG and PDF, and the cursor's text() still answering without
arguments."""

import subprocess

import numpy as np
import pytest

import pv5
from pngread import read_png


def figure(s):
    w = s.window(1, left=0.0, top=0.05, right=0.5, bottom=0.4)  # 500 x 350 on 1000
    w.erase()
    w.colors([(0, 0, 0), (0.9, 0.1, 0.1)])
    x = np.linspace(0.05, 0.95, 200)
    w.plot(x, 0.3 + 0.2 * np.sin(8 * x), color=1, width=2)
    w.text(0.5, 0.62, "Pressure (kPa)", height=0.05, align=0.5)
    w.text(0.04, 0.1, "time", height=0.04, angle=90, color=1)
    return w


def test_text_size_scales_and_ink_fits(tmp_path):
    with pv5.Server(headless=True, snapshot_dir=str(tmp_path), display_size=(1000, 800)) as s:
        w = s.window(1, left=0.0, top=0.05, right=0.5, bottom=0.4)
        w.erase()
        wd, ht = w.text_size("Label 7", height=0.05)
        wd2, ht2 = w.text_size("Label 7", height=0.1)
        assert wd > 0.15 and ht > 0.05
        assert wd2 == pytest.approx(2 * wd, rel=1e-4) and ht2 == pytest.approx(2 * ht, rel=1e-4)
        w.text(0.1, 0.3, "Label 7", height=0.05)
        w.flush()
        img = read_png(tmp_path / "window1.png")
        ys, xs = np.nonzero(img.min(axis=2) < 200)
        # Plot (x, y) is pixel (500 x, 350 - 500 y); the ink lies within the
        # measure from the anchor on (the side bearings aside, it fills it).
        assert 49 <= xs.min() and xs.max() + 1 <= 50 + 500 * wd + 1
        assert xs.max() + 1 - xs.min() > 0.9 * 500 * wd
        assert 350 - 500 * (0.3 + ht) - 1 <= ys.min() and ys.max() < 350 - 500 * 0.3 + 500 * ht / 2


def test_save_png_svg_pdf(tmp_path):
    with pv5.Server(headless=True, display_size=(1000, 800)) as s:
        w = figure(s)
        w.save(tmp_path / "f.png")
        w.save(str(tmp_path / "f2.png"), scale=2)
        w.save(tmp_path / "f.svg")
        w.save(tmp_path / "f.pdf")
        assert read_png(tmp_path / "f.png").shape == (350, 500, 3)
        assert read_png(tmp_path / "f2.png").shape == (700, 1000, 3)
        assert (tmp_path / "f.svg").read_bytes().startswith(b"<?xml")
        out = subprocess.run(
            ["pdftotext", "-raw", str(tmp_path / "f.pdf"), "-"], capture_output=True, text=True
        )
        assert "Pressure (kPa)" in out.stdout and "time" in out.stdout
        with pytest.raises(pv5.Pv5Error) as e:
            w.save(tmp_path / "f.bmp")
        assert e.value.command == "sv" and e.value.reply == -1
        with pytest.raises(pv5.Pv5Error):
            w.save(tmp_path / "f.png", scale=5)
        with pytest.raises(pv5.Pv5Error):
            w.text(0.1, 0.1, "x", height=0)
        with pytest.raises(TypeError):
            w.text(0.1, 0.1)


def test_text_without_arguments_is_still_the_cursor(user):
    with pv5.Server(
        headless=True, snapshot_dir=str(user.out), input=user.path, display_size=(1000, 800)
    ) as s:
        user.connect()
        w = s.window(1, left=0.2, top=0.1, right=0.6, bottom=0.4)
        w.text(0.1, 0.1, "drawn", height=0.05)
        user.answer("pointer 300 250\ntext hi\nkey return\n")
        assert w.text(timeout=30) == (pytest.approx(0.25), pytest.approx(0.375), "hi")
