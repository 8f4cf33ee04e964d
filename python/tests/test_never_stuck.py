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
        (
            "window in pixels",
            lambda s, w: s.window(2, 0, 0, 640, 480),
            pv5.Pv5Error,
            'Record "cr" for window 2 asks for 32767 x 32767 pixels: each side must be 1 to 16384'
            " (the edges are fractions of the display width, not pixels)",
        ),
        (
            "empty window",
            lambda s, w: s.window(3, 0.1, 0.1, 0.1, 0.3),
            pv5.Pv5Error,
            'Record "cr" for window 3 asks for 0 x 256 pixels: each side must be 1 to 16384',
        ),
        (
            "window number",
            lambda s, w: s.window(7, **EDGES),
            pv5.Pv5Error,
            "window 7 is outside 0..4",
        ),
        (
            "image in pixels",
            lambda s, w: w.image(np.ones((2, 2)), extent=(0, 0, 100, 100)),
            pv5.Pv5Error,
            'Record "rh" for window 1 asks for an image of 128001 x 128001 pixels:'
            " each side must be 2 to 16384",
        ),
        (
            "huge polygon",
            lambda s, w: w.fill(big, big[::-1]),
            pv5.Pv5Error,
            "polygon 0 has 100000 vertices: a polygon has at most 32767",
        ),
        (
            "style name",
            lambda s, w: w.plot([0, 1], [0, 1], style="dash"),
            ValueError,
            'style \'dash\': use "solid", "dashed", "dotted", "dashdot" or a number 1 to 6',
        ),
        (
            "style number",
            lambda s, w: w.plot([0, 1], [0, 1], style=7),
            ValueError,
            'style 7: use "solid", "dashed", "dotted", "dashdot" or a number 1 to 6',
        ),
        (
            "fractional width",
            lambda s, w: w.plot([0, 1], [0, 1], width=2.5),
            ValueError,
            "width 2.5: line widths are whole user units (0 is the thinnest line)",
        ),
        (
            "negative width",
            lambda s, w: w.colors([(0, 0, 0)], width=-1),
            ValueError,
            "width -1: line widths are 0 to 32767 user units",
        ),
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
    """After the user closes window 2, drawing in it fails with "window 2
    was closed" whether it was the current window or not, and it is not
    made again."""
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
                assert (e.value.reason, e.value.reply) == ("window 2 was closed", -1)
            assert "bounds 2" not in (out / "events.log").read_text().split("dispose 2")[1]
        finally:
            os.close(fd)


RED_BLUE = [(1, 0, 0), (0, 0, 1)]


def axes_image(**kw):
    """ax.image over data 0..4 x 0..4 on axes of the window's lower left
    (the server lays the frame out inside the box)."""

    def draw(w, z):
        ax = w.axes(xlim=(0, 4), ylim=(0, 4), box=(0.0, 0.0, 0.6, 1.0))
        ax.image(z, extent=(0, 4, 0, 4), cmap=RED_BLUE, colorbar=False, **kw)

    return draw


@pytest.mark.parametrize(
    "draw",
    [
        lambda w, z: w.image(z, extent=(0.1, 0.1, 0.5, 0.5), levels=[0, 1], colors=RED_BLUE),
        axes_image(vmin=0, vmax=1),
        axes_image(),  # vmin, vmax from the data: 0 and 1
    ],
    ids=["window", "axes", "axes-auto"],
)
def test_nan_samples_are_drawn_in_the_lowest_colour_with_a_warning(tmp_path, draw):
    out = tmp_path / "out"
    z = np.ones((16, 16), dtype=np.float32)
    z[:8, 8:] = 0  # the bottom-right quarter at the lowest level
    z[8:, :8] = np.nan  # the top-left quarter: row 0 is the bottom
    with pv5.Server(headless=True, snapshot_dir=str(out)) as s:
        w = s.window(1, **EDGES)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            draw(w, z)
        assert [str(c.message) for c in caught] == [
            "image: 64 NaN samples drawn in the colour of the lowest level"
        ]
        assert caught[0].category is RuntimeWarning
        w.flush()
    img = read_png(out / "window1.png").astype(int)
    red = np.all(img == (255, 0, 0), axis=2)
    blue = np.all(img == (0, 0, 255), axis=2)
    # Red (level 0) in the NaN quarter and the bottom-right one: half the
    # image, on its left at the top; blue (level 1) the other half.
    assert red.sum() == pytest.approx(blue.sum(), rel=0.1)
    ys, xs = np.nonzero(red)
    top = ys < np.median(ys)
    assert xs[top].mean() < np.nonzero(blue)[1].mean()


