"""What the package refuses before anything is sent, each with the reason in
words: line styles by name or number, line widths, 16-bit fields."""

import numbers

# The dash patterns by name; the numbers are the server's (docs/protocol.md,
# "Line styles"): 4 is even dashes, 6 short dashes far apart, 3 a long and a
# short dash.
STYLES = {"solid": 1, "dashed": 4, "dotted": 6, "dashdot": 3}


def _styles_text():
    return ", ".join('"%s"' % n for n in STYLES) + " or a number 1 to 6"


def i16(v, what):
    v = int(v)
    if not -32768 <= v <= 32767:
        raise ValueError("%s %d does not fit 16 bits" % (what, v))
    return v


def whole(v, what):
    """v as an int when it is a whole number (an int, a numpy integer, or a
    float such as 2.0), else None."""
    if isinstance(v, bool):
        return None
    if isinstance(v, numbers.Integral):
        return int(v)
    if isinstance(v, numbers.Real) and float(v).is_integer():
        return int(v)
    return None


def style(v):
    """A line style: one of STYLES' names, or a number 1 to 6."""
    if isinstance(v, str):
        if v not in STYLES:
            raise ValueError("style %r: use %s" % (v, _styles_text()))
        return STYLES[v]
    n = whole(v, "style")
    if n is None or not 1 <= n <= 6:
        raise ValueError("style %r: use %s" % (v, _styles_text()))
    return n


def width(v):
    """A line width: a whole number of user units, 0 the thinnest line.
    Refused rather than rounded, so what is drawn is what was asked for."""
    n = whole(v, "width")
    if n is None:
        raise ValueError(
            "width %r: line widths are whole user units (0 is the thinnest line)" % (v,)
        )
    if not 0 <= n <= 32767:
        raise ValueError("width %d: line widths are 0 to 32767 user units" % n)
    return n
