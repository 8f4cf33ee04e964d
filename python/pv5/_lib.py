"""The client library libpv5client.so through ctypes, and where to find it
and the server.

The C library already does everything that is hard to get right in a client:
creating the names, starting pv5 and watching it while waiting, stopping it,
laying out records and cutting long polylines into records.  This module only
declares its functions and structures, all of them in one table read when
the library is loaded; array data goes to it as pointers into
the numpy arrays, so nothing is copied on the Python side.
"""

import ctypes
import os
import re
import shutil
import sys
from pathlib import Path

c_float_p = ctypes.POINTER(ctypes.c_float)
c_int32_p = ctypes.POINTER(ctypes.c_int32)
c_double_p = ctypes.POINTER(ctypes.c_double)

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
        ("own_process_group", ctypes.c_int),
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


_I, _F, _D, _Z, _H = ctypes.c_int, ctypes.c_float, ctypes.c_double, ctypes.c_size_t, ctypes.c_void_p
_S = ctypes.c_char_p
# Every function the package calls: name -> (result, arguments), as in
# pv5client.h and pv5axes.h.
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
    "pv5c_name": (ctypes.c_char_p, [_H]),
    "pv5c_running": (_I, [_H]),
    "pv5c_cr": (_I, [_H, _I, _F, _F, _F, _F, c_int32_p]),
    "pv5c_de": (_I, [_H, _I, c_int32_p]),
    "pv5c_st_rgb": (_I, [_H, _I, _I, _I, _I, c_float_p, c_int32_p]),
    "pv5c_er": (_I, [_H, _I, c_int32_p]),
    "pv5c_fl": (_I, [_H, c_int32_p]),
    "pv5c_dr": (_I, [_H, _I, ctypes.POINTER(Line), c_int32_p]),
    "pv5c_fi": (_I, [_H, _I, ctypes.POINTER(Poly), c_int32_p]),
    "pv5c_grid": (
        _I,
        [_H, _I, _I, _I, _I, c_float_p, c_float_p, _I, c_float_p, c_float_p, c_int32_p],
    ),
    "pv5c_detach": (_I, [_H]),
    "pv5c_cc_send": (_I, [_H, _I, _F, _F]),
    "pv5c_cc_wait": (_I, [_H, _I, c_float_p, c_float_p, c_int32_p, c_int32_p]),
    "pv5c_ct_send": (_I, [_H, _I, _F, _F]),
    "pv5c_ct_wait": (
        _I,
        [_H, _I, c_float_p, c_float_p, ctypes.c_char_p, ctypes.c_size_t, c_int32_p],
    ),
    "pv5c_gd": (_I, [_H, c_float_p, c_float_p, c_int32_p]),
    "pv5c_gr": (_I, [_H, _I, c_float_p, c_int32_p]),
    "pv5c_ru": (_I, [_H, c_float_p, c_float_p, c_float_p, c_int32_p]),
    "pv5c_tx": (_I, [_H, _F, _F, _F, _F, _F, _I, ctypes.c_char_p, c_int32_p]),
    "pv5c_tm": (_I, [_H, _F, ctypes.c_char_p, c_float_p, c_float_p, c_float_p, c_int32_p]),
    "pv5c_sv": (_I, [_H, _I, _I, ctypes.c_char_p, c_int32_p]),
    # The named colour maps (pixmill's table).
    "pv5c_cmap": (_I, [_S, _I, c_float_p]),
    "pv5c_cmap_name": (_S, [_I]),
    # Axes that pv5 keeps (pv5axes.h).
    "pv5c_ax_grid": (_I, [_H, _I, _I, _I, _I, _I, c_int32_p, c_int32_p]),
    "pv5c_ax_box": (_I, [_H, _I, _D, _D, _D, _D, c_int32_p, c_int32_p]),
    "pv5c_ax_limits": (_I, [_H, _I, _I, _I, c_double_p, c_int32_p]),
    "pv5c_ax_label": (_I, [_H, _I, _I, _I, _S, c_int32_p]),
    "pv5c_ax_series": (
        _I,
        [_H, _I, _I, _I, _I, _F, c_float_p, _Z, c_double_p, c_double_p, c_int32_p, c_int32_p],
    ),
    "pv5c_ax_set_data": (_I, [_H, _I, _I, _I, _Z, c_double_p, c_double_p, c_int32_p]),
    "pv5c_ax_errorbar": (
        _I,
        [_H, _I, _I, _Z] + [c_double_p] * 6 + [_F, _F, _I, c_float_p, c_int32_p, c_int32_p],
    ),
    "pv5c_ax_errorbar_data": (_I, [_H, _I, _I, _I, _Z] + [c_double_p] * 6 + [c_int32_p]),
    "pv5c_ax_scatter": (
        _I,
        [
            _H,
            _I,
            _I,
            _I,
            _F,
            c_float_p,
            _Z,
            c_double_p,
            c_double_p,
            _I,
            c_float_p,
            c_float_p,
            c_float_p,
            _I,
            c_float_p,
            _D,
            _D,
            c_int32_p,
            c_int32_p,
        ],
    ),
    "pv5c_marker": (_I, [_S]),
    "pv5c_ax_set_data_fl": (_I, [_H, _I, _I, _I, _Z, c_double_p, c_double_p, c_int32_p]),
    "pv5c_ax_text": (_I, [_H, _I, _I, _D, _D, _F, _F, _F, c_float_p, _S, c_int32_p]),
    "pv5c_ax_series_label": (_I, [_H, _I, _I, _I, _S, c_int32_p]),
    "pv5c_ax_legend": (_I, [_H, _I, _I, _I, c_int32_p]),
    "pv5c_ax_gridlines": (_I, [_H, _I, _I, _I, c_int32_p]),
    "pv5c_ax_line": (_I, [_H, _I, _I, _I, _D, _I, _F, c_float_p, c_int32_p]),
    "pv5c_ax_view": (_I, [_H, _I, _I, c_double_p, c_int32_p]),
    "pv5c_save_page": (_I, [_H, _I, _I, _D, _D, _S, c_int32_p]),
    "pv5c_cc_where": (_I, [_H, c_int32_p, c_double_p, c_double_p]),
    "pv5c_ax_image": (
        _I,
        [
            _H,
            _I,
            _I,
            _I,
            _I,
            c_float_p,
            c_double_p,
            _I,
            c_float_p,
            _D,
            _D,
            _I,
            c_int32_p,
            c_int32_p,
        ],
    ),
    "pv5c_ax_contour": (
        _I,
        [
            _H,
            _I,
            _I,
            _I,
            _I,
            c_float_p,
            c_double_p,
            _I,
            _I,
            c_double_p,
            _I,
            _I,
            c_float_p,
            _I,
            _F,
            c_int32_p,
            c_int32_p,
        ],
    ),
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


