#!/usr/bin/env python3
"""Draws the tab-stop bar's marker bitmaps (ids 30 to 40) as 24-bit .bmp files.

Black pixels mark, white pixels leave the bar's background (the bar copies
them with SRCAND). Every marker is 9 x 10 pixels; the hot spot column is
4 (centre), 0 (left edge) or 8 (right edge)."""
import os, struct, sys

W, H = 9, 10

def bmp(pixels):
    row_bytes = (W * 3 + 3) & ~3
    rows = []
    for y in range(H - 1, -1, -1):          # bottom-up
        row = bytearray()
        for x in range(W):
            row += b'\x00\x00\x00' if (x, y) in pixels else b'\xff\xff\xff'
        row += b'\x00' * (row_bytes - len(row))
        rows.append(bytes(row))
    image = b''.join(rows)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return head + info + image

def vline(x, y0, y1): return {(x, y) for y in range(y0, y1 + 1)}
def hline(y, x0, x1): return {(x, y) for x in range(x0, x1 + 1)}

markers = {
    'tab_left.bmp': vline(4, 2, 9) | hline(9, 4, 8),
    'tab_right.bmp': vline(4, 2, 9) | hline(9, 0, 4),
    'tab_decimal.bmp': vline(4, 2, 9) | hline(9, 1, 7) | {(6, 5), (7, 5), (6, 6), (7, 6)},
    'tab_center.bmp': vline(4, 2, 9) | hline(9, 1, 7),
    'tab_counted.bmp': vline(4, 4, 9) | hline(9, 2, 6) | hline(1, 3, 5) | vline(3, 1, 3) | vline(5, 1, 3) | hline(3, 3, 5),
    'tab_start.bmp': vline(8, 0, 9) | hline(0, 5, 8) | hline(9, 5, 8),
    'tab_end.bmp': vline(0, 0, 9) | hline(0, 0, 3) | hline(9, 0, 3),
    'tab_leftindent.bmp': {(x, y) for y in range(5, 10) for x in range(0, (y - 5) * 2 + 1)},
    'tab_rightindent.bmp': {(x, y) for y in range(3, 10) for x in range(8 - (y - 3), 9)},
    'tab_firstline.bmp': {(x, y) for y in range(0, 5) for x in range(0, (4 - y) * 2 + 1)},
    'tab_default.bmp': vline(4, 7, 9),
}

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources')
for name, px in markers.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bmp(px))
