"""Writes the reference of the pv5 package as pydoc renders it, as plain
text, into the file named by the first argument:

    python3 write_reference.py OUT.txt

The package is taken from this folder.  pydoc's FILE sections name the
folder the text was made from, which means nothing where it is installed,
so they are left out.
"""

import pydoc
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import pv5  # noqa: E402
import pv5.axes  # noqa: E402
import pv5.colors  # noqa: E402
import pv5.errors  # noqa: E402
import pv5.quick  # noqa: E402
import pv5.server  # noqa: E402
import pv5.window  # noqa: E402

# The package page, then each public module: the server, its windows and
# axes, the colours, the quick look and the error.
MODULES = [pv5, pv5.server, pv5.window, pv5.axes, pv5.colors, pv5.quick, pv5.errors]


def main(out):
    parts = []
    for m in MODULES:
        text = pydoc.render_doc(m, "Python reference: %s", renderer=pydoc.plaintext)
        parts.append(re.sub(r"\nFILE\n(    .*\n)+", "\n", text))
    Path(out).write_text(
        "The Python package pv5, version %s\n\n" % pv5.__version__ + "\n\n".join(parts)
    )


if __name__ == "__main__":
    main(sys.argv[1])
