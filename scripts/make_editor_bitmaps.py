#!/usr/bin/env python3
"""Draws the editor's shared glyph bitmaps and its text cursor:
tabglyph.bmp (tab arrow), breakglyph.bmp (line-break arrow), both monochrome
(black glyph on white, drawn with SRCAND), and textcur.cur (an I-beam)."""
import struct, sys, os

TAB = [
    "....#....",
    "....##...",
    "#########",
    "....##...",
    "....#....",
]
BREAK = [
    "......#",
    "......#",
    "..#...#",
    ".##...#",
    "#######",
    ".##....",
    "..#....",
]

def bmp(rows):
    h, w = len(rows), len(rows[0])
    stride = ((w + 31) // 32) * 4
    bits = b''
    for row in reversed(rows):            # bottom-up
        v = 0
        for x, c in enumerate(row):
            if c != '#':
                v |= 1 << (stride * 8 - 1 - x)  # 1 = white, 0 = black
        bits += v.to_bytes(stride, 'big')
    bih = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 1, 0, len(bits), 2835, 2835, 2, 2)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    off = 14 + len(bih) + len(palette)
    return struct.pack('<2sIHHI', b'BM', off + len(bits), 0, 0, off) + bih + palette + bits

def ibeam():
    W = H = 32
    px = set()
    for x in range(12, 21):
        if x != 16:
            px.add((x, 6)); px.add((x, 25))
    for y in range(6, 26):
        px.add((16, y))
    xor_rows, and_rows = [], []
    for y in range(H - 1, -1, -1):
        xr = ar = 0
        for x in range(W):
            bit = 1 << (31 - x)
            if (x, y) not in px:
                ar |= bit
        xor_rows.append(struct.pack('>I', xr))
        and_rows.append(struct.pack('>I', ar))
    bih = struct.pack('<IiiHHIIiiII', 40, W, H * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = bih + palette + b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', W, H, 0, 0, 16, 16, len(image), 6 + 16)
    return header + entry + image

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources')
for name, data in (('tabglyph.bmp', bmp(TAB)), ('breakglyph.bmp', bmp(BREAK)), ('textcur.cur', ibeam())):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
