"""Fixtures for the pv5 package tests: temporary folders, a scripted user
for headless servers (a FIFO given as input, written once the cursor is up),
and an Xvfb display the tests start themselves.

The library and server under test come from PV5_LIBRARY and PV5_SERVER (the
CTest run sets them to the build's own); without them the package's lookup
applies.
"""

import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

WAIT_S = 30


def flushes(folder, k=1):
    try:
        text = (Path(folder) / "events.log").read_text()
    except FileNotFoundError:
        return 0
    return text.splitlines().count("flush %d" % k)


def wait_for(cond, what):
    end = time.monotonic() + WAIT_S
    while time.monotonic() < end:
        if cond():
            return
        time.sleep(0.005)
    raise AssertionError("timed out waiting for " + what)


class User:
    """Scripted user actions for a headless server started with
    input=user.path and snapshot_dir=user.out; answer(lines, k) writes them
    once window k's cross hair is up (two more frames of it in the events
    log: the plot, then plot and overlay), from a thread, while the test
    sits in cursor() or text()."""

    def __init__(self, folder):
        self.out = Path(folder) / "out"
        self.path = str(Path(folder) / "input")
        os.mkfifo(self.path)
        self.fd = None
        self.threads = []

    def connect(self):
        # The server holds the FIFO open read-write, so this does not block.
        self.fd = os.open(self.path, os.O_WRONLY)

    def answer(self, lines, k=1):
        before = flushes(self.out, k)

        def run():
            wait_for(lambda: flushes(self.out, k) >= before + 2, "the cross hair")
            os.write(self.fd, lines.encode())

        t = threading.Thread(target=run, daemon=True)
        t.start()
        self.threads.append(t)

    def close(self):
        for t in self.threads:
            t.join(WAIT_S)
        if self.fd is not None:
            os.close(self.fd)


@pytest.fixture
def user(tmp_path):
    u = User(tmp_path)
    yield u
    u.close()


def x11_missing():
    """The X tests' prerequisites that are not installed, in words, or "":
    the same policy and words as the C tests' (tests/common/xvfb.h)."""
    return ", ".join("%s is not installed" % p for p in ("Xvfb", "xdotool") if not shutil.which(p))


def start_xvfb():
    """Starts Xvfb (1280 x 1024): (its process, its display name).  Skips,
    with the one message, when an X prerequisite is missing."""
    missing = x11_missing()
    if missing:
        pytest.skip("X11 test skipped: " + missing)
    r, w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(w,),
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(w)
    num = b""
    with os.fdopen(r, "rb") as f:
        while not num.endswith(b"\n"):
            c = f.read(1)
            if not c:
                break
            num += c
    if not num.strip():
        proc.kill()
        proc.wait()
        pytest.fail("Xvfb did not report a display")
    return proc, ":" + num.decode().strip()


@pytest.fixture(scope="session")
def xdisplay():
    """An Xvfb shared by the tests of the session: its display name."""
    proc, display = start_xvfb()
    yield display
    proc.terminate()
    proc.wait()


@pytest.fixture
def own_x():
    """An Xvfb of the test's own, which it may kill: (process, display)."""
    proc, display = start_xvfb()
    yield proc, display
    if proc.poll() is None:
        proc.terminate()
    proc.wait()


@pytest.fixture
def on_x(xdisplay, monkeypatch):
    monkeypatch.setenv("DISPLAY", xdisplay)
    return xdisplay


@pytest.fixture
def win(tmp_path):
    """Window 1 of a headless server (96 dpi), the display's whole width and
    0.6 of it high, erased; and the folder its snapshots go to."""
    import pv5
    from axes_window import W

    out = tmp_path / "out"
    with pv5.Server(headless=True, snapshot_dir=str(out), display_size=(W, 800), dpi=96) as s:
        w = s.window(1, left=0, top=0, right=1, bottom=0.6)
        w.erase()
        yield w, out
