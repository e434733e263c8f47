#!/usr/bin/env python3
"""Draws the question pages' own pictures (PNG, twice the size they are shown at) with the standard
library alone. Run it in this folder after changing a drawing; the PNG files are kept in the
repository, so the build does not run it."""
import math
import struct
import zlib

SAMPLES = 4  # samples per pixel side, for smooth edges


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255 for the point (x, y) in pixel units."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = pixel(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                rows += bytes(round(acc[i] / acc[3]) for i in range(3))
            else:
                rows += b"\0\0\0"
            rows.append(round(alpha))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                  + chunk(b"IEND", b""))


def rounded_box(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def near_segment(x, y, a, b, half_width):
    ax, ay = a
    bx, by = b
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= half_width


CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
TEAL = (38, 150, 136, 255)
ORANGE = (240, 140, 48, 255)
GREY = (120, 128, 136, 255)


def start_button(x, y):
    # A teal rounded button with a pen writing on three lines: "start answering this part".
    if not rounded_box(x, y, 1, 1, 209, 69, 14):
        return CLEAR
    if near_segment(x, y, (40, 52), (66, 20), 5) or in_triangle(x, y, (33, 59), (36, 47), (44, 53)):
        return WHITE
    for line_y in (24, 35, 46):
        if near_segment(x, y, (90, line_y), (180 - (line_y - 24), line_y), 2.5):
            return WHITE
    return TEAL


def video_bullet(x, y):
    # An orange disc with a white play mark.
    if math.hypot(x - 15, y - 15) > 14:
        return CLEAR
    if in_triangle(x, y, (11, 8), (11, 22), (23, 15)):
        return WHITE
    return ORANGE


def arrow(pointing_up):
    def draw(x, y):
        # A grey rounded square with a white arrow: up for "good question", down for "bad question".
        if not rounded_box(x, y, 1, 1, 29, 29, 6):
            return CLEAR
        yy = y if pointing_up else 30 - y
        if in_triangle(x, yy, (15, 5), (5, 15), (25, 15)) or (11 <= x <= 19 and 14 <= yy <= 25):
            return WHITE
        return GREY
    return draw


write_png("exam_btn_ksdt.png", 210, 70, start_button)
write_png("wkc_li.png", 30, 30, video_bullet)
write_png("icon_ding.png", 30, 30, arrow(True))
write_png("icon_cai.png", 30, 30, arrow(False))
