#!/usr/bin/env python3
"""Draws the preview panel's button bitmaps (ids 61 to 64) as 24-bit .bmp files.

Each is 16 x 16 pixels on the panel's light grey: a triangle pointing left
(previous page) or right (next page), black on the face bitmaps and dark grey
with a white shadow on the disabled ones."""
import os, struct, sys

W, H = 16, 16
GREY, BLACK, DARK, WHITE = (0xC0, 0xC0, 0xC0), (0, 0, 0), (0x80, 0x80, 0x80), (0xFF, 0xFF, 0xFF)

def bmp(colour_at):
    row_bytes = (W * 3 + 3) & ~3
    rows = []
    for y in range(H - 1, -1, -1):          # bottom-up
        row = bytearray()
        for x in range(W):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += b'\x00' * (row_bytes - len(row))
        rows.append(bytes(row))
    image = b''.join(rows)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return head + info + image

def triangle(right):
    # Rows 3 to 12, flat side at column 10 (pointing left) or 5 (pointing
    # right), the tip 5 columns away at the middle rows.
    px = set()
    for y in range(3, 13):
        depth = 4 - abs(y - 7.5) + 0.5
        for d in range(int(depth) + 1):
            px.add((5 + d if right else 10 - d, y))
    return px

def face(px):
    return lambda x, y: BLACK if (x, y) in px else GREY

def disabled(px):
    return lambda x, y: DARK if (x, y) in px else WHITE if (x - 1, y - 1) in px else GREY

left, right = triangle(False), triangle(True)
images = {
    'preview_prev.bmp': face(left),
    'preview_prev_off.bmp': disabled(left),
    'preview_next.bmp': face(right),
    'preview_next_off.bmp': disabled(right),
}

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'resources')
for name, colour_at in images.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bmp(colour_at))
