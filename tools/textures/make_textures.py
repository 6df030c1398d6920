#!/usr/bin/env python3
"""Writes the game's procedural pictures: textures (content/textures/) and UI sprites
(content/sprites/): button backs, the ability icons, stars, the pause sign, the vignette.

Run from anywhere: python3 tools/textures/make_textures.py
Standard library only; the output is the same on every run. Shapes are filled with 4x4
supersampling, so edges are smooth.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) ints 0..255; y = 0 is the top row of the picture."""
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y))
        rows.append(bytes(row))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------
# Shapes in unit coordinates: (0, 0) top left, (1, 1) bottom right of the picture.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        n = len(points)
        hit = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def thick_line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def star(cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def render(size, layers, background=(0, 0, 0, 0)):
    """layers: list of (shape, (r, g, b, a)) painted in order over the background."""
    samples = 4
    def pixel(px, py):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(samples):
            for sx in range(samples):
                x = (px + (sx + 0.5) / samples) / size
                y = (py + (sy + 0.5) / samples) / size
                col = list(background)
                for shape, c in layers:
                    if shape(x, y):
                        a = c[3] / 255.0
                        for k in range(3):
                            col[k] = c[k] * a + col[k] * (1 - a)
                        col[3] = c[3] + col[3] * (1 - a)
                for k in range(4):
                    acc[k] += col[k]
        n = samples * samples
        return tuple(v / n for v in acc)
    return pixel


WHITE = (255, 255, 255, 255)
INK = (40, 44, 52, 255)


def icons():
    """The ability icons: white shapes with a dark outline feel, drawn on transparency."""
    return {
        # A critter standing with arms spread: blocks the way.
        "IconBlocker": [
            (circle(0.5, 0.2, 0.1), WHITE),
            (rect(0.42, 0.3, 0.58, 0.66), WHITE),
            (thick_line(0.12, 0.38, 0.88, 0.38, 0.1), WHITE),
            (thick_line(0.45, 0.62, 0.36, 0.9, 0.1), WHITE),
            (thick_line(0.55, 0.62, 0.64, 0.9, 0.1), WHITE),
        ],
        # A rising staircase.
        "IconBridge": [
            (polygon([(0.08, 0.88), (0.08, 0.74), (0.3, 0.74), (0.3, 0.6), (0.52, 0.6), (0.52, 0.46),
                      (0.74, 0.46), (0.74, 0.32), (0.92, 0.32), (0.92, 0.88)]), WHITE),
        ],
        # Two chevrons: faster.
        "IconRush": [
            (polygon([(0.12, 0.2), (0.32, 0.2), (0.6, 0.5), (0.32, 0.8), (0.12, 0.8), (0.4, 0.5)]), WHITE),
            (polygon([(0.45, 0.2), (0.65, 0.2), (0.93, 0.5), (0.65, 0.8), (0.45, 0.8), (0.73, 0.5)]), WHITE),
        ],
        # A burst.
        "IconExplode": [
            (star(0.5, 0.5, 0.46, 0.24, points=9), (255, 190, 60, 255)),
            (star(0.5, 0.5, 0.26, 0.13, points=9), WHITE),
        ],
        # An arrow up over a hop.
        "IconJump": [
            (polygon([(0.5, 0.08), (0.82, 0.42), (0.62, 0.42), (0.62, 0.7), (0.38, 0.7), (0.38, 0.42), (0.18, 0.42)]), WHITE),
            (rect(0.12, 0.8, 0.88, 0.9), WHITE),
        ],
        # A round bomb with a lit fuse.
        "IconBomb": [
            (circle(0.45, 0.58, 0.32), WHITE),
            (thick_line(0.62, 0.3, 0.75, 0.16, 0.08), WHITE),
            (star(0.8, 0.12, 0.11, 0.05, points=6), (255, 190, 60, 255)),
        ],
        # The trefoil: everything goes up.
        "IconNuke": [
            (circle(0.5, 0.5, 0.47), (255, 210, 60, 255)),
            (minus(union(*[polygon([(0.5, 0.5),
                                     (0.5 + 0.4 * math.cos(a - 0.52), 0.5 + 0.4 * math.sin(a - 0.52)),
                                     (0.5 + 0.4 * math.cos(a), 0.5 + 0.4 * math.sin(a)),
                                     (0.5 + 0.4 * math.cos(a + 0.52), 0.5 + 0.4 * math.sin(a + 0.52))])
                            for a in (-math.pi / 2, math.pi / 6, 5 * math.pi / 6)]),
                   circle(0.5, 0.5, 0.11)), INK),
            (circle(0.5, 0.5, 0.07), INK),
        ],
        # Fast forward.
        "IconSpeed": [
            (polygon([(0.1, 0.22), (0.5, 0.5), (0.1, 0.78)]), WHITE),
            (polygon([(0.5, 0.22), (0.9, 0.5), (0.5, 0.78)]), WHITE),
        ],
        "IconPause": [
            (rounded_rect(0.22, 0.18, 0.42, 0.82, 0.04), WHITE),
            (rounded_rect(0.58, 0.18, 0.78, 0.82, 0.04), WHITE),
        ],
        "HintArrow": [
            (polygon([(0.5, 0.92), (0.9, 0.5), (0.65, 0.5), (0.65, 0.08), (0.35, 0.08), (0.35, 0.5), (0.1, 0.5)]),
             (255, 230, 80, 255)),
        ],
    }


def stars():
    shine = (255, 255, 255, 90)
    out = {}
    for name, col in (("StarGold", (255, 205, 40, 255)), ("StarSilver", (205, 214, 226, 255)),
                      ("StarBronze", (214, 137, 74, 255)), ("StarNone", (90, 96, 110, 200))):
        out[name] = [(star(0.5, 0.53, 0.48, 0.21), col), (star(0.44, 0.45, 0.18, 0.08), shine)]
    return out


def vignette(x, y, n=256):
    d = math.hypot((x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1) / math.sqrt(2)
    a = max(0.0, min(1.0, (d - 0.35) / 0.65)) ** 1.6
    return (120, 0, 0, a * 255)


def blob(x, y, n=64):
    d = math.hypot((x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1)
    a = max(0.0, 1 - d) ** 1.5
    return (255, 255, 255, a * 255)


def main():
    textures = os.path.join(CONTENT, "textures")
    sprites = os.path.join(CONTENT, "sprites")
    os.makedirs(textures, exist_ok=True)
    os.makedirs(sprites, exist_ok=True)
    write_png(os.path.join(textures, "BlobShadow.png"), 64, 64, blob)
    # A button back for nine-slicing: rounded, white (tinted by the image colour), a soft rim.
    write_png(os.path.join(sprites, "ButtonBack.png"), 64, 64,
              render(64, [(rounded_rect(0.02, 0.02, 0.98, 0.98, 0.22), (30, 36, 46, 230)),
                          (rounded_rect(0.08, 0.08, 0.92, 0.92, 0.17), (255, 255, 255, 255))]))
    write_png(os.path.join(sprites, "Panel.png"), 64, 64,
              render(64, [(rounded_rect(0.0, 0.0, 1.0, 1.0, 0.25), (255, 255, 255, 255))]))
    write_png(os.path.join(sprites, "Vignette.png"), 256, 256, vignette)
    for name, layers in {**icons(), **stars()}.items():
        write_png(os.path.join(sprites, name + ".png"), 96, 96, render(96, layers))


if __name__ == "__main__":
    main()
