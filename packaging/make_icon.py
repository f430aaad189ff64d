#!/usr/bin/env python3
"""Draws paraindent's icon and writes it as a Windows .ico file.

    python3 make_icon.py OUT.ico

The picture: a sheet of paper with its corner turned down and two paragraphs
of text on it, the first line of each set in by a blue mark, which is what
the program does to a manuscript. It is drawn on a grid of 16 units, so
that at 16, 32, 48 and 256 pixels every straight edge falls on a pixel's edge
and only the fold's diagonal is shaded. The sizes up to 48 are stored as
bitmaps, which every Windows reads; 256 as PNG, as Windows expects for that
size. Only the standard library is used, and the output is the same bytes
every time.
"""

import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4  # per axis in each pixel, for the diagonal's shading

PAPER = (255, 255, 255, 255)
EDGE = (60, 70, 80, 255)
FOLD = (214, 221, 229, 255)
TEXT = (74, 85, 99, 255)
MARK = (36, 110, 214, 255)

# The sheet, with its top right corner cut for the fold, and the fold.
SHEET = ((2, 1), (11, 1), (14, 4), (14, 15), (2, 15))
FLAP = ((11, 1), (14, 4), (11, 4))
# Lines of text as (left, top, right), one unit high; a paragraph's first line
# starts further in, after its mark.
LINES = ((6, 4, 10), (4, 6, 12), (4, 8, 9), (6, 10, 12), (4, 12, 10))
MARKS = ((4, 4), (4, 10))


def Edges(polygon):
    """Each edge as (a, b, c) with a*x + b*y + c the distance inside it, for
    a convex polygon whose corners go clockwise on a y-down grid."""
    edges = []
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        a, b = y0 - y1, x1 - x0
        length = (a * a + b * b) ** 0.5
        a, b = a / length, b / length
        edges.append((a, b, -(a * x0 + b * y0)))
    return edges


def Depth(edges, x, y):
    """How far (x, y) is inside the polygon; negative outside."""
    return min(a * x + b * y + c for a, b, c in edges)


def Draw(size):
    """The icon at `size` pixels: rows of (r, g, b, a), top row first."""
    scale = size / 16
    # The outline's width in units: one pixel at the small sizes, a little
    # more at the large ones, always a whole number of pixels.
    edge = max(1, round(size / 32)) / scale
    sheet, flap = Edges(SHEET), Edges(FLAP)

    def Colour(x, y):
        for left, top, right in LINES:
            if left <= x < right and top <= y < top + 1:
                return TEXT
        for left, top in MARKS:
            if left <= x < left + 1 and top <= y < top + 1:
                return MARK
        depth = Depth(flap, x, y)
        if depth > 0:
            return FOLD if depth > edge else EDGE
        depth = Depth(sheet, x, y)
        if depth > 0:
            return PAPER if depth > edge else EDGE
        return None

    rows = []
    for row in range(size):
        pixels = []
        for column in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = Colour((column + (sx + 0.5) / SAMPLES) / scale,
                                    (row + (sy + 0.5) / SAMPLES) / scale)
                    if colour:
                        for i in range(3):
                            total[i] += colour[i]
                        total[3] += 1
            covered = total[3]
            if covered:
                pixels.append(tuple(round(total[i] / covered) for i in range(3)) +
                              (round(255 * covered / SAMPLES ** 2),))
            else:
                pixels.append((0, 0, 0, 0))
        rows.append(pixels)
    return rows


def Bitmap(rows):
    """The classic icon image: a header, 32-bit BGRA rows from the bottom up,
    then the 1-bit mask (set where the picture is clear), rows padded to 32 bits."""
    size = len(rows)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for column, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def Png(rows):
    size = len(rows)

    def Chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    raw = b"".join(b"\0" + b"".join(bytes(pixel) for pixel in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            Chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            Chunk(b"IDAT", zlib.compress(raw, 9)) + Chunk(b"IEND", b""))


def Icon():
    images = [Png(Draw(size)) if size == 256 else Bitmap(Draw(size)) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for size, image in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                 len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(Icon())
