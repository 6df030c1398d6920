#!/usr/bin/env python3
"""Writes the small procedural textures of the game into content/textures/.

Run from anywhere: python3 tools/textures/make_textures.py
Standard library only; the output is the same on every run.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "content", "textures")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes; y = 0 is the top row of the file."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def blob(x, y, n=64):
    # White with alpha falling off from the centre: blob shadows, smoke, splashes.
    d = math.hypot((x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1)
    a = max(0.0, 1 - d) ** 1.5
    return (255, 255, 255, int(round(a * 255)))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "BlobShadow.png"), 64, 64, blob)


if __name__ == "__main__":
    main()
