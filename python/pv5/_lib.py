"""The client library libpv5client.so through ctypes, and where to find it
and the server.

The C library already does everything that is hard to get right in a client:
creating the names, starting pv5 and watching it while waiting, stopping it,
laying out records and cutting long polylines into records.  This module only
declares its functions and structures; array data goes to it as pointers into
the numpy arrays, so nothing is copied on the Python side.
"""

import ctypes
import os
import shutil
import sys
from pathlib import Path

c_float_p = ctypes.POINTER(ctypes.c_float)
c_int32_p = ctypes.POINTER(ctypes.c_int32)

# Statuses of the library (pv5client.h).
OK, ESYS, EDIED, ETIMEOUT, ETOOBIG, EARG, ESTATE = 0, -1, -2, -3, -4, -5, -6


class Options(ctypes.Structure):
    # Field order and types as in struct pv5c_options.  The reserve behind
    # them leaves room for fields a newer library may append, which
    # pv5c_options_init then sets to their defaults.
    _fields_ = [
        ("server", ctypes.c_char_p),
        ("name", ctypes.c_char_p),
        ("size", ctypes.c_long),
        ("headless", ctypes.c_int),
        ("snapshot_dir", ctypes.c_char_p),
        ("input", ctypes.c_char_p),
        ("display_w", ctypes.c_int),
        ("display_h", ctypes.c_int),
        ("extra_args", ctypes.POINTER(ctypes.c_char_p)),
        ("stderr_fd", ctypes.c_int),
        ("start_timeout_ms", ctypes.c_int),
        ("reply_timeout_ms", ctypes.c_int),
        ("stop_timeout_ms", ctypes.c_int),
        ("_reserve", ctypes.c_char * 256),
    ]


class Line(ctypes.Structure):
    _fields_ = [
        ("npts", ctypes.c_int),
        ("width", ctypes.c_int),
        ("style", ctypes.c_int),
        ("color", ctypes.c_int),
        ("x", c_float_p),
        ("y", c_float_p),
    ]


class Poly(ctypes.Structure):
    _fields_ = [
        ("color", ctypes.c_int),
        ("npts", ctypes.c_int),
        ("x", c_float_p),
        ("y", c_float_p),
    ]


class StopInfo(ctypes.Structure):
    _fields_ = [
        ("exit_code", ctypes.c_int),
        ("signal", ctypes.c_int),
        ("sem_left", ctypes.c_int),
        ("shm_left", ctypes.c_int),
        ("posts", ctypes.c_int),
    ]


_I, _F, _H = ctypes.c_int, ctypes.c_float, ctypes.c_void_p
_SIGNATURES = {
    "pv5c_open": (_H, []),
    "pv5c_close": (None, [_H]),
    "pv5c_options_init": (None, [ctypes.POINTER(Options)]),
    "pv5c_start": (_I, [_H, ctypes.POINTER(Options)]),
    "pv5c_stop": (_I, [_H, ctypes.POINTER(StopInfo)]),
    "pv5c_error": (ctypes.c_char_p, [_H]),
    "pv5c_strerror": (ctypes.c_char_p, [_I]),
    "pv5c_reason": (ctypes.c_char_p, [_H]),
    "pv5c_size": (ctypes.c_size_t, [_H]),
    "pv5c_pid": (_I, [_H]),
    "pv5c_running": (_I, [_H]),
    "pv5c_cr": (_I, [_H, _I, _F, _F, _F, _F, c_int32_p]),
    "pv5c_de": (_I, [_H, _I, c_int32_p]),
    "pv5c_st": (_I, [_H, _I, _I, _I, _I, c_float_p, c_int32_p]),
    "pv5c_er": (_I, [_H, _I, c_int32_p]),
    "pv5c_fl": (_I, [_H, c_int32_p]),
    "pv5c_dr": (_I, [_H, _I, ctypes.POINTER(Line), c_int32_p]),
    "pv5c_fi": (_I, [_H, _I, ctypes.POINTER(Poly), c_int32_p]),
    "pv5c_grid": (_I, [_H, _I, _I, _I, _I, c_float_p, c_float_p, _I, c_float_p, c_float_p, c_int32_p]),
    "pv5c_cc": (_I, [_H, _I, _F, _F, _I, c_float_p, c_float_p, c_int32_p, c_int32_p]),
    "pv5c_ct": (_I, [_H, _I, _F, _F, _I, c_float_p, c_float_p, ctypes.c_char_p, ctypes.c_size_t, c_int32_p]),
    "pv5c_gd": (_I, [_H, c_float_p, c_float_p, c_int32_p]),
    "pv5c_gr": (_I, [_H, _I, c_float_p, c_int32_p]),
    "pv5c_ru": (_I, [_H, c_float_p, c_float_p, c_float_p, c_int32_p]),
    "pv5c_tx": (_I, [_H, _F, _F, _F, _F, _F, _I, ctypes.c_char_p, c_int32_p]),
    "pv5c_tm": (_I, [_H, _F, ctypes.c_char_p, c_float_p, c_float_p, c_float_p, c_int32_p]),
    "pv5c_sv": (_I, [_H, _I, _I, ctypes.c_char_p, c_int32_p]),
}


