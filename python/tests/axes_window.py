"""What the axes tests share: the window they draw in (the ``win`` fixture
in conftest.py makes it), its snapshot as pixels, and colour masks."""

import numpy as np

from pngread import read_png

# The display's width and the window's content: the whole width, 0.6 of it
# high.
W, H = 1000, 600


def snapshot(w, out):
    """Window w's picture as the server snapshots it, an H x W x 3 int array."""
    w.flush()
    return read_png(str(out / "window1.png")).astype(int)


def mask_of(img, rgb, tol=2):
    """Where img holds colour rgb, within tol a channel."""
    return np.all(np.abs(img - np.asarray(rgb)) <= tol, axis=2)
