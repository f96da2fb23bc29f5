#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_png: small PNG files of each colour type, bit depth and
interlacing the decoder turns into RGBA, one with a transparency chunk."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def adam7(rows, width, height, pixel_bytes):
    """The scanlines of the seven interlace passes of 8-bit-per-sample rows."""
    out = b""
    for x0, y0, dx, dy in ADAM7:
        xs = range(x0, width, dx)
        for y in range(y0, height, dy):
            if xs:
                out += b"\0" + b"".join(rows[y][x * pixel_bytes:(x + 1) * pixel_bytes] for x in xs)
    return out


def png(width, height, colour, depth, rows, interlace=0, extra=(), pixel_bytes=3):
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = adam7(rows, width, height, pixel_bytes) if interlace else b"".join(b"\0" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
    for kind, data in extra:
        out += chunk(kind, data)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def main():
    os.makedirs(HERE, exist_ok=True)
    files = {
        "gray1.png": png(4, 2, 0, 1, [b"\xa0", b"\x50"]),
        "gray8.png": png(4, 2, 0, 8, [bytes([0, 85, 170, 255])] * 2),
        "gray16_alpha.png": png(2, 2, 4, 16, [bytes(range(8)), bytes(range(8, 16))]),
        "rgb8.png": png(2, 2, 2, 8, [bytes(range(6)), bytes(range(6, 12))]),
        "rgba8.png": png(2, 2, 6, 8, [bytes(range(8)), bytes(range(8, 16))]),
        "rgb16.png": png(1, 2, 2, 16, [bytes(range(6)), bytes(range(6, 12))]),
        "palette4_trns.png": png(4, 2, 3, 4, [b"\x01\x23", b"\x32\x10"],
                                 extra=[(b"PLTE", bytes(range(12))), (b"tRNS", b"\x00\x80")]),
        "interlaced.png": png(3, 3, 2, 8, [bytes(range(9))] * 3, interlace=1),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
