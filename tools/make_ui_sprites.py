#!/usr/bin/env python3
"""Draws the HUD's sprites (hand, aim arrow, icons, coin, panels) into assets/UI.

Every sprite is a few signed-distance shapes painted in order, each with a
soft edge one pixel wide, so they stay crisp when the canvas scales them.
The output depends on nothing but this file: run it again after a change.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")
OUTLINE = (40, 34, 52, 255)


def rgba(hex_colour, alpha=255):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), alpha)


# Signed distances (negative inside), in pixels.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def polygon(points):
    def d(x, y):
        best, inside = 1e9, False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def ring(cx, cy, r, width, start=None, end=None):
    """A ring; with start/end (degrees, counter-clockwise from +x) only that arc."""
    def d(x, y):
        band = abs(math.hypot(x - cx, y - cy) - r) - width / 2
        if start is None:
            return band
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        span = (end - start) % 360
        if (a - start) % 360 <= span:
            return band
        ends = []
        for e in (start, end):
            ex = cx + r * math.cos(math.radians(e))
            ey = cy - r * math.sin(math.radians(e))
            ends.append(math.hypot(x - ex, y - ey) - width / 2)
        return min(ends)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def grown(shape, amount):
    return lambda x, y: shape(x, y) - amount


def minus(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def paint(size, layers):
    """layers: (shape, colour) painted back to front; returns RGBA rows top to bottom."""
    w, h = size
    rows = []
    for j in range(h):
        row = bytearray()
        for i in range(w):
            x, y = i + 0.5, j + 0.5
            r = g = b = a = 0.0
            for shape, (cr, cg, cb, ca) in layers:
                cover = max(0.0, min(1.0, 0.5 - shape(x, y))) * ca / 255.0
                if cover <= 0:
                    continue
                out_a = cover + a * (1 - cover)
                r = (cr * cover + r * a * (1 - cover)) / out_a
                g = (cg * cover + g * a * (1 - cover)) / out_a
                b = (cb * cover + b * a * (1 - cover)) / out_a
                a = out_a
            row += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(bytes(row))
    return rows


def write_png(name, size, rows):
    w, h = size
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(png)


def outlined(shape, fill, width=6):
    return [(grown(shape, width), OUTLINE), (shape, fill)]


def hand(pressing):
    """A pointing hand, index finger up; pressing: bent a little, with a ring at the tip."""
    skin, shade = rgba("#fff3e6"), rgba("#f2d3b8")
    lift = 10 if pressing else 0
    index = capsule(92, 40 + lift, 92, 120, 17)
    palm = box(108, 158, 50, 44, 24)
    fingers = union(capsule(122, 112, 122, 140, 16), capsule(150, 118, 150, 146, 15), capsule(174, 128, 172, 152, 13))
    thumb = capsule(58, 150, 82, 122, 16)
    wrist = box(116, 214, 36, 24, 8)
    body = union(index, palm, fingers, thumb, wrist)
    layers = []
    if pressing:
        layers.append((ring(92, 46, 24, 7), rgba("#ffffff", 220)))
        layers.append((ring(92, 46, 37, 5), rgba("#ffffff", 130)))
    layers += [(grown(body, 6), OUTLINE), (body, skin)]
    # Knuckle creases and a cuff, so it reads as a hand and not a blob.
    layers.append((capsule(110, 136, 128, 136, 2.2), shade))
    layers.append((capsule(138, 144, 158, 144, 2.2), shade))
    layers.append((box(116, 226, 38, 16, 6), rgba("#5b8def")))
    layers.append((capsule(80, 226, 152, 226, 1.5), rgba("#3e6fd1")))
    return paint((224, 256), layers)


def arrow():
    """The aim arrow, pointing right (+x), its tail at the left edge."""
    shaft = box(92, 64, 80, 18, 10)
    head = polygon([(150, 14), (250, 64), (150, 114)])
    body = union(shaft, head)
    light = polygon([(150, 30), (226, 64), (150, 64)])
    return paint((256, 128), [(grown(body, 7), OUTLINE), (body, rgba("#ff7a2f")),
                              (union(box(92, 56, 74, 8, 6), light), rgba("#ffb347"))])


def gear():
    c = 64
    teeth = [box(c, c, 9, 54, 4)]
    spokes = []
    for k in range(1, 6):
        a = math.radians(30 * k)
        ca, sa = math.cos(a), math.sin(a)
        spokes.append(polygon([(c + ca * dx - sa * dy, c + sa * dx + ca * dy)
                               for dx, dy in ((-9, -54), (9, -54), (9, 54), (-9, 54))]))
    body = minus(union(circle(c, c, 40), *teeth, *spokes), circle(c, c, 17))
    return paint((128, 128), outlined(body, rgba("#ffffff"), 5))


def restart():
    arc = ring(64, 66, 36, 16, 110, 60)
    tip = polygon([(82, 6), (116, 34), (76, 46)])
    body = union(arc, tip)
    return paint((128, 128), outlined(body, rgba("#ffffff"), 5))


def speaker(on):
    cone = polygon([(22, 48), (42, 48), (70, 22), (70, 106), (42, 80), (22, 80)])
    layers = outlined(cone, rgba("#ffffff"), 5)
    if on:
        waves = union(ring(70, 64, 22, 9, -45, 45), ring(70, 64, 40, 9, -45, 45))
        layers += outlined(waves, rgba("#ffffff"), 5)
    else:
        cross = union(capsule(86, 46, 114, 82, 6), capsule(114, 46, 86, 82, 6))
        layers += outlined(cross, rgba("#ff5a5a"), 5)
    return paint((128, 128), layers)


def phone(on):
    body = minus(box(64, 64, 26, 42, 9), box(64, 60, 17, 28, 3))
    layers = outlined(body, rgba("#ffffff"), 5)
    if on:
        buzz = union(capsule(22, 44, 22, 84, 4.5), capsule(106, 44, 106, 84, 4.5),
                     capsule(10, 54, 10, 74, 4.5), capsule(118, 54, 118, 74, 4.5))
        layers += outlined(buzz, rgba("#ffffff"), 4)
    else:
        cross = union(capsule(30, 30, 98, 98, 6), capsule(98, 30, 30, 98, 6))
        layers += outlined(cross, rgba("#ff5a5a"), 5)
    return paint((128, 128), layers)


def coin():
    rim = circle(48, 48, 42)
    face = circle(48, 48, 32)
    shine = capsule(30, 34, 40, 24, 5)
    mark = union(box(48, 48, 6, 20, 3))
    return paint((96, 96), [(grown(rim, 4), OUTLINE), (rim, rgba("#f2a516")), (face, rgba("#ffd23f")),
                            (mark, rgba("#f2a516")), (shine, rgba("#fff4b0"))])


def rounded(size, radius, fill, border=None):
    w, h = size
    shape = box(w / 2, h / 2, w / 2 - 2, h / 2 - 2, radius)
    layers = [(shape, border or fill)]
    if border:
        layers.append((grown(shape, -6), fill))
    return paint(size, layers)


SPRITES = {
    "HandIdle": ((224, 256), lambda: hand(False)),
    "HandTap": ((224, 256), lambda: hand(True)),
    "AimArrow": ((256, 128), arrow),
    "Gear": ((128, 128), gear),
    "Restart": ((128, 128), restart),
    "SoundOn": ((128, 128), lambda: speaker(True)),
    "SoundOff": ((128, 128), lambda: speaker(False)),
    "VibrationOn": ((128, 128), lambda: phone(True)),
    "VibrationOff": ((128, 128), lambda: phone(False)),
    "Coin": ((96, 96), coin),
    "RoundButton": ((128, 128), lambda: rounded((128, 128), 40, rgba("#ffffff"))),
    "Panel": ((192, 192), lambda: rounded((192, 192), 48, rgba("#ffffff"), rgba("#2c2238"))),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name in sys.argv[1:] or SPRITES:
        size, draw = SPRITES[name]
        write_png(name, size, draw())
        print(name)
