"""A build backend for the pv5 package with the standard library alone.

It writes a pure-Python wheel of the folder pv5/ (plus pv5/_where.py, which
records the checkout it was built from, so that an installed package still
finds that checkout's build of libpv5client.so and pv5, and pv5/_version.py,
the version of CMake's project() in that checkout) and a plain sdist.
"""

import base64
import hashlib
import io
import os
import re
import tarfile
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
NAME = "pv5"


def _version():
    """The tree's one version, from CMake's project() in the checkout, or,
    building from an sdist, from the PKG-INFO it carries."""
    cmake = HERE.parent / "CMakeLists.txt"
    if cmake.is_file():
        m = re.search(r"project\(\s*pv5suite\s+VERSION\s+([0-9.]+)", cmake.read_text())
        if m:
            return m.group(1)
    info = HERE / "PKG-INFO"
    if info.is_file():
        m = re.search(r"^Version: (\S+)$", info.read_text(), re.M)
        if m:
            return m.group(1)
    raise RuntimeError("no version: neither %s nor %s says one" % (cmake, info))


VERSION = _version()
SUMMARY = (
    "Plot windows, curves, fills, false-colour images and a cross-hair cursor"
    " drawn by the pv5 display server"
)


def _metadata():
    return (
        "Metadata-Version: 2.1\n"
        "Name: %s\nVersion: %s\nSummary: %s\nRequires-Python: >=3.8\nRequires-Dist: numpy\n"
        % (NAME, VERSION, SUMMARY)
    )


def _sources():
    for p in sorted((HERE / NAME).rglob("*.py")):
        if p.name != "_where.py" and "__pycache__" not in p.parts:
            yield p


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    distinfo = "%s-%s.dist-info" % (NAME, VERSION)
    files = []
    for p in _sources():
        files.append((p.relative_to(HERE).as_posix(), p.read_bytes()))
    files.append(("%s/_where.py" % NAME, ("SOURCE = %r\n" % str(HERE.parent)).encode()))
    files.append(("%s/_version.py" % NAME, ("VERSION = %r\n" % VERSION).encode()))
    files.append(("%s/METADATA" % distinfo, _metadata().encode()))
    files.append(
        (
            "%s/WHEEL" % distinfo,
            b"Wheel-Version: 1.0\nGenerator: pv5_build\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
        )
    )
    files.append(("%s/top_level.txt" % distinfo, (NAME + "\n").encode()))
    record = [_record_line(n, d) for n, d in files] + ["%s/RECORD,," % distinfo]
    files.append(("%s/RECORD" % distinfo, ("\n".join(record) + "\n").encode()))
    wheel = "%s-%s-py3-none-any.whl" % (NAME, VERSION)
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w", zipfile.ZIP_DEFLATED) as z:
        for n, d in files:
            z.writestr(n, d)
    return wheel


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (NAME, VERSION)
    name = base + ".tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as t:
        for p in [HERE / "pyproject.toml", HERE / "pv5_build.py"] + list(_sources()):
            t.add(str(p), arcname="%s/%s" % (base, p.relative_to(HERE).as_posix()))
        info = tarfile.TarInfo("%s/PKG-INFO" % base)
        data = _metadata().encode()
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
    return name