def square_axes(w):
    """Axes of 0..1 x 0..1 filling w."""
    return w.axes(xlim=(0, 1), ylim=(0, 1))


def inked(path):
    """Whether the picture at path has a black patch (a fill)."""
    return (read_png(path).astype(int).sum(axis=2) == 0).sum() > 400


@pytest.mark.parametrize("through", ["window", "axes"])
def test_drawn_windows_are_flushed_at_close_and_before_a_cursor(tmp_path, through):
    """Drawing and asking through axes counts as through their window."""
    out = tmp_path / "out"
    script = tmp_path / "input.txt"
    script.write_text("key q\n")
    with pv5.Server(headless=True, snapshot_dir=str(out), input=str(script)) as s:
        a = s.window(1, 0.05, 0.05, 0.3, 0.3)
        b = s.window(2, 0.4, 0.05, 0.65, 0.3)
        if through == "axes":
            a, b = square_axes(a), square_axes(b)
            a.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5], color="black")
        else:
            a.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])
        assert not (out / "window1.png").exists()
        b.cursor(timeout=30)  # window 1 was shown before the cursor waited
        assert inked(out / "window1.png")
        if through == "axes":
            b.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5], color="black")
        else:
            b.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])
    assert inked(out / "window2.png")  # flushed at close


# ------------------------------------------------------------ scripts run as users run them

PACKAGE = str(Path(__file__).resolve().parent.parent)

PRELUDE = """
import os, sys
import numpy as np
import pv5
s = pv5.Server(headless={headless}, snapshot_dir={out!r}, input={input!r}, persist={persist})
w = s.window(1, left=0.05, top=0.05, right=0.55, bottom=0.42)
print(s.pid, s.name, flush=True)
"""


class Script:
    """A Python script run in a child process as a user runs one; the first
    line it prints is its server's pid and name."""

    def __init__(
        self, tmp_path, body, headless=True, input=None, persist=False, env=None, session=False
    ):
        self.out = tmp_path / "out"
        text = PRELUDE.format(headless=headless, out=str(self.out), input=input, persist=persist)
        path = tmp_path / "script.py"
        path.write_text(text + textwrap.dedent(body))
        self.err = tmp_path / "stderr.txt"
        e = dict(os.environ, PYTHONPATH=PACKAGE, **(env or {}))
        with open(self.err, "w") as err:
            self.proc = subprocess.Popen(
                [sys.executable, str(path)],
                stdout=subprocess.PIPE,
                stderr=err,
                env=e,
                text=True,
                start_new_session=session,
            )
        first = self.proc.stdout.readline().split()
        assert len(first) == 2, self.stderr()
        self.pid, self.name = int(first[0]), first[1]

    def cursor_up(self):
        log = self.out / "events.log"
        wait_for(
            lambda: log.exists() and log.read_text().splitlines().count("flush 1") >= 2,
            "the cross hair",
        )

    def finish(self):
        # Bounded: a server left running must not hold the script's output.
        rest, _ = self.proc.communicate(timeout=60)
        return self.proc.returncode, rest

    def stderr(self):
        return self.err.read_text()


def cpu_ticks(pid):
    """Processor time of process pid so far, user and system, in ticks."""
    stat = Path("/proc/%d/stat" % pid).read_text()
    fields = stat[stat.rindex(")") + 2 :].split()
    return int(fields[11]) + int(fields[12])


def server_gone(pid):
    """pv5 has ended (gone, or a zombie nobody reaped)."""
    try:
        stat = Path("/proc/%d/stat" % pid).read_text()
    except FileNotFoundError:
        return True
    return stat[stat.rindex(")") + 2] == "Z"


CURSOR_BODY = """
w.plot([0.1, 0.9], [0.1, 0.3])
w.cursor()
print("answered", flush=True)
"""

# The same wait asked through axes, in data units: drawn but not flushed,
# so the cross hair comes up only if ax.cursor() keeps the flush rule.
AXES_CURSOR_BODY = """
ax = w.axes(xlim=(0, 10), ylim=(0, 1))
ax.plot([1, 9], [0.1, 0.3])
ax.cursor()
print("answered", flush=True)
"""


@pytest.mark.parametrize("body", [CURSOR_BODY, AXES_CURSOR_BODY], ids=["window", "axes"])
@pytest.mark.parametrize("on_display", [False, True], ids=["headless", "x11"])
def test_ctrl_c_interrupts_a_cursor(tmp_path, request, on_display, body):
    """Headless the input is a FIFO nobody writes, and on X nobody clicks:
    only Ctrl-C can end the wait."""
    if on_display:
        request.getfixturevalue("on_x")
        sc = Script(tmp_path, body, headless=False)
    else:
        fifo = tmp_path / "input"
        os.mkfifo(fifo)
        sc = Script(tmp_path, body, input=str(fifo))
    sc.cursor_up()
    os.kill(sc.proc.pid, signal.SIGINT)
    code, rest = sc.finish()
    assert code != 0 and "answered" not in rest
    assert "KeyboardInterrupt" in sc.stderr()
    wait_for(lambda: server_gone(sc.pid), "the server's end")
    assert not names_exist(sc.name)


