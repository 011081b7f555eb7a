#!/usr/bin/env python3
"""Draws the program's icon (run once; the PNGs and the SVG are committed):
a panel gauge with a green-amber-red scale and its needle on a blue tile,
as PNGs at the sizes desktops use and as a scalable SVG of the same shapes.
Plain zlib PNG writer, so no imaging package is needed."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Shapes in a 0..1 square, y downwards.
TILE_INSET, TILE_RADIUS = 0.04, 0.2
TILE_TOP, TILE_BOTTOM = (0x2B, 0x6C, 0xB8), (0x14, 0x3D, 0x73)
CX, CY = 0.5, 0.54
FACE_R = 0.38
FACE = (0xF4, 0xF7, 0xFB)
BAND_OUT, BAND_IN = 0.33, 0.25
SWEEP_FROM, SWEEP = 225.0, 270.0  # degrees, counter-clockwise from +x, y up
BANDS = ((0.0, 0.6, (0x2E, 0xB8, 0x5C)), (0.6, 0.82, (0xF2, 0xB7, 0x05)),
         (0.82, 1.0, (0xE0, 0x3E, 0x2F)))
TICKS = (0.0, 0.25, 0.5, 0.75, 1.0)
TICK_COLOUR = (0x33, 0x3D, 0x4A)
NEEDLE_AT = 0.7  # fraction of the sweep
NEEDLE_LEN, NEEDLE_BASE = 0.29, 0.045
NEEDLE = (0xD9, 0x48, 0x1E)
HUB_R = 0.06
HUB = (0x2A, 0x34, 0x40)


def angle_of(fraction):
    return math.radians(SWEEP_FROM - SWEEP * fraction)


def in_tile(x, y):
    lo, hi, r = TILE_INSET, 1 - TILE_INSET, TILE_RADIUS
    if x < lo or x > hi or y < lo or y > hi:
        return False
    dx = max(lo + r - x, 0, x - (hi - r))
    dy = max(lo + r - y, 0, y - (hi - r))
    return dx * dx + dy * dy <= r * r


def sweep_fraction(x, y):
    """Where along the scale a point lies (None outside the sweep)."""
    a = math.degrees(math.atan2(CY - y, x - CX))
    d = (SWEEP_FROM - a) % 360.0
    return d / SWEEP if d <= SWEEP else None


def needle_points():
    a = angle_of(NEEDLE_AT)
    ux, uy = math.cos(a), -math.sin(a)
    px, py = -uy, ux
    tip = (CX + ux * NEEDLE_LEN, CY + uy * NEEDLE_LEN)
    back = 0.06
    return (tip, (CX + px * NEEDLE_BASE - ux * back, CY + py * NEEDLE_BASE - uy * back),
            (CX - px * NEEDLE_BASE - ux * back, CY - py * NEEDLE_BASE - uy * back))


def in_triangle(x, y, tri):
    (ax, ay), (bx, by), (cx, cy) = tri
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def colour_at(x, y, size, tri):
    """The colour (r, g, b, a) of one sample point."""
    if not in_tile(x, y):
        return None
    t = (y - TILE_INSET) / (1 - 2 * TILE_INSET)
    c = tuple(round(TILE_TOP[i] + (TILE_BOTTOM[i] - TILE_TOP[i]) * t) for i in range(3))
    r = math.hypot(x - CX, y - CY)
    if r <= FACE_R:
        c = FACE
        f = sweep_fraction(x, y)
        if f is not None and BAND_IN <= r <= BAND_OUT:
            for lo, hi, band in BANDS:
                if lo <= f <= hi:
                    c = band
        # Tick marks across the band, where there are pixels enough for them.
        if size >= 48 and f is not None and BAND_IN - 0.03 <= r <= BAND_OUT:
            for tick in TICKS:
                if abs((f - tick) * math.radians(SWEEP) * r) <= 0.011:
                    c = TICK_COLOUR
    if in_triangle(x, y, tri):
        c = NEEDLE
    if r <= HUB_R:
        c = HUB
    return c


def render(size):
    tri = needle_points()
    n = 4 if size >= 64 else 6  # samples per side of a pixel
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            cover = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size,
                                  size, tri)
                    if c is None:
                        continue
                    cover += 1
                    for i in range(3):
                        acc[i] += c[i]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[i] / cover) for i in range(3)) +
                           (round(255 * cover / (n * n)),))
        rows.append(row)
    return rows


def save_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw.extend(p)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hexc(c):
    return "#%02x%02x%02x" % c


def svg():
    s = 256.0
    inset, r = TILE_INSET * s, TILE_RADIUS * s
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<defs><linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">',
           f'<stop offset="0" stop-color="{hexc(TILE_TOP)}"/>',
           f'<stop offset="1" stop-color="{hexc(TILE_BOTTOM)}"/>',
           '</linearGradient></defs>',
           f'<rect x="{inset:g}" y="{inset:g}" width="{s - 2 * inset:g}" height="{s - 2 * inset:g}" '
           f'rx="{r:g}" fill="url(#tile)"/>',
           f'<circle cx="{CX * s:g}" cy="{CY * s:g}" r="{FACE_R * s:g}" fill="{hexc(FACE)}"/>']
    mid, width = (BAND_IN + BAND_OUT) / 2 * s, (BAND_OUT - BAND_IN) * s

    def point(fraction, radius):
        a = angle_of(fraction)
        return CX * s + math.cos(a) * radius, CY * s - math.sin(a) * radius

    for lo, hi, band in BANDS:
        (x0, y0), (x1, y1) = point(lo, mid), point(hi, mid)
        large = 1 if (hi - lo) * SWEEP > 180 else 0
        out.append(f'<path d="M {x0:.2f} {y0:.2f} A {mid:.2f} {mid:.2f} 0 {large} 1 {x1:.2f} {y1:.2f}" '
                   f'fill="none" stroke="{hexc(band)}" stroke-width="{width:.2f}"/>')
    for tick in TICKS:
        (x0, y0), (x1, y1) = point(tick, (BAND_IN - 0.03) * s), point(tick, BAND_OUT * s)
        out.append(f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" '
                   f'stroke="{hexc(TICK_COLOUR)}" stroke-width="{0.022 * s:.2f}"/>')
    pts = " ".join(f"{x * s:.2f},{y * s:.2f}" for x, y in needle_points())
    out.append(f'<polygon points="{pts}" fill="{hexc(NEEDLE)}"/>')
    out.append(f'<circle cx="{CX * s:g}" cy="{CY * s:g}" r="{HUB_R * s:g}" fill="{hexc(HUB)}"/>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    for size in SIZES:
        save_png(os.path.join(HERE, f"quillex-{size}.png"), render(size))
    with open(os.path.join(HERE, "quillex.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
