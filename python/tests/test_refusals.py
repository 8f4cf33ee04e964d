"""A refused command reads the same in every client: Python's Pv5Error (the
C library's pv5c_reason underneath), pv5ctl's reply line and the server's
own line on standard error carry the server's words, for the mistakes a
new user makes: saving where nothing can be written, a cursor nobody can
answer, drawing into a window the user has closed, window edges swapped or
given in pixels.

pv5ctl is run from this build when the test run names it (PV5CTL);
otherwise only the Python side is checked.
"""

import os
import subprocess
import threading

import numpy as np
import pytest
from conftest import wait_for

import pv5

PV5CTL = os.environ.get("PV5CTL")
EDGES = "0.05 0.05 0.55 0.42"  # top left right bottom, as "cr" takes them


def closed_log(out, k=1):
    return "dispose %d" % k in (out / "events.log").read_text()


def shown_log(out, k=1):
    try:
        return "title %d " % k in (out / "events.log").read_text()
    except FileNotFoundError:
        return False


def run_ctl(folder, script, close_after_show=False, input_text=None):
    """pv5ctl on script, headless, in a new folder, with a scripted user:
    either an input file holding input_text, or a FIFO that closes window 1
    once it is shown.  Answers (stdout lines, stderr)."""
    folder.mkdir()
    out = folder / "out"
    args = [PV5CTL, "--headless", "--snapshot-dir", str(out)]
    fifo = None
    if close_after_show:
        fifo = folder / "input"
        os.mkfifo(fifo)
        args += ["--input", str(fifo)]
    elif input_text is not None:
        (folder / "input").write_text(input_text)
        args += ["--input", str(folder / "input")]
    p = subprocess.Popen(
        args + ["-"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        cwd=folder,
    )
    closer = None
    if fifo:

        def close_window():
            fd = os.open(fifo, os.O_WRONLY)
            try:
                wait_for(lambda: shown_log(out), "window 1")
                os.write(fd, b"close 1\n")
                wait_for(lambda: closed_log(out), "the close")
            finally:
                os.close(fd)

        closer = threading.Thread(target=close_window)
        closer.start()
    got, err = p.communicate(script, timeout=60)
    if closer:
        closer.join()
    return got.splitlines(), err


# Each case: what Python does (after a window 1 at EDGES unless it makes
# its own), the pv5ctl lines that do the same, and the server's words.
CASES = [
    (
        "save into a missing folder",
        lambda s, w: w.save("/nonexistent/x.pdf"),
        ["cr 1 " + EDGES, "save 1 /nonexistent/x.pdf"],
        'Record "sv": cannot write /nonexistent/x.pdf: No such file or directory',
    ),
    (
        "save with an extension no format has",
        lambda s, w: w.save("plot.jpg"),
        ["cr 1 " + EDGES, "save 1 plot.jpg"],
        'Record "sv": plot.jpg does not end in .png, .svg or .pdf',
    ),
    (
        "top and bottom swapped",
        lambda s, w: s.window(2, left=0.05, top=0.42, right=0.55, bottom=0.05),
        ["cr 2 0.42 0.05 0.55 0.05"],
        'Record "cr" for window 2 asks for 640 x -473 pixels: each side must be 1 to 16384: '
        "top and bottom are swapped",
    ),
    (
        "left and right swapped",
        lambda s, w: s.window(2, left=0.55, top=0.05, right=0.05, bottom=0.42),
        ["cr 2 0.05 0.55 0.05 0.42"],
        'Record "cr" for window 2 asks for -640 x 473 pixels: each side must be 1 to 16384: '
        "left and right are swapped",
    ),
    (
        "edges in pixels",
        lambda s, w: s.window(2, left=0, top=0, right=640, bottom=480),
        ["cr 2 0 0 640 480"],
        'Record "cr" for window 2 asks for 32767 x 32767 pixels: each side must be 1 to 16384 '
        "(the edges are fractions of the display width, not pixels)",
    ),
]


@pytest.mark.parametrize("what,act,lines,words", CASES, ids=[c[0] for c in CASES])
def test_refusal_in_the_servers_words(tmp_path, monkeypatch, capfd, what, act, lines, words):
    monkeypatch.chdir(tmp_path)
    with pv5.Server(headless=True) as s:
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        with pytest.raises(pv5.Pv5Error) as e:
            act(s, w)
        assert (e.value.reason, e.value.reply) == (words, -1)
    assert "pv5:" + words + "\n" in capfd.readouterr().err
    if PV5CTL:
        got, err = run_ctl(tmp_path / "ctl", "\n".join(lines) + "\n")
        assert got[-1].endswith(" -1  " + words), got
        assert "pv5:" + words + "\n" in err


def test_cursor_whose_input_has_ended(tmp_path, capfd):
    """An input script read to its end can answer nothing more."""
    words = 'No user can answer "cc": the input has ended'
    empty = tmp_path / "input"
    empty.write_text("")
    with pv5.Server(headless=True, input=str(empty)) as s:
        w = s.window(1, 0.05, 0.05, 0.55, 0.42)
        with pytest.raises(pv5.Pv5Error) as e:
            w.cursor()
        assert (e.value.command, e.value.reason) == ("cc", words)
    assert "pv5:" + words + "\n" in capfd.readouterr().err
    if PV5CTL:
        got, _ = run_ctl(tmp_path / "ctl", "cr 1 %s\ncc 0 0 0\n" % EDGES, input_text="")
        assert got[-1].startswith("cc -1 ") and got[-1].endswith("  " + words), got


# Every call aimed at a window the user has closed, and what each sends.
CLOSED_CALLS = [
    ("dr", lambda s, w: w.plot([0, 1], [0, 1])),
    ("fi", lambda s, w: w.fill([0, 1, 1], [0, 0, 1])),
    ("tx", lambda s, w: w.text(0.5, 0.5, "x")),
    ("fl", lambda s, w: w.flush()),
    ("gr", lambda s, w: w.ratio()),
    ("sv", lambda s, w: w.save("x.png")),
    ("de", lambda s, w: w.close()),
    ("rh/rd", lambda s, w: w.image(np.zeros((2, 2)), extent=(0.1, 0.1, 0.3, 0.3))),
    ("cc", lambda s, w: w.cursor()),
    ("ct", lambda s, w: w.text()),
    ("axes", lambda s, w: w.axes()),
    ("plot", lambda s, w: w.axes_before_close.plot([0, 1], [0, 1])),
    ("limits", lambda s, w: w.axes_before_close.limits()),
    ("sp", lambda s, w: w.save("x.pdf", size=(4, 3))),
]


def test_a_window_the_user_closed_reads_the_same_from_every_call(tmp_path, monkeypatch):
    words = "window 1 was closed"
    fifo = tmp_path / "input"
    os.mkfifo(fifo)
    out = tmp_path / "out"
    monkeypatch.chdir(tmp_path)
    with pv5.Server(headless=True, input=str(fifo), snapshot_dir=str(out)) as s:
        fd = os.open(fifo, os.O_WRONLY)
        try:
            w = s.window(1, 0.05, 0.05, 0.55, 0.42)
            w.axes_before_close = w.axes(xlim=(0, 1), ylim=(0, 1))
            w.flush()  # the frame drawn: flush() below sends nothing else
            s.window(2, 0.6, 0.05, 0.9, 0.3)  # window 1 is then not the current one
            os.write(fd, b"close 1\n")
            wait_for(lambda: closed_log(out), "the close")
            for command, act in CLOSED_CALLS:
                with pytest.raises(pv5.Pv5Error) as e:
                    act(s, w)
                assert (e.value.command, e.value.reason) == (command, words)
        finally:
            os.close(fd)
    if PV5CTL:
        calls = [
            "dr 1 1 0 0 0 1 1",
            "fi 0 0 0 1 0 1 1",
            "tx 0.5 0.5 0 0.05 0 0 x",
            "fl",
            "er 1",
            "gr 1",
            "save 1 x.png",
            "ct 0 0 0",
            "de 1",
        ]
        script = "cr 1 %s\ncc 0 0 0\n%s\n" % (EDGES, "\n".join(calls))
        got, _ = run_ctl(tmp_path / "ctl", script, close_after_show=True)
        assert got[0] == "cr 0"
        # The cursor that was up when the user closed the window, then each call.
        assert got[1].startswith("cc -1 ") and got[1].endswith("  " + words), got
        assert len(got) == 2 + len(calls)
        for line, call in zip(got[2:], calls):
            assert line.endswith(" -1  " + words) or line.endswith('""  ' + words), (call, line)
        # Axes in pv5ctl answer in the same words.
        script = "cr 1 %s\ncc 0 0 0\naxes 1 0 1 0 1\n" % EDGES
        got, err = run_ctl(tmp_path / "ctl-axes", script, close_after_show=True)
        assert got[-1] == "axes -1  " + words, got