def test_ctrl_c_interrupts_a_long_plot(tmp_path):
    """40 million points across the window: interrupted, the line stops
    short of the right edge; flushed after the interrupt, the part drawn is
    there."""
    body = """
    n = 40_000_000
    x = np.arange(n, dtype=np.float32)
    x *= np.float32(1.0 / n)
    y = np.full(n, 0.2, dtype=np.float32)
    print("plotting", flush=True)
    try:
        w.plot(x, y, width=4)
    except KeyboardInterrupt:
        w.flush()
        print("interrupted", flush=True)
        raise
    print("finished", flush=True)
    """
    sc = Script(tmp_path, body)
    assert sc.proc.stdout.readline() == "plotting\n"
    # The signal comes once the server is busy drawing the first records.
    base = cpu_ticks(sc.pid)
    wait_for(lambda: cpu_ticks(sc.pid) >= base + 5, "the server drawing")
    os.kill(sc.proc.pid, signal.SIGINT)
    code, rest = sc.finish()
    assert code != 0 and rest == "interrupted\n", sc.stderr()
    img = read_png(sc.out / "window1.png")
    row = H - int(0.2 * 640)
    assert img[row - 1 : row + 2, 2:8, 1].min() < 128  # the start of the line
    assert img[row - 1 : row + 2, 560:640, 1].min() == 255  # its end, never sent
    wait_for(lambda: server_gone(sc.pid), "the server's end")
    assert not names_exist(sc.name)


def xsendclose(title):
    prog = os.environ.get("PV5_XSENDCLOSE")
    if not prog:
        pytest.skip("PV5_XSENDCLOSE names no xsendclose")
    subprocess.run([prog, title], check=True)


def test_persist_leaves_the_window_until_the_user_closes_it(tmp_path, on_x):
    """Drawn but never flushed: detached at the script's end, the window is
    flushed and stays; the user's close ends pv5 and its names."""
    sc = Script(
        tmp_path, "w.fill([0, 0.5, 0.5, 0], [0, 0, 0.5, 0.5])\n", headless=False, persist=True
    )
    code, rest = sc.finish()
    assert code == 0, sc.stderr()
    assert not server_gone(sc.pid) and names_exist(sc.name)
    assert (read_png(sc.out / "window1.png")[-10, 10] == 0).all()
    xsendclose("TQV 2 - active")
    wait_for(lambda: server_gone(sc.pid), "the server's end")
    wait_for(lambda: not names_exist(sc.name), "the names' removal")


def test_persist_keeps_the_window_after_ctrl_c_in_a_cursor(tmp_path, on_x):
    """Ctrl-C in a terminal goes to the whole foreground process group: the
    script's own session stands for the terminal here."""
    sc = Script(tmp_path, CURSOR_BODY, headless=False, persist=True, session=True)
    sc.cursor_up()
    os.killpg(sc.proc.pid, signal.SIGINT)
    code, rest = sc.finish()
    assert code != 0 and "KeyboardInterrupt" in sc.stderr()
    assert not server_gone(sc.pid) and names_exist(sc.name)
    xsendclose("TQV 2 - active")
    wait_for(lambda: server_gone(sc.pid), "the server's end")
    wait_for(lambda: not names_exist(sc.name), "the names' removal")


def test_a_lost_display_ends_a_waiting_cursor_with_the_reason(tmp_path, own_x):
    proc, display = own_x
    body = """
    try:
        w.cursor()
    except pv5.Pv5Error as e:
        print(e.command, e.status, e.reason, flush=True)
    s.close()  # the end was said once: closing says nothing more
    print("closed", flush=True)
    """
    sc = Script(tmp_path, body, headless=False, env={"DISPLAY": display})
    sc.cursor_up()
    proc.kill()
    proc.wait()
    code, rest = sc.finish()
    assert code == 0, sc.stderr()
    why = "Lost the X display %s: the X server ended or closed the connection" % display
    assert rest == "cc -2 pv5 ended (exit status 1: %s) while a command was pending\nclosed\n" % why
    assert "pv5:%s\n" % why in sc.stderr()
    assert server_gone(sc.pid) and not names_exist(sc.name)
