"""The package's one vocabulary: what a colour, a line style, a marker and
a line width may be called, resolved here for Window and Axes alike, so a
name means the same through every call and the same mistake raises the
same error.

A colour is a name ("red", "steelblue"), a hex string ("#1f77b4", "#f00"),
an (r, g, b) triple of numbers 0..1, one of the default cycle "C0".."C9"
(the colours successive curves take when none is given), or an int, which
is an index into the server's line colour table as it stands (see
colors.Palette, which turns the others into indices).
"""

import numbers

# The default cycle: the colours of curves drawn without one.
CYCLE = [
    "#1f77b4",
    "#ff7f0e",
    "#2ca02c",
    "#d62728",
    "#9467bd",
    "#8c564b",
    "#e377c2",
    "#7f7f7f",
    "#bcbd22",
    "#17becf",
]

NAMES = {
    "black": "#000000",
    "white": "#ffffff",
    "red": "#ff0000",
    "green": "#008000",
    "lime": "#00ff00",
    "blue": "#0000ff",
    "cyan": "#00ffff",
    "magenta": "#ff00ff",
    "yellow": "#ffff00",
    "orange": "#ffa500",
    "purple": "#800080",
    "brown": "#a52a2a",
    "pink": "#ffc0cb",
    "grey": "#808080",
    "gray": "#808080",
    "lightgrey": "#d3d3d3",
    "lightgray": "#d3d3d3",
    "darkgrey": "#a9a9a9",
    "darkgray": "#a9a9a9",
    "olive": "#808000",
    "navy": "#000080",
    "teal": "#008080",
    "maroon": "#800000",
    "gold": "#ffd700",
    "steelblue": "#4682b4",
    "darkgreen": "#006400",
    "darkred": "#8b0000",
    "skyblue": "#87ceeb",
    "k": "#000000",
    "w": "#ffffff",
    "r": "#ff0000",
    "g": "#008000",
    "b": "#0000ff",
    "c": "#00bfbf",
    "m": "#bf00bf",
    "y": "#bfbf00",
}

# The line styles by name; the numbers are the server's dash patterns
# (docs/protocol.md, "Line styles"): 4 is even dashes, 6 short dashes far
# apart, 3 a long and a short dash.  STYLES holds the four names every
# message offers (pv5.STYLES); the table below it adds the short forms and
# names for the server's other two patterns, taken by the same calls.
STYLES = {"solid": 1, "dashed": 4, "dotted": 6, "dashdot": 3}
_ALL_STYLES = dict(
    STYLES,
    **{
        "-": 1,
        "densely dashed": 2,  # 3, 1
        "-.": 3,  # 3, 4, 3, 1
        "--": 4,  # 4, 4
        "dashdotdot": 5,  # 3, 4, 3, 1, 3, 1
        ":": 6,  # 4, 7: the sparsest pattern the server has
        "loosely dashed": 6,
    }
)
_STYLE_WORDS = ", ".join('"%s"' % n for n in STYLES) + " or a number 1 to 6"

# Markers of Axes.scatter: name -> the server's shape (PV5C_AX_* in
# pv5axes.h, as pv5c_marker and pv5ctl's "mark" name them): a letter and a
# word each; "dot" is the older name of a circle, "." the point, a circle
# half the size.
MARKERS = {
    "o": 0,
    "circle": 0,
    "dot": 0,
    "s": 1,
    "square": 1,
    "+": 2,
    "plus": 2,
    "x": 3,
    "cross": 3,
    ".": 4,
    "point": 4,
    "^": 5,
    "triangle_up": 5,
    "v": 6,
    "triangle_down": 6,
    "<": 7,
    "triangle_left": 7,
    ">": 8,
    "triangle_right": 8,
    "d": 9,
    "diamond": 9,
    "p": 10,
    "pentagon": 10,
    "h": 11,
    "hexagon": 11,
    "*": 12,
    "star": 12,
    "|": 13,
    "vline": 13,
    "_": 14,
    "hline": 14,
}
# The shapes drawn as strokes only (plus, cross, vline, hline): filled or
# not, they are the same.
STROKED = {2, 3, 13, 14}


def whole(v):
    """v as an int when it is a whole number (an int, a numpy integer, or a
    float such as 2.0), else None."""
    if isinstance(v, bool):
        return None
    if isinstance(v, numbers.Integral):
        return int(v)
    if isinstance(v, numbers.Real) and float(v).is_integer():
        return int(v)
    return None


def i16(v, what):
    """v as an int that fits the 16 bits of its record field."""
    v = int(v)
    if not -32768 <= v <= 32767:
        raise ValueError("%s %d does not fit 16 bits" % (what, v))
    return v


def style(v, what=None):
    """The server's style number of a style name (any case) or a whole
    number 1 to 6.  ValueError otherwise, saying what: by default "style"
    and the value given."""
    if isinstance(v, str):
        n = _ALL_STYLES.get(v.strip().lower())
    else:
        n = whole(v)
        if n is not None and not 1 <= n <= 6:
            n = None
    if n is None:
        raise ValueError("%s: use %s" % (what or "style %r" % (v,), _STYLE_WORDS))
    return n


def width(v):
    """A line width: a whole number of user units, 0 the thinnest line.
    Refused rather than rounded, so what is drawn is what was asked for."""
    n = whole(v)
    if n is None:
        raise ValueError(
            "width %r: line widths are whole user units (0 is the thinnest line)" % (v,)
        )
    if not 0 <= n <= 32767:
        raise ValueError("width %d: line widths are 0 to 32767 user units" % n)
    return n


def marker(name, what="marker"):
    """The server's shape (PV5C_AX_*) of a marker name."""
    key = str(name).strip().lower()
    if key not in MARKERS:
        raise ValueError(
            "%s: unknown marker %r (known: %s)" % (what, name, ", ".join(sorted(MARKERS)))
        )
    return MARKERS[key]


def _hex(s):
    h = s[1:]
    if len(h) == 3:
        h = "".join(c * 2 for c in h)
    if len(h) != 6:
        raise ValueError
    return tuple(int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb(color, what="color"):
    """(r, g, b), each 0..1, of a colour given by name, hex string, "Cn" or
    triple; ValueError naming `what` otherwise."""
    if isinstance(color, str):
        s = color.strip().lower()
        if len(s) == 2 and s[0] == "c" and s[1].isdigit():
            return _hex(CYCLE[int(s[1])])
        if s in NAMES:
            return _hex(NAMES[s])
        if s.startswith("#"):
            try:
                return _hex(s)
            except ValueError:
                pass
        raise ValueError(
            '%s: unknown colour %r (a name such as "red", "#1f77b4", "C0"..'
            '"C9" or an (r, g, b) triple)' % (what, color)
        )
    try:
        t = tuple(float(v) for v in color)
    except TypeError:
        raise ValueError("%s: %r is not a colour" % (what, color)) from None
    if len(t) != 3 or not all(0.0 <= v <= 1.0 for v in t):
        raise ValueError("%s: %r is not an (r, g, b) triple of numbers 0..1" % (what, color))
    return t


def index(color):
    """color as a colour table index when it is one (a number of any kind),
    else None: a name, string or triple is the palette's to enter."""
    if isinstance(color, numbers.Real) and not isinstance(color, bool):
        return i16(color, "color")
    return None