def _checkout():
    """The source checkout this package comes from, or None."""
    here = Path(__file__).resolve().parent
    try:  # written by the build backend into an installed copy
        from . import _where

        root = Path(_where.SOURCE)
    except ImportError:
        root = here.parent.parent  # imported straight from python/ in a checkout
    return root if (root / "src" / "pv5client").is_dir() else None


def _installed_prefixes():
    seen = []
    for p in (sys.prefix, "/usr/local", "/usr"):
        if p not in seen:
            seen.append(p)
    return seen


def library_candidates():
    """Where libpv5client.so is looked for, in order."""
    env = os.environ.get("PV5_LIBRARY")
    if env:
        return [Path(env)]
    found = [Path(__file__).resolve().parent / "libpv5client.so"]
    for prefix in _installed_prefixes():
        for lib in ("lib", "lib64", "lib/x86_64-linux-gnu", "lib/aarch64-linux-gnu"):
            found.append(Path(prefix) / lib / "libpv5client.so")
    root = _checkout()
    if root:
        found.append(root / "build" / "src" / "pv5client" / "libpv5client.so")
    return found


def server_candidates(library=None):
    """Where pv5 is looked for, in order: PV5_SERVER; the installed one (on
    PATH, beside the library's prefix); the checkout's own build."""
    env = os.environ.get("PV5_SERVER")
    if env:
        return [Path(env)]
    found = []
    which = shutil.which("pv5")
    if which:
        found.append(Path(which))
    if library is not None:
        found.append(Path(library).resolve().parent.parent / "bin" / "pv5")
    for prefix in _installed_prefixes():
        found.append(Path(prefix) / "bin" / "pv5")
    root = _checkout()
    if root:
        found.append(root / "build" / "src" / "pv5" / "pv5")
    return found


def find_server(library=None):
    cands = server_candidates(library)
    for c in cands:
        if c.is_file() and os.access(c, os.X_OK):
            return str(c)
    raise FileNotFoundError(
        "pv5 not found; set PV5_SERVER to its path (looked in: %s)" % ", ".join(str(c) for c in cands)
    )


_lib = None
_lib_path = None


def load():
    """The loaded library (once per process)."""
    global _lib, _lib_path
    if _lib is not None:
        return _lib
    cands = library_candidates()
    for c in cands:
        if c.is_file():
            lib = ctypes.CDLL(str(c))
            for name, (res, args) in _SIGNATURES.items():
                fn = getattr(lib, name)
                fn.restype = res
                fn.argtypes = args
            _lib, _lib_path = lib, str(c)
            return lib
    raise FileNotFoundError(
        "libpv5client.so not found; set PV5_LIBRARY to its path (looked in: %s)"
        % ", ".join(str(c) for c in cands)
    )


def library_path():
    load()
    return _lib_path
