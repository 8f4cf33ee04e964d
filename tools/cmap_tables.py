#!/usr/bin/env python3
"""Writes src/cmap/cmap_tables.inc, the anchor tables of the colour maps
with published values, from a plotting library's own data files.

The perceptual maps (viridis, plasma, inferno, magma, cividis), twilight and
turbo are lists of colours; coolwarm and RdBu are evenly spaced anchors of
a diverging scale.  The files are read as text (ast), not imported, so the
library itself need not work here; the build needs only the table written.

    python3 tools/cmap_tables.py [/usr/lib/python3/dist-packages/matplotlib] \
        > src/cmap/cmap_tables.inc
"""

import ast
import os
import sys

LISTED = ["viridis", "plasma", "inferno", "magma", "cividis", "twilight", "turbo"]


def assignments(path):
    """Top-level NAME = literal assignments of a Python file, evaluated."""
    out = {}
    with open(path) as f:
        tree = ast.parse(f.read(), path)
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1:
            t = node.targets[0]
            if isinstance(t, ast.Name):
                try:
                    out[t.id] = ast.literal_eval(node.value)
                except ValueError:
                    pass
    return out


def segments(data):
    """Anchors of a {red, green, blue: [(x, y0, y1), ...]} map whose x are
    evenly spaced and shared by the three components."""
    xs = [s[0] for s in data["red"]]
    n = len(xs)
    for c in ("red", "green", "blue"):
        assert [s[0] for s in data[c]] == xs, c
        assert all(s[1] == s[2] for s in data[c]), c
    assert all(abs(x - i / (n - 1)) < 1e-9 for i, x in enumerate(xs))
    return [(data["red"][i][1], data["green"][i][1], data["blue"][i][1]) for i in range(n)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/python3/dist-packages/matplotlib"
    listed = assignments(os.path.join(root, "_cm_listed.py"))
    linear = assignments(os.path.join(root, "_cm.py"))
    maps = [(name, listed["_%s_data" % name]) for name in LISTED]
    maps.append(("coolwarm", segments(linear["_coolwarm_data"])))
    maps.append(("RdBu", list(linear["_RdBu_data"])))
    print("// Written by tools/cmap_tables.py from the published values; do not edit.")
    print("// clang-format off")
    for name, rows in maps:
        print("const double k_%s[%d][3] = {" % (name, len(rows)))
        for r in rows:
            print("    {%r, %r, %r}," % tuple(float(v) for v in r))
        print("};")
    print("// clang-format on")


if __name__ == "__main__":
    main()
