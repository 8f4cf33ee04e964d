#!/usr/bin/python3
"""pngraw.py FILE: decodes an 8-bit grey or indexed, non-interlaced PNG with
zlib alone (no image library) and writes "WIDTH LENGTH" on one line (for an
indexed PNG "WIDTH LENGTH ENTRIES" and then the palette's bytes, red, green
and blue of each entry), then the raw pixel bytes, row after row, to
standard output.  Exit 1 on anything else."""
import struct
import sys
import zlib


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG")
    at, idat, head, plte = 8, b"", None, None
    while at < len(data):
        (n,) = struct.unpack(">I", data[at : at + 4])
        kind, body = data[at + 4 : at + 8], data[at + 8 : at + 8 + n]
        (crc,) = struct.unpack(">I", data[at + 8 + n : at + 12 + n])
        if zlib.crc32(kind + body) != crc:
            sys.exit("bad CRC in " + kind.decode("latin-1"))
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            if len(body) % 3:
                sys.exit("bad PLTE length")
            plte = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + n
    if head is None:
        sys.exit("no IHDR")
    w, l, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (0, 3) or interlace != 0:
        sys.exit("not 8-bit grey or indexed, non-interlaced")
    if (colour == 3) != (plte is not None):
        sys.exit("a palette without indices or indices without a palette")
    raw = zlib.decompress(idat)
    if len(raw) != l * (w + 1):
        sys.exit("wrong amount of image data")
    out, prev = bytearray(), bytearray(w)
    for r in range(l):
        kind, row = raw[r * (w + 1)], bytearray(raw[r * (w + 1) + 1 : (r + 1) * (w + 1)])
        for i in range(w):
            a = row[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                row[i] = (row[i] + pred) & 255
            elif kind != 0:
                sys.exit("bad filter type")
        out += row
        prev = row
    if colour == 3:
        entries = len(plte) // 3
        if max(out, default=0) >= entries:
            sys.exit("an index beyond the palette")
        sys.stdout.buffer.write(b"%d %d %d\n" % (w, l, entries) + plte + bytes(out))
    else:
        sys.stdout.buffer.write(b"%d %d\n" % (w, l) + bytes(out))


if __name__ == "__main__":
    main(sys.argv[1])