def package_version():
    """The tree's version (CMake's project()): written beside the package
    when it was built as a wheel or installed by cmake, else read from the
    checkout it is used in."""
    try:
        from . import _version

        return _version.VERSION
    except ImportError:
        pass
    root = _checkout()
    if root:
        m = re.search(
            r"project\(\s*pv5suite\s+VERSION\s+([0-9.]+)", (root / "CMakeLists.txt").read_text()
        )
        if m:
            return m.group(1)
    return "unknown"


def _installed():
    """(library, server) recorded by `cmake --install` beside the package
    (relative to its folder, so a moved install still finds its own), or
    (None, None) for a package that was not installed that way."""
    try:
        from . import _installed as inst
    except ImportError:
        return None, None
    here = os.path.dirname(os.path.abspath(__file__))
    return (
        Path(os.path.normpath(os.path.join(here, inst.LIBRARY))),
        Path(os.path.normpath(os.path.join(here, inst.SERVER))),
    )


_LIBDIRS = ("lib", "lib64", "lib/x86_64-linux-gnu", "lib/aarch64-linux-gnu")


def _prefix_of_path_pv5():
    """The prefix of the pv5 on PATH (its bin's parent), or None."""
    which = shutil.which("pv5")
    return Path(which).resolve().parent.parent if which else None


def _system_libdirs():
    """The folders the dynamic loader searches by itself: LD_LIBRARY_PATH,
    the prefixes' library folders and those of /etc/ld.so.conf."""
    dirs = [Path(d) for d in os.environ.get("LD_LIBRARY_PATH", "").split(":") if d]
    for prefix in (sys.prefix, "/usr/local", "/usr", "/"):
        dirs += [Path(prefix) / d for d in _LIBDIRS]
    conf = [Path("/etc/ld.so.conf")] + sorted(Path("/etc/ld.so.conf.d").glob("*.conf"))
    for f in conf:
        try:
            for line in f.read_text().splitlines():
                line = line.split("#")[0].strip()
                if line.startswith("/"):
                    dirs.append(Path(line))
        except OSError:
            pass
    return dirs


def library_candidates():
    """Where libpv5client.so is looked for, in order: PV5_LIBRARY; the one
    installed with this package; one beside it; the lib folder of the pv5
    on PATH; the system's library folders; last the checkout's own build."""
    env = os.environ.get("PV5_LIBRARY")
    if env:
        return [Path(env)]
    found = []
    lib, _ = _installed()
    if lib:
        found.append(lib)
    found.append(Path(__file__).resolve().parent / "libpv5client.so")
    prefix = _prefix_of_path_pv5()
    if prefix:
        found += [prefix / d / "libpv5client.so" for d in _LIBDIRS]
    found += [d / "libpv5client.so" for d in _system_libdirs()]
    root = _checkout()
    if root:
        found.append(root / "build" / "src" / "pv5client" / "libpv5client.so")
    return _unique(found)


def server_candidates(library=None):
    """Where pv5 is looked for, in order, as the C library looks: PV5_SERVER;
    the one installed with this package; the one beside the library (its
    folder, then its prefix's bin); pv5 on PATH; then, for a package used
    in place, the prefixes and last the checkout's own build."""
    env = os.environ.get("PV5_SERVER")
    if env:
        return [Path(env)]
    found = []
    _, server = _installed()
    if server:
        found.append(server)
    if library is not None:  # prefix/lib or prefix/lib/<multiarch>
        libdir = Path(library).resolve().parent
        found += [
            libdir / "pv5",
            libdir.parent / "bin" / "pv5",
            libdir.parent.parent / "bin" / "pv5",
        ]
    which = shutil.which("pv5")
    if which:
        found.append(Path(which))
    for prefix in (sys.prefix, "/usr/local", "/usr"):
        found.append(Path(prefix) / "bin" / "pv5")
    root = _checkout()
    if root:
        found.append(root / "build" / "src" / "pv5" / "pv5")
    return _unique(found)


def _unique(paths):
    seen, out = set(), []
    for p in paths:
        if p not in seen:
            seen.add(p)
            out.append(p)
    return out


def find_server(library=None):
    cands = server_candidates(library)
    for c in cands:
        if c.is_file() and os.access(c, os.X_OK):
            return str(c)
    raise FileNotFoundError(
        "pv5 not found; set PV5_SERVER to its path (looked in: %s)"
        % ", ".join(str(c) for c in cands)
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
