#!/usr/bin/python3
"""Writes the fuzz target's seed corpus (corpus/): valid records of every
opcode, alone and in typical sequences, in the harness's input form (each
record a 2-byte little-endian length, then its bytes).  Records are in this
machine's byte order, as the server reads them.  Run it again after changing
the harness's input form: python3 tests/fuzz/make_corpus.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NAN = float("nan")


def hdr(op, wnum=0, npts=0):
    return op.encode().ljust(4, b"\0") + struct.pack("=hh", wnum, npts)


def cr(w, top, left, right, bottom):
    return hdr("cr", w) + struct.pack("=4f", top, left, right, bottom)


def st(style, width, color, rgb=()):
    n = len(rgb)
    planar = [c[0] for c in rgb] + [c[1] for c in rgb] + [c[2] for c in rgb]
    return (
        hdr("st")
        + struct.pack("=4h", style, width, color, n)
        + struct.pack("=%df" % (3 * n), *planar)
    )


def dr(groups):
    b = hdr("dr", 0, len(groups))
    for width, style, color, xs, ys in groups:
        b += struct.pack("=4h", len(xs), width, style, color) + struct.pack(
            "=%df" % (2 * len(xs)), *(xs + ys)
        )
    return b


def fi(groups):
    b = hdr("fi", 0, len(groups))
    for color, xs, ys in groups:
        b += struct.pack("=2h", color, len(xs)) + struct.pack("=%df" % (2 * len(xs)), *(xs + ys))
    return b


def rh(w, iw, ih, pix, dat, table, opts=0):
    b = hdr("rh", w) + struct.pack("=3i", opts, iw, ih) + struct.pack("=8f", *(pix + dat))
    b += struct.pack("=i", len(table))
    for e in table:
        b += struct.pack("=4f", *e)
    return b


def rd(w, samples):
    return hdr("rd", w, len(samples)) + struct.pack("=%df" % len(samples), *samples)


def cursor(op, opts=0, ax=0.0, ay=0.0):
    return hdr(op) + struct.pack("=i2f", opts, ax, ay)


def tx(x, y, angle, height, just, color, text):
    return hdr("tx") + struct.pack("=5fi", x, y, angle, height, just, color) + text + b"\0"


def tm(height, text):
    return hdr("tm") + struct.pack("=f", height) + text + b"\0"


def sv(w, scale, path):
    return hdr("sv", w) + struct.pack("=i", scale) + path + b"\0"


def ax(w, rows, cols, row, col, box=(0.0, 0.0, 0.0, 0.0)):
    return hdr("ax", w) + struct.pack("=4i4d", rows, cols, row, col, *box)


def al(w, axes, log, lim):
    return hdr("al", w) + struct.pack("=2i4d", axes, log, *lim)


def ab(w, axes, role, text):
    return hdr("ab", w) + struct.pack("=2i", axes, role) + text + b"\0"


def series(w, axes, kind, style, width, rgb, xs, ys):
    b = hdr("as", w) + struct.pack("=3i4fi", axes, kind, style, width, *rgb, len(xs))
    return b + struct.pack("=%dd" % (2 * len(xs)), *(xs + ys))


def ad(w, axes, s, replace, xs, ys):
    b = hdr("ad", w) + struct.pack("=4i", axes, s, replace, len(xs))
    return b + struct.pack("=%dd" % (2 * len(xs)), *(xs + ys))


def at(w, axes, x, y, size, text):
    b = hdr("at", w) + struct.pack("=i3f3fi2d", axes, size, 30.0, 0.5, 0.0, 0.0, 0.0, 0, x, y)
    return b + text + b"\0"


def ai(w, axes, iw, ih, extent, rgb, vmin, vmax, colorbar, z):
    b = hdr("ai", w) + struct.pack("=6i", axes, iw, ih, len(rgb), colorbar, len(z))
    b += struct.pack("=6d", *extent, vmin, vmax)
    b += struct.pack("=%df" % (3 * len(rgb)), *[c for e in rgb for c in e])
    return b + struct.pack("=%df" % len(z), *z)


def ae(w, axes, s, offset, z):
    return (
        hdr("ae", w)
        + struct.pack("=4i", axes, s, offset, len(z))
        + struct.pack("=%df" % len(z), *z)
    )


def ac(w, axes, iw, ih, extent, filled, levels, count, rgb, z, style=0, width=1.0):
    b = hdr("ac", w) + struct.pack(
        "=8ifi", axes, iw, ih, filled, len(levels), count, len(rgb), style, width, len(z)
    )
    b += struct.pack("=4d", *extent) + struct.pack("=%dd" % len(levels), *levels)
    b += struct.pack("=%df" % (3 * len(rgb)), *[c for e in rgb for c in e])
    return b + struct.pack("=%df" % len(z), *z)


def am(w, axes, s, flags, rgb, sizes, values, offset=0, vmin=float("nan"), vmax=float("nan")):
    n = len(sizes) if flags & 4 else len(values)
    b = hdr("am", w) + struct.pack(
        "=4i3f3i2d", axes, s, flags, len(rgb), 0.2, 0.2, 0.2, offset, n, 0, vmin, vmax
    )
    b += struct.pack("=%df" % (3 * len(rgb)), *[c for e in rgb for c in e])
    if flags & 4:
        b += struct.pack("=%df" % len(sizes), *sizes)
    if flags & 8:
        b += struct.pack("=%df" % len(values), *values)
    return b


def ag(w, axes, what, arg, width=1.0, value=0.0, text=b"", rgb=(0.0, 0.0, 0.0)):
    b = hdr("ag", w) + struct.pack("=3i4fid", axes, what, arg, width, *rgb, 0, value)
    return b + text + b"\0"


def ar(w, axes, s, replace, has, xs, ys, errs, capsize=3.0, width=1.0, style=0, n=None):
    """Error bars: x, y, then the columns of errors has names."""
    cols = [c for e in errs for c in e]
    b = hdr("ar", w) + struct.pack(
        "=4i5f3i",
        axes,
        s,
        replace,
        has,
        capsize,
        width,
        0.0,
        0.0,
        1.0,
        style,
        len(xs) if n is None else n,
        0,
    )
    return b + struct.pack("=%dd" % (len(xs) + len(ys) + len(cols)), *(xs + ys + cols))


def aq(w, axes):
    return (hdr("aq", w) + struct.pack("=i", axes)).ljust(48, b"\0")


def sp(w, scale, width_in, height_in, path):
    return hdr("sp", w) + struct.pack("=2i2d", scale, 0, width_in, height_in) + path + b"\0"


def simple(op, w=0):
    return hdr(op, w)


RED_BLUE = [(0.9, 0.1, 0.1), (0.1, 0.1, 0.9), (0.0, 0.6, 0.0)]
TABLE = [(0.0, 0.0, 0.0, 1.0), (0.5, 0.0, 1.0, 0.0), (1.0, 1.0, 0.0, 0.0)]
SEEDS = {
    "window": [cr(1, 0.05, 0.05, 0.45, 0.35), simple("er", 1), simple("fl")],
    "reshow": [cr(0, 0.1, 0.1, 0.3, 0.3), cr(0, 0.2, 0.2, 0.4, 0.4), simple("er", 0), simple("fl")],
    "destroy": [cr(2, 0.1, 0.1, 0.2, 0.2), simple("de", 2), simple("de", 2), simple("de", 9)],
    "lines": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        st(2, 1, 1, RED_BLUE),
        dr([(1, 1, 0, [0.1, 0.5, 0.9], [0.1, 0.6, 0.2]), (3, 4, 2, [0.0, 1.0], [0.5, 0.5])]),
        simple("fl"),
    ],
    "polygons": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        st(1, 0, 0, RED_BLUE),
        fi(
            [(1, [0.1, 0.9, 0.5], [0.1, 0.1, 0.6]), (2, [0.2, 0.3, 0.3, 0.2], [0.2, 0.2, 0.3, 0.3])]
        ),
        simple("fl"),
    ],
    "raster": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        rh(1, 3, 2, [0.1, 0.1, 0.6, 0.5], [0.1, 0.1, 0.6, 0.5], TABLE),
        rd(1, [0.0, 0.5, 1.0, 1.0, 0.5, 0.0]),
        simple("fl"),
    ],
    "raster_pieces": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        rh(1, 4, 4, [0.0, 0.0, 1.0, 0.7], [0.1, 0.1, 0.9, 0.6], TABLE),
        rd(1, [i / 16.0 for i in range(8)]),
        rd(1, [i / 16.0 for i in range(8, 20)]),
    ],
    "cursor": [cr(1, 0.05, 0.05, 0.45, 0.35), cursor("cc", 3, 0.2, 0.2), cursor("ct", 0)],
    "text": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        st(1, 1, 0, RED_BLUE),
        tx(0.5, 0.2, 30.0, 0.05, 0.5, 1, "Pressure (kPa) \u03b1\u00b2".encode()),
        tx(0.1, 0.1, 0.0, 0.03, 0.0, 9, b"bad \xff\xfe utf-8"),
        tx(0.1, 0.1, 0.0, 0.03, 0.0, 0, b""),
        tm(0.05, b"Label 7"),
        tm(0.0, b"x"),
        simple("fl"),
    ],
    "save": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        dr([(1, 1, 0, [0.1, 0.9], [0.1, 0.3])]),
        tx(0.2, 0.2, 0.0, 0.05, 0.0, 0, b"saved"),
        sv(1, 1, b"fig.png"),
        sv(1, 2, b"fig.png"),
        sv(1, 1, b"fig.svg"),
        sv(1, 1, b"fig.pdf"),
        sv(1, 1, b"fig.txt"),
        sv(4, 1, b"none.png"),
        sv(1, 0, b"fig.png"),
    ],
    "axes": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        ax(1, 2, 2, 0, 1),
        ax(1, 0, 0, 0, 0, (0.1, 0.1, 0.5, 0.9)),
        al(1, 0, 2, (float("nan"), float("nan"), 0.1, 100.0)),
        ab(1, 0, 2, "Panel \u03b1".encode()),
        ab(1, 1, 0, b"time (s)"),
        series(1, 0, 0, 1, 1.5, (0.9, 0.1, 0.1), [0.0, 1.0, 2.0], [1.0, 10.0, 3.0]),
        series(1, 1, 1, 2, 6.0, (0.0, 0.0, 1.0), [0.0, 1.0], [-1.0, 1.0]),
        series(1, 1, 2, 0, 0.0, (0.0, 0.6, 0.0), [0.0, 1.0, 0.5], [0.0, 0.0, 1.0]),
        ad(1, 0, 0, 0, [3.0], [30.0]),
        ad(1, 0, 0, 1, [0.0, 1.0], [2.0, 4.0]),
        ad(1, 0, 0, 3, [0.5], [1.0]),
        ad(1, 0, 0, 2, [0.7], [1.5]),
        ad(1, 0, 0, 0, [0.9], [2.5]),
        ad(1, 0, 0, 5, [0.0, 1.0], [3.0, 5.0]),
        ad(1, 0, 0, 7, [0.2], [1.0]),
        ad(1, 0, 0, 4, [0.4], [2.0]),
        ai(
            1,
            1,
            3,
            2,
            (0.0, 1.0, 0.0, 1.0),
            [(0.0, 0.0, 0.5), (1.0, 1.0, 0.0)],
            float("nan"),
            float("nan"),
            1,
            [0.0, 1.0, 2.0, float("nan")],
        ),
        ae(1, 1, 2, 4, [5.0, 6.0]),
        ae(1, 1, 2, 0, [6.0, 5.0, 4.0, 3.0, 2.0, 1.0]),
        ae(1, 1, 2, 5, [1.0, 2.0]),
        ai(1, 0, 2, 2, (1.0, 10.0, 1.0, 100.0), [(0.0, 0.0, 0.0)] * 2, 0.0, 1.0, 0, [1.0] * 4),
        at(1, 0, 1.0, 5.0, 12.0, "peak \u03b2".encode()),
        at(1, 0, 1.0, 5.0, 0.0, b"no size"),
        ag(1, 0, 0, 0, text="first \u03b1".encode()),
        ag(1, 0, 0, 9, text=b"no such series"),
        ag(1, 0, 1, 0),
        ag(1, 0, 1, 5),
        ag(1, 0, 1, 6),
        ag(1, 0, 2, 1),
        ag(1, 0, 3, 2, 1.5, 2.5, rgb=(1.0, 0.0, 0.0)),
        ag(1, 0, 4, 0, 1.0, 0.5),
        ag(1, 0, 4, 0, 1.0, float("inf")),
        ag(1, 0, 1, -1),
        aq(1, 0),
        aq(1, 5),
        al(1, 1, 0, (1.0, 1.0, float("nan"), float("nan"))),
        simple("fl"),
        sv(1, 1, b"axes.pdf"),
        sp(1, 1, 4.0, 3.0, b"page.svg"),
        sp(1, 1, 0.0, 3.0, b"page.png"),
    ],
    "contour": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        ax(1, 0, 0, 0, 0, (0.1, 0.1, 0.9, 0.9)),
        # A saddle, lines at two levels in one colour, then bands counted.
        ac(
            1,
            0,
            3,
            3,
            (-1.0, 1.0, -1.0, 1.0),
            0,
            [0.5, 1.5],
            0,
            [(1.0, 0.0, 0.0)],
            [0.0, 1.0, 2.0, 1.0, 1.0, 1.0, 2.0, 1.0, 0.0],
            3,
            2.0,
        ),
        ac(
            1,
            0,
            3,
            2,
            (0.0, 2.0, 0.0, 1.0),
            1,
            [],
            4,
            [(0.0, 0.0, 0.5), (1.0, 1.0, 0.0)],
            [0.0, 1.0, float("nan")],
        ),
        ae(1, 0, 1, 3, [3.0, 4.0, 5.0]),
        ae(1, 0, 1, 0, [5.0, 4.0, 3.0, 2.0, 1.0, 0.0]),
        ac(1, 0, 2, 2, (1.0, 0.0, 1.0, 2.0), 1, [1.0], 0, [(0.0, 0.0, 0.0)], [0.0] * 4),
        ac(1, 0, 2, 2, (0.0, 1.0, 0.0, 1.0), 0, [2.0, 1.0], 0, [(0.0, 0.0, 0.0)], [0.0] * 4),
        # Bands at uneven levels with a colour bar, then lines asking for one.
        ac(
            1,
            0,
            2,
            2,
            (0.0, 1.0, 0.0, 1.0),
            3,
            [0.0, 0.5, 3.0],
            0,
            [(0.0, 0.0, 0.5), (1.0, 1.0, 0.0)],
            [0.0, 1.0, 2.0, 2.5],
        ),
        ac(1, 0, 2, 2, (0.0, 1.0, 0.0, 1.0), 2, [1.0], 0, [(0.0, 0.0, 0.0)], [0.0] * 4),
        al(1, 0, 1, (float("nan"), float("nan"), float("nan"), float("nan"))),
        simple("fl"),
        sv(1, 1, b"contour.svg"),
    ],
    "errorbars": [
        cr(1, 0.1, 0.1, 0.5, 0.4),
        ax(1, 1, 1, 0, 0),
        ar(1, 0, -1, 0, 1, [1.0, 2.0, 3.0], [5.0, 1.0, 9.0], [[1.0, 2.0, NAN], [4.0, 0.0, 1.0]]),
        ar(1, 0, 0, 2, 3, [1.0], [2.0], [[0.5], [0.5], [0.1], [NAN]], 6.0, 2.0, 3),
        ar(1, 0, 0, 0, 1, [4.0], [5.0], [[10.0], [0.0]]),
        ar(1, 0, 0, 0, 2, [4.0], [5.0], [[1.0], [1.0]]),
        ar(1, 0, -1, 0, 1, [0.0], [0.0], [[-1.0], [1.0]]),
        ar(1, 0, -1, 1, 1, [0.0], [0.0], [[1.0], [1.0]]),
        ar(1, 0, -1, 0, 1, [0.0, 1.0], [0.0, 1.0], [[1.0], [1.0]], n=9),
        ag(1, 0, 0, 0, text=b"bars"),
        ag(1, 0, 1, 0),
        al(1, 0, 2, (NAN, NAN, NAN, NAN)),
        ad(1, 0, 0, 1, [0.0], [1.0]),
        simple("fl"),
    ],
    "markers": [
        cr(1, 0.05, 0.05, 0.45, 0.35),
        ax(1, 0, 0, 0, 0, (0.1, 0.1, 0.9, 0.9)),
        series(1, 0, 1, 12, 9.0, (0.9, 0.1, 0.1), [0.0, 1.0, 2.0], [1.0, 10.0, 3.0]),
        series(1, 0, 1, 5, 0.0, (0.0, 0.0, 1.0), [], []),
        am(1, 0, 0, 1 | 2 | 4, [], [3.0, 30.0, 0.0], []),
        am(1, 0, 1, 8 | 16 | 32, [(0.0, 0.0, 0.5), (1.0, 1.0, 0.0)], [], [0.5, float("nan")]),
        am(1, 0, 1, 4 | 8 | 16, [(0.0, 0.0, 0.5), (1.0, 1.0, 0.0)], [6.0], [2.0], 2, 0.0, 3.0),
        ad(1, 0, 1, 0, [0.5, 1.5, 2.5], [4.0, 5.0, 6.0]),
        am(1, 0, 2, 4, [], [-1.0], []),
        ag(1, 0, 0, 0, text=b"stars"),
        ag(1, 0, 1, 0),
        sv(1, 1, b"marks.pdf"),
        sv(1, 1, b"marks.svg"),
    ],
    "queries": [simple("gd"), simple("gr", 0), simple("gr", 7), simple("ru")],
    "edges": [
        b"",
        b"cr",
        hdr("xx", 3, 7),
        hdr("dr", 0, -1),
        hdr("st") + struct.pack("=4h", 0, 0, 0, 300),
        rd(0, [1.0]),
        hdr("rd", 0, -5),
        cr(1, 0, 0, 640, 480),
        cr(1, 0.1, 0.1, 0.1, 0.3),
    ],
}


def pack(records):
    return b"".join(struct.pack("<H", len(r)) + r for r in records)


def main():
    out = os.path.join(HERE, "corpus")
    os.makedirs(out, exist_ok=True)
    every = []
    for name, records in SEEDS.items():
        every += records
        with open(os.path.join(out, name), "wb") as f:
            f.write(pack(records))
    with open(os.path.join(out, "everything"), "wb") as f:
        f.write(pack(every))


if __name__ == "__main__":
    main()
