#!/usr/bin/env python3
"""Draws the result screen's, the study report's, the ranking tip's and the report tab's pictures into
resources/images (flat shapes, anti-aliased by supersampling). Run it again after changing one."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")
SS = 4  # samples per pixel and axis


def png(path, w, h, pixels):
    raw = b"".join(b"\0" + bytes(v for px in pixels[y * w:(y + 1) * w] for v in px) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(name, w, h, shapes):
    """shapes: list of (inside(x, y) -> bool, (r, g, b, a)) painted in order, in pixel units."""
    pixels = []
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x, y = px + (sx + 0.5) / SS, py + (sy + 0.5) / SS
                    colour = (0, 0, 0, 0)
                    for inside, c in shapes:
                        if inside(x, y):
                            a = c[3] / 255
                            base = colour
                            colour = tuple(c[i] * a + base[i] * (1 - a) for i in range(3)) + (
                                255 * (a + base[3] / 255 * (1 - a)),)
                    for i in range(4):
                        acc[i] += colour[i]
            n = SS * SS
            alpha = acc[3] / n
            pixels.append(tuple(int(round(v / n)) for v in acc[:3]) + (int(round(alpha)),))
    png(os.path.join(OUT, name), w, h, pixels)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        for i in range(len(points)):
            (x1, y1), (x2, y2) = points[i], points[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def arc(cx, cy, r, width, start, end):
    """A stroke of the circle from `start` to `end` degrees (0 at 3 o'clock, clockwise on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end if start <= end else a >= start or a <= end
    return inside


WHITE, GREY, DARK = (255, 255, 255, 255), (150, 150, 150, 255), (60, 60, 60, 255)
YELLOW, RED, GREEN, BLUE = (242, 182, 27, 255), (239, 84, 87, 255), (135, 196, 74, 255), (92, 181, 242, 255)


def face(name, colour, eyes, mouth):
    shapes = [(disc(20, 20, 18), colour)] + eyes + mouth
    draw(name, 40, 40, shapes)


def main():
    draw("back_white.png", 30, 30, [(segment(19, 7, 10, 15, 3), WHITE), (segment(10, 15, 19, 23, 3), WHITE)])
    for name, c in (("share_white.png", WHITE), ("share_s.png", (255, 255, 255, 140))):
        draw(name, 30, 30, [(segment(9, 15, 21, 8, 2), c), (segment(9, 15, 21, 22, 2), c), (disc(9, 15, 3.5), c),
                            (disc(21, 8, 3.5), c), (disc(21, 22, 3.5), c)])
    draw("btn_niuzhi.png", 177, 32, [(rounded(0, 0, 177, 32, 16), WHITE), (rounded(2, 2, 175, 30, 14), (255, 255, 255, 60)),
                                     (rect(70, 18, 76, 26), YELLOW), (rect(82, 12, 88, 26), YELLOW),
                                     (rect(94, 6, 100, 26), YELLOW), (rect(106, 10, 112, 26), YELLOW)])
    draw("img_eye_white@2x.png", 38, 38, [(lambda x, y: ((x - 19) / 16) ** 2 + ((y - 19) / 9) ** 2 <= 1, WHITE),
                                          (disc(19, 19, 6), (92, 181, 242, 255)), (disc(19, 19, 3), WHITE)])
    draw("icon_jixu.png", 20, 20, [(ring(10, 10, 9, 1.5), DARK), (polygon([(8, 6), (8, 14), (14, 10)]), DARK)])
    draw("icon_view.png", 20, 20, [(ring(8.5, 8.5, 6.5, 1.8), DARK), (segment(13, 13, 18, 18, 2.4), DARK)])
    for name, c in (("flags_good.png", YELLOW), ("flags_poor.png", RED)):
        draw(name, 20, 24, [(rect(3, 2, 5, 23), DARK), (polygon([(5, 3), (18, 7), (5, 12)]), c)])
    round_eyes = [(disc(13, 16, 2.5), DARK), (disc(27, 16, 2.5), DARK)]
    face("ztl_gz.png", YELLOW, [(arc(13, 17, 3.5, 2, 180, 360), DARK), (arc(27, 17, 3.5, 2, 180, 360), DARK)],
         [(lambda x, y: y >= 23 and disc(20, 23, 9)(x, y), DARK)])
    face("ztl_dmz.png", YELLOW, round_eyes, [(arc(20, 22, 8, 2.5, 20, 160), DARK)])
    face("ztl_sjl.png", YELLOW, round_eyes, [(arc(20, 20, 8, 2, 45, 135), DARK)])
    face("ztl_zyzy.png", (255, 214, 102, 255), round_eyes, [(segment(14, 28, 26, 28, 2.2), DARK)])
    face("ztl_jzl.png", (255, 190, 90, 255), [(disc(13, 16, 3.5), DARK), (disc(27, 16, 3.5), DARK)],
         [(ring(20, 28, 4, 2), DARK)])
    face("ztl_cry.png", BLUE, round_eyes, [(arc(20, 34, 8, 2.2, 220, 320), DARK), (disc(12, 24, 2), WHITE)])
    face("ztl_szl.png", (200, 200, 200, 255), [(segment(10, 16, 16, 16, 2), DARK), (segment(24, 16, 30, 16, 2), DARK)],
         [(segment(16, 28, 24, 28, 2), DARK)])
    draw("名次牌.png", 40, 40, [(polygon([(12, 24), (8, 38), (16, 34), (20, 38), (20, 26)]), RED),
                               (polygon([(28, 24), (32, 38), (24, 34), (20, 38), (20, 26)]), RED),
                               (rounded(6, 2, 34, 26, 5), BLUE), (rounded(9, 5, 31, 23, 3), (130, 200, 250, 255))])
    draw("奖牌.png", 40, 40, [(polygon([(12, 0), (20, 14), (28, 0)]), RED), (disc(20, 25, 13), YELLOW),
                             (ring(20, 25, 10, 1.5), (255, 235, 150, 255))])
    draw("奖杯.png", 40, 40, [(lambda x, y: y <= 20 and disc(20, 8, 13)(x, y) and y >= 4, YELLOW),
                             (ring(8, 11, 5, 2), YELLOW), (ring(32, 11, 5, 2), YELLOW),
                             (rect(18, 20, 22, 30), YELLOW), (rounded(11, 30, 29, 36, 2), YELLOW)])
    report_tab()


def report_tab():
    """The report tab's pictures: the header button, the two segments, the rank medals, the add-friend
    button and the trend chart's back button."""
    orange, light = (248, 108, 0, 255), (212, 212, 212, 255)
    draw("nav_report.png", 48, 44, [(rect(12, 28, 36, 30), DARK), (rect(14, 20, 18, 28), BLUE), (rect(21, 14, 25, 28), YELLOW),
                                    (rect(28, 17, 32, 28), RED)])
    # The segments: a rounded outer end, a straight inner end, grey outline or orange fill.
    for name, left, fill in (("left_normal.png", True, WHITE), ("left_hover.png", True, orange),
                             ("right_normal.png", False, WHITE), ("right_hove.png", False, orange)):
        outer = rounded(0, 0, 200, 30, 6) if left else rounded(-100, 0, 100, 30, 6)
        inner = rounded(1, 1, 199, 29, 5) if left else rounded(-99, 1, 99, 29, 5)
        body = (lambda o: lambda x, y: x < 100 and o(x, y))(outer) if left else outer
        core = (lambda i: lambda x, y: x < 99 and i(x, y))(inner) if left else (lambda i: lambda x, y: x > 1 and i(x, y))(inner)
        draw(name, 100, 30, [(body, orange if fill != WHITE else light), (core, fill)])
    for rank, colour in ((1, YELLOW), (2, (192, 192, 200, 255)), (3, (205, 127, 50, 255))):
        draw("ztl_rank_%d.png" % rank, 30, 30, [(polygon([(9, 0), (15, 10), (21, 0)]), RED), (disc(15, 18, 10), colour),
                                                 (ring(15, 18, 8, 1.2), WHITE)] +
             [(rect(14 - (rank - 1) * 2.5 + 5 * i, 14, 16 - (rank - 1) * 2.5 + 5 * i, 22), WHITE) for i in range(rank)])
    draw("add_friend.png", 168, 136, [(rounded(4, 4, 164, 132, 16), (255, 255, 255, 255)), (ring(84, 68, 58, 3), light),
                                      (disc(76, 52, 14), GREY), (lambda x, y: y >= 72 and disc(76, 92, 24)(x, y) and y <= 96, GREY),
                                      (rect(104, 72, 108, 96), orange), (rect(94, 82, 118, 86), orange)])
    draw("tubiao-back.png", 40, 40, [(disc(20, 20, 14), (0, 0, 0, 90)), (segment(23, 12, 15, 20, 3), WHITE),
                                     (segment(15, 20, 23, 28, 3), WHITE)])


if __name__ == "__main__":
    main()
