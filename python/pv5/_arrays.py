"""Arrays as the client library takes them, converted once, for Window and
Axes alike: not real numbers at all is a TypeError, a wrong shape a
ValueError, each naming the argument."""

import ctypes
import warnings

import numpy as np

from . import _lib


def real(a, what, ndim=1, dtype=np.float32):
    """a as a C-contiguous native array of dtype: any real dtype, either
    byte order, converted in one step (no copy when it already is one)."""
    arr = np.asarray(a)
    if arr.dtype.kind not in "fiub":
        raise TypeError("%s: expected real numbers, got dtype %s" % (what, arr.dtype))
    if arr.ndim != ndim:
        raise ValueError("%s: expected a %d-D array, got shape %s" % (what, ndim, arr.shape))
    return np.ascontiguousarray(arr, dtype=dtype)


def fptr(arr):
    return arr.ctypes.data_as(_lib.c_float_p)


def dptr(arr):
    """arr's float64 data as a library argument.  A ctypes array laid over
    the same memory is made in a few microseconds where data_as takes tens,
    which an animation pays twice a frame; a read-only array (which ctypes
    will not lay an array over) goes through data_as."""
    if arr.flags.writeable and arr.flags.c_contiguous:
        return (ctypes.c_double * arr.size).from_buffer(arr)
    return arr.ctypes.data_as(_lib.c_double_p)


def nan_to_lowest(z, low):
    """z (float32) with its NaN samples set to low, so that they are drawn
    in the colour of the lowest level, never in whatever colour the server
    would make of a NaN; a RuntimeWarning says how many.  Window.image and
    Axes.image both come here, so they draw and warn alike.  low may be
    -inf: below every level, it is clamped to the lowest."""
    nan = np.isnan(z)
    if not nan.any():
        return z
    warnings.warn(
        "image: %d NaN samples drawn in the colour of the lowest level" % int(nan.sum()),
        RuntimeWarning,
        stacklevel=3,
    )
    return np.ascontiguousarray(np.where(nan, np.float32(low), z), dtype=np.float32)
