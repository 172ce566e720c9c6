#!/usr/bin/env python3
"""Draws Hueport's module icon and writes it as Hueport.ico beside this file.

The icon is a hue ring on the dark dashboard tile. Each size is rendered
from the same shapes with 4 x 4 supersampling, so the small sizes stay
crisp without hand-made pixel art. Sizes up to 128 are stored as 32-bit
bitmaps with an AND mask (what every Windows reads); 256 is stored as PNG,
as Windows expects for that size, which keeps the DLL small.

Run it after changing the drawing: python3 src/hueport/make_icon.py
"""
import colorsys
import math
import os
import struct
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256]
SUPERSAMPLE = 4

TILE_TOP = (0x1D, 0x30, 0x52)
TILE_BOTTOM = (0x0F, 0x20, 0x3F)
TILE_BORDER = (0x2B, 0x42, 0x69)
CENTRE = (0xE8, 0xEE, 0xF8)


def inside_rounded_rect(x, y, inset, radius):
    lo, hi = inset, 1.0 - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def sample(x, y, size):
    """Colour (r, g, b) of one point in unit coordinates, or None outside."""
    # Small icons get a relatively thicker border and ring so they do not
    # dissolve into single grey pixels.
    border = max(0.03, 1.2 / size)
    if not inside_rounded_rect(x, y, 0.02, 0.2):
        return None
    if not inside_rounded_rect(x, y, 0.02 + border, 0.2 - border):
        return TILE_BORDER
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    outer, inner = 0.37, (0.17 if size >= 32 else 0.14)
    if inner <= r <= outer:
        # Red at the top, hues running clockwise like a colour wheel.
        hue = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
        rr, gg, bb = colorsys.hls_to_rgb(hue, 0.60, 0.80)
        return (round(rr * 255), round(gg * 255), round(bb * 255))
    if r <= inner * 0.45:
        return CENTRE
    t = y
    return tuple(round(a + (b - a) * t) for a, b in zip(TILE_TOP, TILE_BOTTOM))


def render(size):
    """Rows top to bottom of (r, g, b, a), colours not premultiplied."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, size)
                    if c is not None:
                        hits += 1
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / hits), round(acc[1] / hits), round(acc[2] / hits),
                            round(255 * hits / (n * n))))
        rows.append(row)
    return rows


def bmp_image(size, rows):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def png_image(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)
    ihdr = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            chunk(b'IEND', b''))


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_image(size, rows) if size >= 256 else bmp_image(size, rows)))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'Hueport.ico')
    with open(path, 'wb') as f:
        f.write(out)
    print(f'{path}: {len(images)} images, {len(out)} bytes')


if __name__ == '__main__':
    main()
