#!/usr/bin/env python3
"""Tests of tools/figure/make_figure.py: the committed content is what the tool writes, the
tool writes the same every run, and the atlas picture is laid out as the colorizer expects."""

import os
import struct
import sys
import tempfile
import unittest
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "figure"))

import make_figure  # noqa: E402


def read_png(data):
    """(width, height, rows of RGBA bytes, top row first), checking signature and CRCs."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header, kinds = 8, b"", None, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        kinds.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        raise ValueError("chunks out of order: %r" % kinds)
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError("expected 8-bit RGBA without interlacing")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prev[i]
            upleft = prev[i - 4] if i >= 4 else 0
            if filt == 1:
                line[i] = (line[i] + left) & 255
            elif filt == 2:
                line[i] = (line[i] + up) & 255
            elif filt == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif filt == 4:
                p = left + up - upleft
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else upleft)
                line[i] = (line[i] + pred) & 255
            elif filt != 0:
                raise ValueError("unknown filter %d" % filt)
        rows.append(bytes(line))
        prev = line
    return width, height, rows


class MakeFigureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = make_figure.outputs()

    def test_the_committed_content_is_what_the_tool_writes(self):
        content = os.path.join(ROOT, "content")
        self.assertEqual(make_figure.main(["--check", "--out", content]), 0,
                         "content/ is out of date: run tools/figure/make_figure.py")

    def test_every_run_writes_the_same_bytes(self):
        self.assertEqual(make_figure.outputs(), self.files)
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(make_figure.main(["--out", out]), 0)
            self.assertEqual(make_figure.main(["--check", "--out", out]), 0)
            # A changed file is reported.
            with open(os.path.join(out, "animators", "Critter.json"), "a") as f:
                f.write(" ")
            self.assertEqual(make_figure.main(["--check", "--out", out]), 1)

    def test_the_atlas_has_a_flat_cell_per_part_and_colour_row_with_eyes_in_the_skin_cells(self):
        width, height, rows = read_png(self.files["textures/CritterAtlas.png"])
        self.assertEqual((width, height), (320, 320))
        cell = 64
        for row, colours in enumerate(make_figure.ATLAS_COLORS + [make_figure.ATLAS_COLORS[0]]):
            for part, colour in enumerate(colours):
                seen = {}
                for y in range(row * cell, (row + 1) * cell):
                    for x in range(part * cell, (part + 1) * cell):
                        px = rows[y][x * 4:x * 4 + 4]
                        seen[px] = seen.get(px, 0) + 1
                expected = bytes(colour) + b"\xff"
                if part == 0:
                    eyes = bytes(make_figure.EYE_COLOR) + b"\xff"
                    self.assertEqual(set(seen), {expected, eyes}, (row, part))
                    self.assertEqual(seen[eyes], 24 * 24)
                    self.assertLess(sum(make_figure.EYE_COLOR), sum(colour) / 2, "eyes are darker than the skin")
                else:
                    self.assertEqual(set(seen), {expected}, (row, part))

    def test_every_part_coordinate_samples_its_colour_in_row_zero_and_lower_rows_after_the_shift(self):
        width, height, rows = read_png(self.files["textures/CritterAtlas.png"])
        size = make_figure.COLOR_SIZE

        def sample(u, v):
            # v = 1 is the top of the picture; coordinates repeat.
            u, v = u % 1.0, v % 1.0
            x = min(int(u * width), width - 1)
            y = min(int((1.0 - v) * height), height - 1)
            return tuple(rows[y][x * 4:x * 4 + 3])

        for k in range(make_figure.COLOR_ROWS):
            for name, uv in make_figure.UV_OF.items():
                u, v = uv[0], uv[1] + 1.0 - size * k  # what the colorizer does for colour k
                if name == "Eyes":
                    self.assertEqual(sample(u, v), make_figure.EYE_COLOR, (name, k))
                else:
                    part = make_figure.PARTS.index(name)
                    self.assertEqual(sample(u, v), make_figure.ATLAS_COLORS[k][part], (name, k))


if __name__ == "__main__":
    unittest.main(verbosity=2)
