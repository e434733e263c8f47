#!/usr/bin/env python3
"""Draws the mission screens' pictures (tiles, kind icons, tabs) into resources/images.

Plain shapes in the product's colours, written as RGBA PNG with the standard library only.
Run from the repository root: python3 scripts/make_mission_pictures.py
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "images"


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def rounded(width, height, radius, fill, border=None, line=0):
    def pixel(x, y):
        cx = min(max(x, radius), width - 1 - radius)
        cy = min(max(y, radius), height - 1 - radius)
        d = math.hypot(x - cx, y - cy)
        if d > radius:
            return (0, 0, 0, 0)
        if border and d > radius - line or border and (x < line or y < line or x >= width - line or y >= height - line):
            return border + (255,)
        return fill + (255,)
    return pixel


def badge(size, colour, mark, done):
    """A round badge with a white mark: 'book', 'star', 'pen' or 'bell'; a done badge is greyed."""
    r = size / 2
    if done:
        colour = tuple(int(c * 0.4 + 180 * 0.6) for c in colour)
    def inside_mark(x, y):
        u, v = (x - r) / r, (y - r) / r
        if mark == "book":
            return abs(u) < 0.5 and abs(v) < 0.45 and abs(u) > 0.06
        if mark == "star":
            a = math.atan2(v, u)
            return math.hypot(u, v) < 0.35 + 0.2 * math.cos(5 * a)
        if mark == "pen":
            return abs(u + v) < 0.18 and abs(u - v) < 1.0
        if mark == "bell":
            return (u * u + (v + 0.1) ** 2 < 0.25 and v < 0.2) or (abs(u) < 0.55 and 0.15 < v < 0.3)
        return False
    def pixel(x, y):
        if math.hypot(x + 0.5 - r, y + 0.5 - r) > r:
            return (0, 0, 0, 0)
        if inside_mark(x + 0.5, y + 0.5):
            return (255, 255, 255, 255)
        if done and abs((x - r) - (y - r) * -1) < 1.2 and x > r:
            return (255, 255, 255, 255)
        return colour + (255,)
    return pixel


def plus(width, height, fill, cross):
    base = rounded(width, height, 8, fill, (220, 214, 200), 2)
    def pixel(x, y):
        u, v = abs(x - width / 2), abs(y - height / 2)
        if (u < 3 and v < 18) or (v < 3 and u < 18):
            return cross + (255,)
        return base(x, y)
    return pixel


def tab(width, height, number, selected):
    colour = (249, 171, 60) if selected else (150, 150, 150)
    def pixel(x, y):
        # A dot per tab number above the baseline, as a plain sign of the tab.
        for i in range(number):
            cx = width / 2 + (i - (number - 1) / 2) * 10
            if math.hypot(x - cx, y - height / 2) < 4:
                return colour + (255,)
        if selected and y >= height - 3:
            return colour + (255,)
        return (0, 0, 0, 0)
    return pixel


def main():
    png(OUT / "home_base.png", 90, 110, rounded(90, 110, 8, (255, 255, 255), (224, 220, 210), 1))
    png(OUT / "home_exercise.png", 90, 110, rounded(90, 110, 8, (250, 246, 236), (224, 220, 210), 1))
    png(OUT / "hoem_base_s.png", 90, 110, rounded(90, 110, 8, (240, 232, 214), (200, 186, 160), 2))
    png(OUT / "add.png", 90, 110, plus(90, 110, (255, 255, 255), (200, 190, 170)))
    png(OUT / "add_hover.png", 90, 110, plus(90, 110, (240, 232, 214), (157, 127, 91)))
    icons = {"homework": ((87, 151, 230), "book"), "recommend": ((239, 60, 60), "star"),
             "exercise": ((249, 171, 60), "pen"), "notice": ((125, 189, 13), "bell")}
    for name, (colour, mark) in icons.items():
        png(OUT / f"home_{name}.png", 24, 24, badge(24, colour, mark, False))
        png(OUT / f"home_{name}_done.png", 24, 24, badge(24, colour, mark, True))
    for number in range(1, 5):
        png(OUT / f"missiontab_{number}.png", 80, 49, tab(80, 49, number, False))
        png(OUT / f"missiontab_{number}_s.png", 80, 49, tab(80, 49, number, True))
    png(OUT / "nav_banzi.png", 24, 24, badge(24, (249, 171, 60), "pen", False))
    png(OUT / "pingceheader.png", 300, 44, rounded(300, 44, 6, (249, 171, 60)))


if __name__ == "__main__":
    main()
