#!/usr/bin/env python3
"""Writes demo-note.png: a 96x96 picture for the widget demonstration (a note on a disc)."""
import math
import struct
import zlib

W = H = 96


def pixel(x, y):
    cx, cy = W / 2 - 0.5, H / 2 - 0.5
    d = math.hypot(x - cx, y - cy)
    if d > 46:
        return (0, 0, 0, 0)
    t = y / H
    r, g, b = int(40 + 180 * t), int(90 + 60 * (1 - t)), 230
    a = 255 if d < 45 else int(255 * (46 - d))
    # A quaver: head, stem and flag in white.
    head = ((x - 38) / 13) ** 2 + ((y - 64) / 10) ** 2 <= 1
    stem = 48 <= x <= 53 and 22 <= y <= 64
    flag = 53 <= x <= 53 + (y - 22) * 0.9 and 22 <= y <= 42 and x <= 70
    if head or stem or flag:
        return (255, 255, 255, 255)
    return (r, g, b, a)


rows = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(W)) for y in range(H))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open(__file__.replace("make_demo_png.py", "demo-note.png"), "wb") as f:
    f.write(png)
